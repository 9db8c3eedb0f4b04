// The terminal display in a real terminal (tmux, 80x25), driven through the terminal
// probe: keys as the PC's codes, the final screen left in place, the terminal's modes
// put back on every way out, resizes, and the graphics picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "ScratchDir.h"
#include "Tmux.h"

#ifndef TERMINAL_PROBE
#error "TERMINAL_PROBE must name the probe executable"
#endif

namespace {

using terminal_test::Tmux;

const std::string Probe = TERMINAL_PROBE;

class InTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmux_.Started()) << tmux_.Error();
    tmux_.Run("rm -f " + Path("after") + "; stty -g > " + Path("before"));
  }
  std::string Path(const std::string& name) { return scratch_ / name; }
  // Runs the probe, then records its exit status and the terminal's modes.
  void Start(const std::string& what) {
    // EXIT''= so that the typed line itself never reads EXIT=.
    tmux_.Run(Probe + " " + what + "; echo EXIT''=$?; stty -g > " + Path("after"));
  }
  int WaitForExit() {
    EXPECT_TRUE(tmux_.WaitFor("EXIT=")) << tmux_.Capture();
    std::smatch match;
    const std::string screen = tmux_.Capture();
    if (!std::regex_search(screen, match, std::regex("EXIT=(\\d+)"))) return -1;
    return std::stoi(match[1]);
  }
  void ExpectModesRestored() {
    // The shell writes the modes after the run; wait for it.
    for (int i = 0; i < 100 && terminal_test::Shell("cat " + Path("after") + " 2>/dev/null").empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string before = terminal_test::Shell("cat " + Path("before"));
    const std::string after = terminal_test::Shell("cat " + Path("after"));
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(before, after) << "stty settings differ after the run";
    EXPECT_EQ(tmux_.Format("#{alternate_on}"), "0") << "still on the alternate screen";
    EXPECT_EQ(tmux_.Format("#{cursor_flag}"), "1") << "cursor left hidden";
    EXPECT_EQ(tmux_.Format("#{wrap_flag}"), "1") << "autowrap left off";
  }
  testsupport::ScratchDir scratch_{"terminal"};
  Tmux tmux_{80, 25};
};

TEST_F(InTmux, KeysArriveAsPcCodesAndTheFinalScreenStays) {
  Start("text");
  ASSERT_TRUE(tmux_.WaitFor("Keys:")) << tmux_.Capture();
  EXPECT_EQ(tmux_.Format("#{alternate_on}"), "1");
  EXPECT_NE(tmux_.Capture().find("\u250C\u2500\u2500\u2500\u2510  \u2665 probe \u2665"), std::string::npos)
      << tmux_.Capture();
  tmux_.Keys({"a", "C-c", "Up", "F1", "M-x", "F12", "M-F1", "Home", "Escape"});
  EXPECT_EQ(WaitForExit(), 0);
  const std::string screen = tmux_.Capture(false, true);
  EXPECT_NE(screen.find("keys: 97 3 0 72 0 59 0 45 0 134 0 104 0 71 27"), std::string::npos) << screen;
  // The PC's last screen stays above the shell: its title and the farewell, in order.
  const size_t title = screen.find("\u2665 probe \u2665");
  const size_t goodbye = screen.find("Goodbye");
  const size_t keys = screen.find("keys:");
  EXPECT_NE(title, std::string::npos) << screen;
  EXPECT_LT(title, goodbye);
  EXPECT_LT(goodbye, keys);
  ExpectModesRestored();
}

TEST_F(InTmux, SigtermRestoresAndEndsWith143) {
  Start("text");
  ASSERT_TRUE(tmux_.WaitFor("Keys:")) << tmux_.Capture();
  terminal_test::Shell("pkill -TERM -x -f '" + Probe + " text'");
  EXPECT_EQ(WaitForExit(), 143);
  ExpectModesRestored();
}

TEST_F(InTmux, ACrashRestoresTheTerminalThenDies) {
  Start("crash");
  ASSERT_TRUE(tmux_.WaitFor("Keys:")) << tmux_.Capture();
  tmux_.Keys({"q"});
  EXPECT_EQ(WaitForExit(), 128 + SIGABRT);
  ExpectModesRestored();
}

TEST_F(InTmux, ATooSmallTerminalShowsANoticeUntilItGrows) {
  Start("text");
  ASSERT_TRUE(tmux_.WaitFor("Keys:")) << tmux_.Capture();
  tmux_.Resize(70, 20);
  EXPECT_TRUE(tmux_.WaitFor("70x20", std::chrono::seconds(3))) << tmux_.Capture();
  EXPECT_EQ(tmux_.Capture().find("Keys:"), std::string::npos);
  tmux_.Resize(80, 25);
  EXPECT_TRUE(tmux_.WaitFor("Keys:", std::chrono::seconds(3))) << tmux_.Capture();
  tmux_.Keys({"Escape"});
  EXPECT_EQ(WaitForExit(), 0);
  ExpectModesRestored();
}

// A person's keyboard has the BIOS's 15 keys: after a paste of 100 KB the probe, which
// reads one key per 125 ms figure, has only 15 keys to work through, and an Esc typed
// after them acts at once (with the script's large buffer it would wait minutes).
TEST_F(InTmux, APasteFillsOnlyTheBiosBufferSoEscActsSoonAfter) {
  Start("graphics");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  tmux_.Paste(std::string(100'000, 'x'));
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // 15 figures read 15 keys
  const auto escape = std::chrono::steady_clock::now();
  tmux_.Keys({"Escape"});
  EXPECT_EQ(WaitForExit(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - escape, std::chrono::milliseconds(1500));
  // The full buffer's 15 keys, and the few the probe read while the paste was still
  // arriving (more on a slow machine), then Esc: never the thousands that were pasted.
  const std::string screen = tmux_.Capture(false, true);
  const size_t keys = screen.find("keys: ");
  ASSERT_NE(keys, std::string::npos) << screen;
  std::istringstream read(screen.substr(keys + 6));
  int code = 0, typed = 0;
  while (read >> code && code == 120) ++typed;
  EXPECT_EQ(code, 27) << screen;
  EXPECT_GE(typed, 15) << screen;
  EXPECT_LE(typed, 40) << screen;
  ExpectModesRestored();
}

TEST_F(InTmux, GraphicsFillTheTerminalWithColour) {
  Start("graphics");
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  const std::string coloured = tmux_.Capture(true);
  // Figures in several colours: count the distinct 256-colour pens in use.
  std::set<std::string> pens;
  const std::regex pen("\x1b\\[[0-9;]*?(38;5;\\d+)");
  for (auto it = std::sregex_iterator(coloured.begin(), coloured.end(), pen); it != std::sregex_iterator(); ++it) {
    pens.insert((*it)[1]);
  }
  EXPECT_GE(pens.size(), 5u) << coloured;
  tmux_.Keys({"Escape"});
  EXPECT_EQ(WaitForExit(), 0);
  EXPECT_NE(tmux_.Capture().find("Left graphics"), std::string::npos);
  ExpectModesRestored();
}

}  // namespace
