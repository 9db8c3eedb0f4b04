// --save-run and --replay on the command's side: what a run file sets in the options
// and the machine, and the run file made from a run that has ended.
//
// Replaying. The file's adapter, text display, keys and seeds take the place of the
// options; when the saved run was ended from outside (stop-after, keys-ended, a signal)
// the replay is stopped at the same PC time with the same reason and exit status, so
// that its trace and final dump are the saved run's. A run the demo ended itself ends
// itself again.
//
// Saving. Every key is kept with the PC's clock at the moment it reached the keyboard
// buffer, whether it came from the key script or from the person, in that order; a key
// the full buffer refused is not kept, since the replay must not see it either.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/Options.h"
#include "host/RunFile.h"
#include "platform/dos/Machine.h"

namespace host {

// Reads --replay's file into `options` (adapter, video memory, mono, keys). False with
// a one-line error naming the file.
bool LoadReplay(Options& options, SavedRun& run, std::string& error);
// What a read run file sets in the options: adapter, video memory, mono and keys, and no
// seed of their own (the machine takes the file's, ConfigureReplay).
void ApplyReplay(const SavedRun& run, Options& options);
// The machine's side of a replay: the seeds and the saved run's end.
void ConfigureReplay(const SavedRun& run, dos::MachineConfig& config);

// The keys in the order they reached the keyboard buffer, with the PC's clock then.
class KeyLog {
 public:
  void Typed(uint64_t clockMs, dos::PcKey key) { keys_.push_back({clockMs, key}); }
  const std::vector<dos::ScriptedKey>& Keys() const { return keys_; }

 private:
  std::vector<dos::ScriptedKey> keys_;
};

// The run file of a run that ended at `end`.
SavedRun RunToSave(const Options& options, const std::vector<uint32_t>& seedsUsed, const KeyLog& keys,
                   const RunEnd& end);

}  // namespace host
