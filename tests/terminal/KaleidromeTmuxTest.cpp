// The kaleidrome command on the terminal display in a real terminal (tmux, 80x25), as
// a person runs it: the help screen, the random display filling the pane with colour,
// Esc, the summary and banner left on the screen, exit 0 and the terminal's modes back;
// Ctrl+Z suspends it to the shell and fg brings it back whole, and the terminal's open
// description, which the shell shares, is never left non-blocking.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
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

// The process's state letter in /proc (R, S, T...), or '?' when it is gone.
char ProcessState(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("State:", 0) == 0 && line.size() > 7) return line[7];
  }
  return '?';
}

// Waits up to 5 s for the process to be in (or out of) the stopped state.
bool WaitForStopped(int pid, bool stopped) {
  for (int i = 0; i < 250; ++i) {
    if ((ProcessState(pid) == 'T') == stopped) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

int ColouredRows(const std::string& coloured) {
  int rows = 0;
  size_t rowStart = 0;
  for (size_t end; (end = coloured.find('\n', rowStart)) != std::string::npos; rowStart = end + 1) {
    if (coloured.substr(rowStart, end - rowStart).find("\x1b[") != std::string::npos) ++rows;
  }
  return rows;
}

// Whether the descriptor that /proc's fdinfo text `info` tells of is non-blocking.
bool NonBlocking(const std::string& info) {
  const size_t flags = info.find("flags:");
  if (flags == std::string::npos) {
    ADD_FAILURE() << "no flags in '" << info << "'";
    return false;
  }
  return (std::stoul(info.substr(flags + 6), nullptr, 8) & O_NONBLOCK) != 0;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Ctrl+Z is the terminal's suspend character: the program stops with the shell's
// terminal back (its prompt takes fg as a command, not the demo); fg draws the random
// display whole again, and Esc then ends the demo as ever. The shell's description of
// the terminal is blocking whenever the shell has the terminal: the program writes
// through a description of its own, or, as a user who cannot open the terminal again,
// makes the shared one non-blocking only while it holds the terminal. (The flags are read
// by the command line's next command: bash itself clears O_NONBLOCK when its own read
// finds it, so its prompt would hide a description left non-blocking.)
struct SuspendCase {
  const char* name;
  const char* asUser;      // what runs the program
  bool sharedNonBlocking;  // standard output's description while the program runs
};

void PrintTo(const SuspendCase& c, std::ostream* out) { *out << c.name; }

const SuspendCase SuspendCases[] = {
    {"AsTheTerminalsOwner", "", false},
    {"AsAnotherUser", "setpriv --reuid=65534 --regid=65534 --clear-groups ", true},
};

class Suspend : public ::testing::TestWithParam<SuspendCase> {};

TEST_P(Suspend, CtrlZSuspendsToTheShellAndFgBringsItBackWhole) {
  const SuspendCase& c = GetParam();
  Tmux tmux(80, 25);
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  const testsupport::ScratchDir scratch("kaleidrome-suspend");
  const std::string pidFile = scratch / "pid", stopped = scratch / "stopped", ended = scratch / "ended";
  // The exit status is asked for after fg: a shell goes on with a command line's next
  // command when the job stops.
  tmux.Run("sh -c 'echo $$ > " + pidFile + "; exec " + c.asUser + KALEIDROME_EXE
           " --display=terminal'; cat /proc/self/fdinfo/0 > " + stopped);
  ASSERT_TRUE(tmux.WaitFor("ANY KEY")) << tmux.Capture();
  int pid = 0;
  std::ifstream(pidFile) >> pid;
  ASSERT_GT(pid, 0);
  tmux.Keys({"Enter"});
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(NonBlocking(ReadText("/proc/" + std::to_string(pid) + "/fdinfo/1")), c.sharedNonBlocking);

  tmux.Keys({"C-z"});
  ASSERT_TRUE(WaitForStopped(pid, true)) << "state " << ProcessState(pid) << "\n" << tmux.Capture();
  ASSERT_TRUE(tmux.WaitFor("Stopped")) << tmux.Capture();
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0") << "the shell's screen is back";
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
  for (int i = 0; i < 100 && ReadText(stopped).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(NonBlocking(ReadText(stopped))) << "the shell's terminal left non-blocking by the stop";

  tmux.Run("fg; echo EXIT''=$?; cat /proc/self/fdinfo/0 > " + ended);
  ASSERT_TRUE(WaitForStopped(pid, false)) << tmux.Capture();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "1");
  // Drawn whole at once, not only the figures painted since.
  const std::string coloured = tmux.Capture(true);
  EXPECT_GE(ColouredRows(coloured), 15) << coloured;
  EXPECT_EQ(tmux.Capture().find("fg"), std::string::npos) << "the picture, not the shell's line";

  tmux.Keys({"Escape"});
  for (int i = 0; i < 500 && ProcessState(pid) != '?'; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ProcessState(pid), '?') << "still running after Esc";
  ASSERT_TRUE(tmux.WaitFor("EXIT=", std::chrono::seconds(10))) << tmux.Capture();
  EXPECT_NE(tmux.Capture(false, true).find("EXIT=0"), std::string::npos) << tmux.Capture(false, true);
  for (int i = 0; i < 100 && ReadText(ended).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(NonBlocking(ReadText(ended))) << "the shell's terminal left non-blocking by the end";
}

INSTANTIATE_TEST_SUITE_P(Users, Suspend, ::testing::ValuesIn(SuspendCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KaleidromeInTmux, NotATerminalIsExit2WithOneLine) {
  int status = 0;
  // The order of the redirections matters: errors go to the captured output first, and only then
  // is the normal output thrown away, so err holds the error text alone.
  const std::string err =
      terminal_test::Shell(KALEIDROME_EXE " --display=terminal < /dev/null 2>&1 >/dev/null", &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("terminal"), std::string::npos) << err;
}

}  // namespace
