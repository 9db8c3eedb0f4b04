// The kaleidrome command on the terminal display in a real terminal (tmux, 80x25), as
// a person runs it: the help screen, the random display filling the pane with colour,
// Esc, the summary and banner left on the screen, exit 0 and the terminal's modes back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <set>
#include <thread>

#include "ScratchDir.h"
#include "Tmux.h"

#ifndef KALEIDROME_EXE
#error "KALEIDROME_EXE must name the kaleidrome executable"
#endif

namespace {

using terminal_test::Tmux;

TEST(KaleidromeInTmux, HelpRandomDisplayEscAndTheSummaryStays) {
  const testsupport::ScratchDir scratch("kaleidrome-modes");
  Tmux tmux(80, 25);
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  const std::string modes = scratch / "modes";
  tmux.Run("rm -f " + modes + ".after; stty -g > " + modes + ".before; " KALEIDROME_EXE
           " --display=terminal; echo EXIT''=$?; stty -g > " + modes + ".after");
  ASSERT_TRUE(tmux.WaitFor("ANY KEY")) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("Help"), std::string::npos) << tmux.Capture();

  tmux.Keys({"Enter"});
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const std::string coloured = tmux.Capture(true);
  std::set<std::string> rowsWithColour;
  size_t rowStart = 0;
  int colouredRows = 0;
  for (size_t end; (end = coloured.find('\n', rowStart)) != std::string::npos; rowStart = end + 1) {
    if (coloured.substr(rowStart, end - rowStart).find("\x1b[") != std::string::npos) ++colouredRows;
  }
  EXPECT_GE(colouredRows, 15) << "the random display should fill the pane:\n" << coloured;
  EXPECT_EQ(tmux.Capture().find("ANY KEY"), std::string::npos) << "still on the help screen";

  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("EXIT=", std::chrono::seconds(10))) << tmux.Capture();
  const std::string screen = tmux.Capture(false, true);
  EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;
  const size_t summary = screen.find("Graphic Driver");
  const size_t exitLine = screen.find("EXIT=0");
  EXPECT_NE(summary, std::string::npos) << screen;
  EXPECT_LT(summary, exitLine);
  EXPECT_NE(screen.find("\u250C"), std::string::npos) << "the summary box";

  for (int i = 0; i < 100 && terminal_test::Shell("cat " + modes + ".after 2>/dev/null").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(terminal_test::Shell("cat " + modes + ".before"), terminal_test::Shell("cat " + modes + ".after"));
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
}

TEST(KaleidromeInTmux, NotATerminalIsExit2WithOneLine) {
  int status = 0;
  const std::string err =
      terminal_test::Shell(KALEIDROME_EXE " --display=terminal < /dev/null 2>&1 >/dev/null", &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("terminal"), std::string::npos) << err;
}

}  // namespace
