// The kaleidrome command on a pseudo-terminal that the test holds itself, so that it
// can answer the start-up query as a terminal would (or not at all, or late) and hang
// up at a moment of its choosing: a hang-up ends the run at once as SIGHUP with its
// outputs complete, the answers are never typed into the PC, --verbose says which
// output was chosen, and a terminal that cannot move its cursor is refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef KALEIDROME_EXE
#error "KALEIDROME_EXE must name the kaleidrome executable"
#endif

namespace {

using Clock = std::chrono::steady_clock;

class PtyRun {
 public:
  // Starts kaleidrome on a new pseudo-terminal of `size` (80x25 of 10x20-pixel cells).
  PtyRun(const std::vector<std::string>& args, const std::string& term, winsize size = {25, 80, 800, 500}) {
    int errorPipe[2];
    EXPECT_EQ(pipe(errorPipe), 0);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      dup2(errorPipe[1], STDERR_FILENO);
      close(errorPipe[0]);
      for (const char* name : {"TMUX", "COLORTERM", "KITTY_WINDOW_ID", "TERM_PROGRAM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        unsetenv(name);
      }
      setenv("TERM", term.c_str(), 1);
      std::vector<char*> argv;
      std::string exe = KALEIDROME_EXE;
      argv.push_back(exe.data());
      std::vector<std::string> copy = args;
      for (std::string& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    close(errorPipe[1]);
    error_ = errorPipe[0];
    fcntl(error_, F_SETFL, O_NONBLOCK);
  }
  ~PtyRun() {
    if (master_ >= 0) close(master_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(error_);
  }

  // Reads what the command writes for `ms` milliseconds; answers the start-up query's
  // device-attributes request with `answer` if given.
  void Read(int ms, const std::string& answer = "") {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      pollfd in{master_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (poll(&in, 1, static_cast<int>(std::max<int64_t>(left, 0))) <= 0) continue;
      char buffer[65536];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      output_.append(buffer, static_cast<size_t>(n));
      if (!answer.empty() && !answered_ && output_.find("\x1b[c") != std::string::npos) {
        Write(answer);
        answered_ = true;
      }
    }
  }
  void Write(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  // The terminal goes away: the master side closed, as when tmux or sshd dies.
  void HangUp() {
    close(master_);
    master_ = -1;
  }
  // The exit status as a shell reports it (128+N for a signal); -1 after `ms`.
  int Wait(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
      }
      if (master_ >= 0) Read(10);
      else usleep(10000);
    }
    return -1;
  }
  std::string Errors() {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(error_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    return text;
  }
  const std::string& Output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int error_ = -1;
  bool reaped_ = false;
  bool answered_ = false;
  std::string output_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(OnAPty, AHangUpEndsTheRunAtOnceAsSighupWithItsOutputsComplete) {
  // While the help screen waits for a key (the wait of the report), at start, and
  // just after the query.
  for (int delayMs : {2500, 1200, 450}) {
    SCOPED_TRACE("hang-up after " + std::to_string(delayMs) + " ms");
    const std::string dump = ::testing::TempDir() + "pty-hangup-" + std::to_string(getpid()) + ".json";
    std::remove(dump.c_str());
    PtyRun run({"--display=terminal", "--dump-screen=" + dump}, "xterm-256color");
    run.Read(delayMs, "\x1b[?64;1;2;6;22c");
    ASSERT_NE(run.Output().find("Help"), std::string::npos) << "the help screen was shown";
    const auto start = Clock::now();
    run.HangUp();
    const int status = run.Wait(3000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_EQ(status, 128 + SIGHUP) << run.Errors();
    EXPECT_LT(took, 1000) << "ms to end after the hang-up";
    const std::string json = ReadFile(dump);
    EXPECT_NE(json.find("\"ended_by\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"screen\""), std::string::npos) << json;
    std::remove(dump.c_str());
  }
}

TEST(OnAPty, AnswersComeOutOfTheKeysEvenLateAndVerboseSaysWhatWasChosen) {
  const std::string dump = ::testing::TempDir() + "pty-answers-" + std::to_string(getpid()) + ".json";
  PtyRun run({"--display=terminal", "--verbose", "--stop-after=2000", "--dump-screen=" + dump}, "xterm");
  // xterm -ti vt340 answers with sixel among its attributes.
  run.Read(900, "\x1b[6;20;10t\x1b[?63;1;2;4;6;9;15;16;22;28c");
  // Late answers, well after the query's wait: the help screen must not take them as
  // the key that starts the demo.
  run.Write("\x1b_Gi=31;OK\x1b\\\x1bP>|XTerm(390)\x1b\\\x1b[4;500;800t\x1b[?63;1;2;4c");
  EXPECT_EQ(run.Wait(4000), 124);
  const std::string json = ReadFile(dump);
  EXPECT_NE(json.find("\"screen\": \"text\""), std::string::npos) << "still the help screen:\n" << json;
  const std::string errors = run.Errors();
  // One line for the terminal's choice, one for the driver directory.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;
  EXPECT_NE(errors.find("driver directory: "), std::string::npos) << errors;
  EXPECT_NE(errors.find("terminal output: sixel"), std::string::npos) << errors;
  EXPECT_NE(errors.find("device attributes include sixel"), std::string::npos) << errors;
  std::remove(dump.c_str());
}

TEST(OnAPty, ASilentTerminalGetsSymbolsAndNoStrayBytesAfterTheQuery) {
  PtyRun run({"--display=terminal", "--verbose", "--stop-after=1500"}, "xterm-256color");
  run.Read(100);
  EXPECT_EQ(run.Wait(4000), 124);
  const std::string errors = run.Errors();
  EXPECT_NE(errors.find("terminal output: symbols, 256 colours"), std::string::npos) << errors;
  EXPECT_NE(errors.find("nothing answered"), std::string::npos) << errors;
  // The query, then the screen wiped before the first frame.
  const size_t query = run.Output().find("\x1b[c");
  ASSERT_NE(query, std::string::npos);
  EXPECT_EQ(run.Output().find("\x1b[0m\x1b[H\x1b[2J", query), query + 3);
}

// Terminals that tell sizes past any screen's (a wrong answer, or a hostile one) and a
// TERM holding an escape sequence: the run is drawn in symbols in at most 1024x512
// cells, Esc ends it as ever, and --verbose says, escaped, what was set aside.
struct ExtremeTerminalCase {
  const char* name;
  std::string term;
  winsize size;
  std::string answer;   // to the start-up query
  std::string verbose;  // a part of the --verbose line
};

constexpr const char* Sixel = "\x1b[?63;1;2;4c";

const ExtremeTerminalCase ExtremeTerminals[] = {
    {"CellsOf60000Pixels", "xterm", {25, 80, 0, 0}, std::string("\x1b[6;60000;60000t") + Sixel,
     "terminal output: symbols, 16 colours (TERM=xterm), symbols space+block: the terminal's device attributes "
     "include sixel, but it tells no cell size in pixels (its answer to CSI 16 t of cells of 60000x60000 pixels "
     "ignored: past what any screen has)"},
    {"AnIoctlOf65535x65535Pixels", "xterm", {25, 80, 65535, 65535}, Sixel,
     "(the window-size ioctl's 65535x65535 pixels ignored: past what any screen has)"},
    {"AWindowOf2147483647Pixels", "xterm", {25, 80, 0, 0}, std::string("\x1b[4;2147483647;2147483647t") + Sixel,
     "(its answer to CSI 14 t of a window of 2147483647x2147483647 pixels ignored: past what any screen has)"},
    {"KittyCellsOf200000Pixels", "xterm-256color", {25, 80, 0, 0},
     "\x1b_Gi=31;OK\x1b\\\x1b[6;200000;200000t\x1b[?62c",
     "the terminal answered kitty's graphics query, but it tells no cell size in pixels (its answer to CSI 16 t of "
     "cells of 200000x200000 pixels ignored"},
    {"A65535x65535CellTerminal", "xterm", {65535, 65535, 0, 0}, "\x1b[?62c",
     "(the window-size ioctl's 65535x65535 cells taken as 1024x512)"},
    {"AnEscapeSequenceInTerm", "x\x1b]0;pwn\a", {25, 80, 800, 500}, "\x1b[?62c",
     "16 colours (TERM=x\\x1b]0;pwn\\x07)"},
};

class ExtremeTerminal : public ::testing::TestWithParam<ExtremeTerminalCase> {};

TEST_P(ExtremeTerminal, SymbolsEscEndsTheRunAndVerboseSaysWhy) {
  const ExtremeTerminalCase& c = GetParam();
  PtyRun run({"--display=terminal", "--verbose", "--keys=+300 Enter +1500 Esc"}, c.term, c.size);
  run.Read(1500, c.answer);
  EXPECT_EQ(run.Wait(10000), 0) << "Esc did not end the run in time: " << run.Errors();
  const std::string errors = run.Errors();
  EXPECT_NE(errors.find(c.verbose), std::string::npos) << errors;
  EXPECT_NE(errors.find("terminal output: symbols"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("pwn\a"), std::string::npos) << "TERM reached the terminal raw";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExtremeTerminal, ::testing::ValuesIn(ExtremeTerminals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OnAPty, ATerminalThatCannotMoveItsCursorIsRefusedWithOneLine) {
  for (const char* term : {"dumb", ""}) {
    SCOPED_TRACE(std::string("TERM=") + term);
    PtyRun run({"--display=terminal"}, term);
    EXPECT_EQ(run.Wait(3000), 2) << "no display to use";
    const std::string errors = run.Errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("--display=headless"), std::string::npos) << errors;
    EXPECT_EQ(run.Output().find('\x1b'), std::string::npos) << "no escape sequences for a dumb terminal";
  }
  // Left to choose, the command looks no further than the terminal and names headless.
  PtyRun automatic({}, "dumb");
  EXPECT_EQ(automatic.Wait(3000), 2);
  EXPECT_NE(automatic.Errors().find("--display=headless"), std::string::npos);
}

}  // namespace
