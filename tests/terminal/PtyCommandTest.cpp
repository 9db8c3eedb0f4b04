// The kaleidrome command on a pseudo-terminal that the test holds itself, so that it
// can answer the start-up query as a terminal would (or not at all, or late, or in
// pieces) and hang up at a moment of its choosing: a hang-up ends the run at once as
// SIGHUP with its outputs complete, the answers are never typed into the PC, the
// terminal's interrupt character ends the run as SIGINT does, every synchronized update
// that starts ends, --verbose says which output was chosen, a terminal that stops
// reading or reads slowly holds up neither the PC nor the run's end, and a terminal
// that cannot move its cursor is refused.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "Spawn.h"

#ifndef KALEIDROME_EXE
#error "KALEIDROME_EXE must name the kaleidrome executable"
#endif

namespace {

using Clock = std::chrono::steady_clock;

class PtyRun {
 public:
  // Starts kaleidrome on a new pseudo-terminal of `size` (80x25 of 10x20-pixel cells),
  // in the terminal's usual modes with `modes` changed by `setModes`. "@TTY@" in an
  // argument is the pty's own name.
  PtyRun(const std::vector<std::string>& args, const std::string& term, void (*setModes)(termios&) = nullptr,
         winsize size = {25, 80, 800, 500})
      : child_(CommandLine(args), Options(term, size, setModes)) {}

