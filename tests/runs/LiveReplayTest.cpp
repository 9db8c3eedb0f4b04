// Live runs kept and replayed: the kaleidrome command on the terminal display in a real
// terminal (tmux) on the real clock, keys typed by a person's hand at uneven times
// (during the figures' pauses, during the polygon display's short pauses, on a help
// screen), saved, then replayed headless on the virtual clock: the same trace, PC times
// included, and the same final dump.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "CommandFixture.h"
#include "Tmux.h"

namespace {

using namespace std::chrono_literals;
using terminal_test::Tmux;

struct Step {
  std::chrono::milliseconds pause;  // before the key
  std::string key;                  // a tmux key name
};

class LiveReplayTest : public testsupport::CommandFixture {
 protected:
  // Runs the command in a tmux pane, types `steps`, and then either waits for it to end
  // or ends it with SIGTERM.
  void Live(const std::vector<Step>& steps, bool terminate) {
    Tmux tmux(80, 25);
    ASSERT_TRUE(tmux.Started()) << tmux.Error();
    tmux.Run("cd " + dir + " && sh -c 'echo $$ > pid; exec " KALEIDROME_EXE
             " --display=terminal --save-run=saved.run --trace=live.trace --dump-screen=live.json'; echo EXIT''=$?");
    ASSERT_TRUE(tmux.WaitFor("ANY KEY")) << tmux.Capture();
    for (const Step& step : steps) {
      std::this_thread::sleep_for(step.pause);
      tmux.Keys({step.key});
    }
    if (terminate) {
      std::this_thread::sleep_for(450ms);
      terminal_test::Shell("kill -TERM $(cat " + dir + "/pid)");
    }
    ASSERT_TRUE(tmux.WaitFor("EXIT=", 15s)) << tmux.Capture();
  }

  void ExpectExactReplay() {
    const testsupport::SpawnResult replay =
        testsupport::Spawn({KALEIDROME_EXE, "--replay=saved.run", "--trace=replay.trace", "--dump-screen=replay.json"},
                           {"PATH=/usr/bin:/bin", "HOME=" + dir}, dir);
    const std::string live = File("live.trace");
    EXPECT_GT(live.size(), 1000u);
    EXPECT_EQ(File("replay.trace"), live) << File("saved.run");
    EXPECT_EQ(File("replay.json"), File("live.json")) << File("saved.run");
  }
};

TEST_F(LiveReplayTest, EscAfterAClearThePolygonDisplayAndAHelpScreen) {
  Live({{370ms, "Enter"},     // the help screen left
        {1130ms, "x"},        // a clear, typed during a figure's 125 ms pause
        {610ms, "p"},         // the polygon display
        {930ms, "H"},         // during its 1 ms pauses: the help screen
        {700ms, "Enter"},     // back
        {1090ms, "Escape"}},  // the exit summary
       false);
  ExpectExactReplay();
  EXPECT_NE(File("live.json").find("\"ended_by\": \"exit\""), std::string::npos) << File("live.json");
}

TEST_F(LiveReplayTest, EndedBySigtermInThePolygonDisplay) {
  Live({{240ms, "Enter"}, {870ms, "P"}, {1310ms, "q"}, {530ms, "P"}}, true);
  ExpectExactReplay();
  EXPECT_NE(File("live.json").find("\"ended_by\": \"signal\""), std::string::npos) << File("live.json");
  EXPECT_NE(File("saved.run").find(" signal 143\n"), std::string::npos) << File("saved.run");
}

}  // namespace
