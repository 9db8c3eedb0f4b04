// Saved runs end to end: a run saved by the command replays with the same trace (PC times
// included) and the same final dump, however it ended; a hand-edited key changes the
// replay from that key on only; bad files and conflicting options are refused.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CommandFixture.h"

namespace {

using Result = testsupport::SpawnResult;

class SavedRunTest : public testsupport::CommandFixture {
 protected:
  Result Run(std::vector<std::string> args, std::optional<std::chrono::milliseconds> signalAfter = {}) {
    return RunIn(KALEIDROME_EXE, std::move(args), signalAfter);
  }

  // Replays saved.run and expects the saved run's trace and dump.
  void ExpectExactReplay(int status) {
    const Result replay = Run({"--replay=saved.run", "--trace=replay.trace", "--dump-screen=replay.json"});
    EXPECT_EQ(replay.status, status) << replay.err;
    const std::string live = File("live.trace");
    EXPECT_GT(live.size(), 1000u);
    EXPECT_EQ(File("replay.trace"), live) << File("saved.run");
    EXPECT_EQ(File("replay.json"), File("live.json"));
  }
};

// The PC clock of a trace line.
uint64_t LineClock(const std::string& line) { return std::stoull(line.substr(0, line.find(' '))); }

// Each way a run can end, from the virtual clock and from the real one; the seed is the
// time of day's in every case, so only the file can make the figures the same.
TEST_F(SavedRunTest, RunsReplayExactlyHoweverTheyEnded) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::chrono::milliseconds> signalAfter;
    int status;
  } cases[] = {
      {"Esc from the polygon display after a help screen and a clear",
       {"--display=headless", "--keys=+500 Enter +3000 x +2000 p +1500 H +800 Enter +1200 P +2500 Esc"}, {}, 0},
      {"Ctrl-Break in the random display", {"--display=headless", "--keys=+300 Enter +1700 Ctrl+Break +500 Esc"}, {}, 0},
      {"stop-after", {"--display=headless", "--keys=+500 Enter", "--stop-after=4321"}, {}, 124},
      {"keys running out", {"--display=headless", "--keys=+500 Enter +1000 P", "--stop-after=9000"}, {}, 124},
      {"SIGTERM on the real clock", {"--display=headless", "--clock=real", "--keys=+200 Enter +900 P"},
       std::chrono::milliseconds(1700), 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    for (const char* output : {"--save-run=saved.run", "--trace=live.trace", "--dump-screen=live.json"}) {
      args.push_back(output);
    }
    const Result live = Run(args, c.signalAfter);
    ASSERT_EQ(live.status, c.status) << live.err;
    ExpectExactReplay(c.status);
  }
}

TEST_F(SavedRunTest, TheRunFileIsTextInTheKeyGrammar) {
  const Result live = Run({"--display=headless", "--seed=77", "--adapter=herc", "--keys=+500 Enter +2000 Up +100 Esc",
                           "--save-run=saved.run"});
  ASSERT_EQ(live.status, 0) << live.err;
  const std::string saved = File("saved.run");
  EXPECT_TRUE(saved.starts_with("kaleidrome-run 1\nseed 77\nadapter herc\nvideo-memory 1024\nmono off\nend "))
      << saved;
  // Esc, scripted at 2600, reached the buffer when the figure's 125 ms delay ended at 2625.
  EXPECT_NE(saved.find(" exit 0\nkeys +500 Enter +2000 Up +125 Esc\n"), std::string::npos) << saved;
}

// A key moved by 1 ms: the replay's trace is the saved run's up to that key's time, and
// differs after it.
TEST_F(SavedRunTest, AnEditedKeyChangesTheReplayFromThatKeyOnOnly) {
  const Result live = Run({"--display=headless", "--keys=+500 Enter +3000 x +2000 Esc", "--save-run=saved.run",
                           "--trace=live.trace"});
  ASSERT_EQ(live.status, 0) << live.err;
  std::string saved = File("saved.run");
  const size_t x = saved.find("+3000 x");
  ASSERT_NE(x, std::string::npos) << saved;
  saved.replace(x, 7, "+2875 x");  // one figure earlier: the clear comes 125 ms sooner
  Write("edited.run", saved);
  ASSERT_EQ(Run({"--replay=edited.run", "--trace=edited.trace"}).status, 0);
  const std::string a = File("live.trace"), b = File("edited.trace");
  size_t same = 0;
  while (same < a.size() && same < b.size() && a[same] == b[same]) ++same;
  ASSERT_LT(same, a.size());
  const size_t lineStart = a.rfind('\n', same) + 1;
  EXPECT_GE(LineClock(a.substr(lineStart)), 3375u) << "the replay differs before the edited key";
}

