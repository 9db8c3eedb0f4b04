// Run files into options and machine settings, and a finished run into a run file.
#include "host/SavedRuns.h"

#include <algorithm>

namespace host {

bool LoadReplay(Options& options, SavedRun& run, std::string& error) {
  RunFileResult read = ReadRunFile(options.replay);
  if (!read.ok) {
    error = "--replay: " + read.error;
    return false;
  }
  run = std::move(read.run);
  ApplyReplay(run, options);
  return true;
}

void ApplyReplay(const SavedRun& run, Options& options) {
  options.adapter = run.adapter;
  options.videoMemoryKb = run.videoMemoryKb;
  options.mono = run.mono;
  options.keys = run.keys;
  options.seed.reset();
}

void ConfigureReplay(const SavedRun& run, dos::MachineConfig& config) {
  config.seedSequence = run.seeds;
  if (run.end && run.end->reason != dos::EndReason::Exit) {
    // An earlier --stop-after given beside --replay still wins.
    if (!config.stopAfterMs || *config.stopAfterMs >= run.end->clockMs) {
      config.stopAfterMs = run.end->clockMs;
      config.stopReason = run.end->reason;
      config.stopStatus = run.end->status;
    }
  }
}

SavedRun RunToSave(const Options& options, const std::vector<uint32_t>& seedsUsed, const KeyLog& keys,
                   const RunEnd& end) {
  SavedRun run;
  run.seeds = seedsUsed;
  if (run.seeds.empty()) run.seeds.push_back(options.seed.value_or(0));
  // One value says "every seeding" when they were all the same (a --seed run).
  if (std::all_of(run.seeds.begin(), run.seeds.end(), [&](uint32_t seed) { return seed == run.seeds.front(); })) {
    run.seeds.resize(1);
  }
  run.adapter = options.adapter;
  run.videoMemoryKb = options.videoMemoryKb;
  run.mono = options.mono;
  run.end = end;
  run.keys = keys.Keys();
  return run;
}

}  // namespace host