  // Reads what the command writes for `ms` milliseconds, at the pace SetPace() set;
  // answers the start-up query's device-attributes request with `answer` if given.
  void Read(int ms, const std::string& answer = "") {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      const size_t allowed = Allowed();
      if (allowed == 0) {
        // Behind the pace's budget (or not reading at all): the terminal takes nothing now.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp<int64_t>(left, 0, 5)));
        continue;
      }
      pollfd in{child_.Pty(), POLLIN, 0};
      // Paced, the budget grows while poll() waits: it is looked at again every 5 ms.
      const int64_t wait = pace_ < 0 ? std::max<int64_t>(left, 0) : std::clamp<int64_t>(left, 0, 5);
      if (poll(&in, 1, static_cast<int>(wait)) <= 0) continue;
      char buffer[65536];
      const ssize_t n = read(child_.Pty(), buffer, std::min(sizeof buffer, allowed));
      if (n <= 0) break;
      output_.append(buffer, static_cast<size_t>(n));
      pacedBytes_ += static_cast<size_t>(n);
      if (!answer.empty() && !answered_ && output_.find("\x1b[c") != std::string::npos) {
        Write(answer);
        answered_ = true;
      }
    }
  }
  // From now on the terminal reads at most `bytesPerSecond` (a slow link), or nothing at
  // all with 0 (a frozen session); -1: as fast as the command writes.
  void SetPace(int bytesPerSecond) {
    pace_ = bytesPerSecond;
    pacedSince_ = Clock::now();
    pacedBytes_ = 0;
  }
  void Write(const std::string& bytes) {
    ASSERT_EQ(write(child_.Pty(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Signal(int signal) { child_.Signal(signal); }
  // The terminal goes away: the master side closed, as when tmux or sshd dies.
  void HangUp() { child_.ClosePty(); }
  // The exit status as a shell reports it (128+N for a signal); -1 after `ms`.
  int Wait(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      if (const auto ended = child_.Poll()) return ended->status >= 1000 ? 128 + ended->status - 1000 : ended->status;
      if (child_.Pty() >= 0) Read(10);
      else usleep(10000);
    }
    return -1;
  }
  // The command's standard error (kept apart from the terminal), so far.
  std::string Errors() { return child_.ErrSoFar(); }
  const std::string& Output() const { return output_; }

  // A terminal's line discipline as a shell leaves it: canonical input, echo and the
  // signal characters, intr ^C and susp ^Z.
  static termios CookedModes() {
    termios modes{};
    modes.c_iflag = ICRNL | IXON;
    modes.c_oflag = OPOST | ONLCR;
    modes.c_cflag = CS8 | CREAD | B38400;
    modes.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
    modes.c_cc[VINTR] = 0x03;
    modes.c_cc[VQUIT] = 0x1c;
    modes.c_cc[VERASE] = 0x7f;
    modes.c_cc[VKILL] = 0x15;
    modes.c_cc[VEOF] = 0x04;
    modes.c_cc[VSUSP] = 0x1a;
    modes.c_cc[VMIN] = 1;
    cfsetispeed(&modes, B38400);
    cfsetospeed(&modes, B38400);
    return modes;
  }

 private:
  static std::vector<std::string> CommandLine(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {KALEIDROME_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
  static testsupport::ChildOptions Options(const std::string& term, const winsize& size, void (*setModes)(termios&)) {
    testsupport::ChildOptions options;
    options.environment = testsupport::TestEnvironment(
        {"TERM=" + term}, {"TMUX", "COLORTERM", "KITTY_WINDOW_ID", "TERM_PROGRAM", "DISPLAY", "WAYLAND_DISPLAY"});
    termios modes = CookedModes();
    if (setModes) setModes(modes);
    options.pty = testsupport::PtyOptions{.rows = size.ws_row,
                                          .columns = size.ws_col,
                                          .widthPixels = size.ws_xpixel,
                                          .heightPixels = size.ws_ypixel,
                                          .modes = modes,
                                          .nameMarker = "@TTY@"};
    return options;
  }

  // What the pace lets the terminal read now.
  size_t Allowed() const {
    if (pace_ < 0) return SIZE_MAX;
    const double seconds = std::chrono::duration<double>(Clock::now() - pacedSince_).count();
    const auto budget = static_cast<size_t>(seconds * pace_);
    return budget > pacedBytes_ ? budget - pacedBytes_ : 0;
  }

  testsupport::Child child_;
  bool answered_ = false;
  std::string output_;
  int pace_ = -1;
  Clock::time_point pacedSince_{};
  size_t pacedBytes_ = 0;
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
    const testsupport::ScratchDir scratch("pty-hangup");
    const std::string dump = scratch / "dump.json";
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
  }
}

// The PC time of the first line of `trace` that holds `text`; -1 when none does.
int64_t FirstTraced(const std::string& trace, const std::string& text) {
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(text) != std::string::npos) return std::stoll(line);
  }
  return -1;
}

// A terminal that stops reading (a frozen ssh session) or reads slowly (a slow link)
// holds up neither the PC nor the run's end: the PC's clock keeps the real time, a key
// typed meanwhile acts within a second, and SIGTERM ends the run within 2 s, its
// outputs complete. The display is left at once (Enter at 0.8 s, as a person would),
// the terminal's pace set at 1 s, P typed for the polygon display.
struct StalledTerminalCase {
  const char* name;
  std::vector<std::string> args;
  std::string answer;   // to the start-up query
  int pace;             // bytes a second the terminal reads from 1 s on; 0: none
  int typedAtMs;        // P typed
  int signalAtMs;       // SIGTERM sent
  int64_t minClockMs;   // the least PC time the dump may show
  const char* verbose;  // a part of the --verbose line
};

void PrintTo(const StalledTerminalCase& c, std::ostream* out) { *out << c.name; }

const StalledTerminalCase StalledTerminals[] = {
    {"AReaderThatStopsAtOneSecond", {}, "", 0, 5000, 9000, 8000, "terminal output: symbols"},
    {"SixelAt30KBPerSecond", {"--terminal-graphics=sixel"}, "\x1b[?63;1;2;4c", 30'000, 12000, 20000, 19000,
     "terminal output: sixel"},
    {"SymbolsAt5KBPerSecond", {"--terminal-graphics=symbols"}, "", 5'000, 12000, 20000, 19000,
     "terminal output: symbols"},
};

class StalledTerminal : public ::testing::TestWithParam<StalledTerminalCase> {};

TEST_P(StalledTerminal, HoldsUpNeitherThePcNorTheEnd) {
  const StalledTerminalCase& c = GetParam();
  const testsupport::ScratchDir scratch("pty-stalled");
  const std::string dump = scratch / "dump.json", trace = scratch / "trace.txt";
  std::vector<std::string> args = {"--display=terminal", "--verbose", "--seed=11", "--dump-screen=" + dump,
                                   "--trace=" + trace};
  args.insert(args.end(), c.args.begin(), c.args.end());
  PtyRun run(args, "xterm-256color", nullptr, {50, 160, 1600, 1000});
  const auto started = Clock::now();
  auto until = [&started](int ms) {
    const auto left = started + std::chrono::milliseconds(ms) - Clock::now();
    return static_cast<int>(std::max<int64_t>(std::chrono::ceil<std::chrono::milliseconds>(left).count(), 0));
  };
  run.Read(until(800), c.answer);
  ASSERT_NE(run.Output().find("Help"), std::string::npos) << "the help screen was shown";
  run.Write("\r");
  run.Read(until(1000));
  run.SetPace(c.pace);
  run.Read(until(c.typedAtMs));
  run.Write("P");
  run.Read(until(c.signalAtMs));
  const auto signalled = Clock::now();
  run.Signal(SIGTERM);
  const int status = run.Wait(4000);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled).count();
  EXPECT_EQ(status, 128 + SIGTERM) << run.Errors();
  EXPECT_LT(took, 2000) << "ms to end after SIGTERM";
  EXPECT_NE(run.Errors().find(c.verbose), std::string::npos) << run.Errors();

  const std::string json = ReadFile(dump);
  EXPECT_NE(json.find("\"ended_by\": \"signal\""), std::string::npos) << json;
  const size_t clock = json.find("\"clock_ms\": ");
  ASSERT_NE(clock, std::string::npos) << "no dump: " << json;
  EXPECT_GE(std::stoll(json.substr(clock + 12)), c.minClockMs) << "the PC's clock fell behind the real time";
  // The polygon display writes its points' count under each polygon.
  const int64_t polygons = FirstTraced(ReadFile(trace), "pts\"");
  EXPECT_GE(polygons, 0) << "P never reached the PC";
  EXPECT_LE(polygons, c.typedAtMs + 1000) << "P acted at that PC time";
}

INSTANTIATE_TEST_SUITE_P(Paces, StalledTerminal, ::testing::ValuesIn(StalledTerminals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OnAPty, AnswersComeOutOfTheKeysEvenLateAndVerboseSaysWhatWasChosen) {
  const testsupport::ScratchDir scratch("pty-answers");
  const std::string dump = scratch / "dump.json";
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
  PtyRun run({"--display=terminal", "--verbose", "--keys=+300 Enter +1500 Esc"}, c.term, nullptr, c.size);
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

// The terminal's interrupt character, whatever stty made it, ends the run as SIGINT does:
// 130, the dump written. With --terminal-job-keys=pc, or with the terminal's signals off
// (stty -isig), it is a key: it leaves the help screen, and the run goes on.
TEST(OnAPty, TheInterruptCharacterEndsTheRunAsSigintDoes) {
  struct Case {
    const char* name;
    void (*setModes)(termios&);
    std::vector<std::string> args;
    char typed;
    bool ends;
  } cases[] = {
      {"Ctrl+C", nullptr, {}, '\x03', true},
      {"stty intr ^X", [](termios& t) { t.c_cc[VINTR] = 0x18; }, {}, '\x18', true},
      {"stty intr ^X, Ctrl+C typed", [](termios& t) { t.c_cc[VINTR] = 0x18; }, {}, '\x03', false},
      {"stty -isig", [](termios& t) { t.c_lflag &= ~static_cast<tcflag_t>(ISIG); }, {}, '\x03', false},
      {"--terminal-job-keys=pc", nullptr, {"--terminal-job-keys=pc"}, '\x03', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dump = ::testing::TempDir() + "pty-intr-" + std::to_string(getpid()) + ".json";
    std::remove(dump.c_str());
    std::vector<std::string> args = {"--display=terminal", "--stop-after=2500", "--dump-screen=" + dump};
    args.insert(args.end(), c.args.begin(), c.args.end());
    PtyRun run(args, "xterm-256color", c.setModes);
    run.Read(1000, "\x1b[?64;1;2;6;22c");
    ASSERT_NE(run.Output().find("Help"), std::string::npos) << "the help screen was shown";
    run.Write(std::string(1, c.typed));
    const int status = run.Wait(5000);
    const std::string json = ReadFile(dump);
    if (c.ends) {
      EXPECT_EQ(status, 128 + SIGINT) << run.Errors();
      EXPECT_NE(json.find("\"ended_by\": \"signal\""), std::string::npos) << json;
      EXPECT_NE(json.find("\"exit\": 130"), std::string::npos) << json;
      EXPECT_NE(json.find("\"screen\": \"text\""), std::string::npos) << "ended on the help screen:\n" << json;
    } else {
      EXPECT_EQ(status, 124) << run.Errors();
      EXPECT_NE(json.find("\"screen\": \"graphics\""), std::string::npos) << "a key left the help screen:\n" << json;
    }
    std::remove(dump.c_str());
  }
}

// kitty reports an end of a synchronized update that had no start: every start in the
// output has its end, and no end comes without a start, whether the run ends by itself,
// by a signal or by the interrupt character, in symbols or in kitty's images.
TEST(OnAPty, EverySynchronizedUpdateThatStartsEndsAndNoOtherEnds) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int endSignal;   // sent at 3 s; 0: the run ends by --stop-after
    char typed;      // typed at 3 s instead; 0: nothing
  } cases[] = {
      {"symbols, --stop-after", {"--terminal-graphics=symbols", "--stop-after=3000"}, 0, 0},
      {"kitty images, SIGTERM", {"--terminal-graphics=kitty"}, SIGTERM, 0},
      {"kitty images, Ctrl+C", {"--terminal-graphics=kitty"}, 0, '\x03'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--display=terminal", "--seed=5", "--keys=+300 Enter"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    PtyRun run(args, "xterm-kitty");
    run.Read(3000, "\x1b_Gi=31;OK\x1b\\\x1b[?62;c");
    if (c.endSignal != 0) run.Signal(c.endSignal);
    if (c.typed != 0) run.Write(std::string(1, c.typed));
    EXPECT_NE(run.Wait(5000), -1);
    const std::string& out = run.Output();
    int open = 0, starts = 0, ends = 0;
    for (size_t at = 0; (at = out.find("\x1b[?2026", at)) != std::string::npos; ++at) {
      const char kind = at + 7 < out.size() ? out[at + 7] : '\0';
      if (kind == 'h') {
        EXPECT_EQ(open, 0) << "a start inside an update, at byte " << at;
        ++starts;
        open = 1;
      } else if (kind == 'l') {
        EXPECT_EQ(open, 1) << "an end without a start, at byte " << at;
        ++ends;
        open = 0;
      }
    }
    EXPECT_GT(starts, 10) << "the frames are synchronized updates";
    EXPECT_EQ(starts, ends);
  }
}

// A late answer that comes in pieces far apart is still no key: the help screen, which
// any key would leave, stays. Cut within its first bytes, it is told from the Esc key
// while the start-up query's answers are due (the terminal has not answered them yet).
TEST(OnAPty, AnAnswerInPiecesMidRunIsNoKey) {
  struct Case {
    const char* name;
    bool answeredAtStart;
    int atMs;   // when the first piece comes
    size_t cut;  // bytes in the first piece
    int gapMs;
  } cases[] = {
      {"cut after '?62;', 60 ms", true, 1200, 6, 60},
      {"cut after 'ESC [ ?', 400 ms", true, 1200, 3, 400},
      {"cut after '?6', 900 ms", true, 1200, 4, 900},
      {"cut after ESC, 300 ms, answers due", false, 200, 1, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dump = ::testing::TempDir() + "pty-pieces-" + std::to_string(getpid()) + ".json";
    std::remove(dump.c_str());
    PtyRun run({"--display=terminal", "--stop-after=3000", "--dump-screen=" + dump}, "xterm-256color");
    run.Read(c.atMs, c.answeredAtStart ? "\x1b[?64;1;2;6;22c" : "");
    const std::string late = "\x1b[?62;4c";
    run.Write(late.substr(0, c.cut));
    run.Read(c.gapMs);
    run.Write(late.substr(c.cut));
    EXPECT_EQ(run.Wait(5000), 124) << run.Errors();
    const std::string json = ReadFile(dump);
    EXPECT_NE(json.find("\"screen\": \"text\""), std::string::npos) << "a key left the help screen:\n" << json;
    std::remove(dump.c_str());
  }
}

// An output named by any name of the terminal that the display draws on would write into
// the live picture: refused before the terminal is touched, exit 2 with one line, as two
// outputs on one file are. Headless, the same name is an ordinary output.
TEST(OnAPty, AnOutputOnTheDisplaysOwnTerminalIsRefused) {
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--display=terminal", "--trace=/dev/tty"}, 2},
      {{"--trace=/dev/stdout"}, 2},  // auto takes the terminal: no desktop
      {{"--display=terminal", "--dump-screen=/dev/fd/0"}, 2},
      {{"--display=terminal", "--record=/proc/self/fd/1"}, 2},
      {{"--display=terminal", "--save-run=@TTY@"}, 2},
      {{"--display=terminal", "--trace=/dev/null", "--stop-after=300"}, 124},
      {{"--display=headless", "--trace=/dev/tty", "--stop-after=300"}, 124},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    PtyRun run(args, "xterm-256color");
    const int status = run.Wait(5000);
    const std::string errors = run.Errors();
    EXPECT_EQ(status, c.status) << errors;
    if (c.status == 2) {
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
      EXPECT_NE(errors.find("is the terminal that the display draws on"), std::string::npos) << errors;
      EXPECT_EQ(run.Output().find('\x1b'), std::string::npos) << "nothing drawn";
    }
  }
}

}  // namespace