TEST_F(SavedRunTest, BadRunFilesConflictingOptionsAndAWrongEndAreOneLine) {
  Write("newer.run", "kaleidrome-run 9\nseed 1\n");
  Write("cut.run", "kaleidrome-run 1\nseed 1\nadapter svga\n");
  Write("huge-wait.run", "kaleidrome-run 1\nseed 1\nadapter svga\nvideo-memory 1024\nmono off\nkeys +4294967295 Enter\n");
  const std::string head = "kaleidrome-run 1\nseed 1\nadapter svga\nvideo-memory 1024\nmono off\n";
  Write("good.run", head + "keys +300 Enter +1000 Esc\n");
  Write("past-the-clock.run", head + "end 4294967296000 stop-after 124\nkeys +300 Enter\n");
  Write("bad-key.run", head + "keys +300 Enter\nkeys +10 Bogus\n");
  Write("wrong-end.run", head + "end 999999 exit 0\nkeys +300 x\n");
  struct Case {
    std::vector<std::string> args;
    std::string line;
    int status = 2;
  } cases[] = {
      {{"--replay=newer.run"}, "kaleidrome: --replay: newer.run: line 1: run file version 9 is newer than this "
                               "kaleidrome reads (1)\n"},
      {{"--replay=cut.run"}, "kaleidrome: --replay: cut.run: the run file has no 'video-memory' line: it is cut "
                             "short or not complete\n"},
      {{"--replay=missing.run"}, "kaleidrome: --replay: missing.run: No such file or directory\n"},
      {{"--replay=cut.run", "--seed=3"}, "kaleidrome: --seed cannot be given with --replay: the run file sets it\n"},
      {{"--replay=past-the-clock.run"}, "kaleidrome: --replay: past-the-clock.run: line 6: end 4294967296000 is past "
                                        "4294967295000 ms, the end of the PC's clock\n"},
      {{"--replay=bad-key.run"}, "kaleidrome: --replay: bad-key.run: line 7: keys: unknown key or token 'Bogus'\n"},
      // An output over the file being replayed would destroy it.
      {{"--replay=good.run", "--record=good.run"}, "kaleidrome: --record and --replay name the same file ('good.run' "
                                                   "and 'good.run')\n"},
      {{"--replay=good.run", "--trace=./good.run"}, "kaleidrome: --trace and --replay name the same file "
                                                    "('./good.run' and 'good.run')\n"},
      {{"--replay=good.run", "--screenshot=good.run"}, "kaleidrome: --screenshot and --replay name the same file "
                                                       "('good.run' and 'good.run')\n"},
      {{"--replay=good.run", "--dump-screen=good.run"}, "kaleidrome: --dump-screen and --replay name the same file "
                                                        "('good.run' and 'good.run')\n"},
      {{"--replay=good.run", "--save-run=good.run"}, "kaleidrome: --save-run and --replay name the same file "
                                                     "('good.run' and 'good.run')\n"},
      // An end that the replay does not reach as the file says is said, not passed over.
      {{"--replay=wrong-end.run"}, "kaleidrome: --replay: wrong-end.run: the file's run ended at 999999 ms by exit 0, "
                                   "the replay at 3600300 ms by keys-ended 124\n", 124},
  };
  for (const Case& c : cases) {
    const Result result = Run(c.args);
    EXPECT_EQ(result.status, c.status) << c.args[0];
    EXPECT_EQ(result.err, c.line);
  }
  EXPECT_EQ(File("good.run"), head + "keys +300 Enter +1000 Esc\n") << "the replayed file was replaced";
  // A wait of 50 days is a run that waits on the help screen; the hour-long limit of a
  // headless script ends it, on the virtual clock at once.
  const Result waiting = Run({"--replay=huge-wait.run", "--dump-screen=wait.json"});
  EXPECT_EQ(waiting.status, 124) << waiting.err;
  EXPECT_NE(File("wait.json").find("\"ended_by\": \"keys-ended\""), std::string::npos) << File("wait.json");
}

}  // namespace
