// The page's run kept as a run file: what it holds while the run goes on and once it has
// ended, and that the file replays the run exactly (the same seeds, the same final
// screen at the same PC time).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/Main.h"
#include "host/KeyScript.h"
#include "host/PcRun.h"
#include "host/RunFile.h"
#include "host/SavedRuns.h"
#include "host/ScreenDump.h"
#include "host/headless/HeadlessPc.h"
#include "host/web/KeptRun.h"

namespace {

struct Finished {
  std::string file;          // the kept run's file once it ended
  std::string midway;        // its file when the PC's clock first reached the midway time
  std::string dump;          // the final screen and how the run ended
  std::vector<uint32_t> seeds;
  uint64_t clockMs = 0;
};

// Runs the demo headless with `options`, kept as the page keeps it.
Finished RunKept(const host::Options& options, const std::optional<host::SavedRun>& replay, uint64_t midwayMs) {
  host::PcSetup setup;
  std::string error;
  EXPECT_TRUE(host::SetupFor(options, true, setup, error)) << error;
  if (replay) host::ConfigureReplay(*replay, setup.machine);
  host::HeadlessPc pc(setup);
  host::web::KeptRun kept(options, pc.Machine());
  Finished finished;
  pc.Run().Host().SetPendingWork([&] {
    if (finished.midway.empty() && pc.Machine().ClockMs() >= midwayMs) finished.midway = kept.Text();
  });
  std::string internalError;
  const host::RunOutcome outcome = pc.Run().Run(Main, internalError);
  EXPECT_EQ(internalError, "");
  kept.Ended(host::RunEnd{pc.Machine().ClockMs(), outcome.reason, outcome.status});
  finished.file = kept.Text();
  finished.dump = host::ScreenDumpJson(
      pc.Machine().GetVideo(), {outcome.status, outcome.reason, pc.Machine().ClockMs(), pc.Machine().consoleAttr});
  finished.seeds = pc.Machine().SeedsUsed();
  finished.clockMs = pc.Machine().ClockMs();
  return finished;
}

std::vector<dos::ScriptedKey> Keys(const char* script) {
  const host::KeyScriptResult parsed = host::ParseKeyScript(script);
  EXPECT_TRUE(parsed.ok) << script;
  return parsed.keys;
}

TEST(KeptRunTest, TheFileHoldsTheRunSoFarAndReplaysItExactly) {
  struct Case {
    const char* name;
    std::optional<uint32_t> seed;  // none: the time of day
    const char* adapter;
    const char* keys;
    std::optional<uint64_t> stopAfterMs;
    uint64_t midwayMs;
    size_t keysByMidway;
    dos::EndReason reason;
    int status;
  } cases[] = {
      // A key in a figure's 125 ms pause, one in the polygons' 1 ms pauses, the help
      // screen and back, Esc: the demo ends itself after its summary's second.
      {"time of day, Esc", std::nullopt, "vga", "+300 Enter +437 P +1210 h +500 Enter +333 Esc", std::nullopt, 1000, 2,
       dos::EndReason::Exit, 0},
      {"a seed, stop-after", 7u, "ega", "Enter +500 Space", 2000, 100, 1, dos::EndReason::StopAfter, 124},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::Options options;
    options.seed = c.seed;
    options.adapter = c.adapter;
    options.keys = Keys(c.keys);
    options.stopAfterMs = c.stopAfterMs;
    const Finished live = RunKept(options, std::nullopt, c.midwayMs);

    const host::RunFileResult saved = host::ParseRunFile(live.file);
    ASSERT_TRUE(saved.ok) << saved.error << "\n" << live.file;
    EXPECT_EQ(saved.run.adapter, c.adapter);
    // Each key as it reached the buffer: a scripted key at the end of the pause it fell in.
    ASSERT_EQ(saved.run.keys.size(), options.keys.size());
    for (size_t i = 0; i < options.keys.size(); ++i) {
      EXPECT_EQ(saved.run.keys[i].key, options.keys[i].key) << "key " << i;
      EXPECT_GE(saved.run.keys[i].timeMs, options.keys[i].timeMs) << "key " << i;
      EXPECT_LT(saved.run.keys[i].timeMs, options.keys[i].timeMs + 125) << "key " << i;
    }
    ASSERT_TRUE(saved.run.end);
    EXPECT_EQ(*saved.run.end, (host::RunEnd{live.clockMs, c.reason, c.status}));
    if (c.seed) {
      EXPECT_EQ(saved.run.seeds, std::vector<uint32_t>{*c.seed});
    } else {
      ASSERT_EQ(live.seeds.size(), 2u);  // at start and when the first display began
      if (live.seeds[0] != live.seeds[1]) {
        EXPECT_EQ(saved.run.seeds, live.seeds);
      }
    }

    // Midway: the keys up to then and no end, as "Save this run" gives while it runs.
    const host::RunFileResult midway = host::ParseRunFile(live.midway);
    ASSERT_TRUE(midway.ok) << midway.error << "\n" << live.midway;
    EXPECT_EQ(midway.run.end, std::nullopt);
    EXPECT_EQ(midway.run.keys.size(), c.keysByMidway);
    EXPECT_EQ(live.midway.find("\nend "), std::string::npos);

    // Replayed: the same seeds, the same final screen, at the same time, ended the same way.
    host::Options again;
    host::ApplyReplay(saved.run, again);
    const Finished replayed = RunKept(again, saved.run, 0);
    EXPECT_EQ(replayed.seeds, live.seeds);
    EXPECT_EQ(replayed.dump, live.dump);
    EXPECT_EQ(host::ParseRunFile(replayed.file).run, saved.run) << "a replay kept again is the same run";
  }
}

}  // namespace
