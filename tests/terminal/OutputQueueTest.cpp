// The terminal's output queue on descriptors the test holds: which descriptor it writes
// through (a pty's terminal side opened again, a pipe's or a pty master's own description
// made non-blocking and given its flags back), a frame cut off where it stood (whatever
// sequence it was in cancelled, its synchronized update closed only when the terminal
// saw it open), a bounded drain of a reader that reads nothing, and a reader that went.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <ostream>
#include <string>

#include "host/terminal/TerminalOutput.h"

namespace {

namespace output = host::terminal::output;
using Clock = std::chrono::steady_clock;

constexpr std::string_view BeginUpdate = "\x1b[?2026h";
constexpr std::string_view EndUpdate = "\x1b[?2026l";
constexpr std::string_view Cancel = "\x18\x1b\\";
constexpr int PipeSize = 4096;

// A pipe that holds PipeSize bytes; the test reads its read end.
struct SmallPipe {
  int read = -1, write = -1;
  SmallPipe() {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe");
    read = ends[0];
    write = ends[1];
    fcntl(write, F_SETPIPE_SZ, PipeSize);
    fcntl(read, F_SETFL, O_NONBLOCK);
  }
  ~SmallPipe() {
    close(read);
    if (write >= 0) close(write);
  }
  std::string ReadAll() const {
    std::string bytes;
    char buffer[8192];
    for (ssize_t n; (n = ::read(read, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
    return bytes;
  }
};

struct PtyPair {
  int master = -1, terminal = -1;
  PtyPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("posix_openpt");
    terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (terminal < 0) throw std::runtime_error("open the pty's terminal side");
  }
  ~PtyPair() {
    close(terminal);
    close(master);
  }
};

bool NonBlocking(int fd) { return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0; }

TEST(OutputDescriptor, ATerminalIsOpenedAgainElseTheSharedDescriptionIsNonBlockingUntilClose) {
  PtyPair pty;
  SmallPipe pipe;
  struct Case {
    const char* name;
    int fd;
    bool own;  // written through a description of its own
  } cases[] = {
      {"a pty's terminal side", pty.terminal, true},
      {"a pty's master side, which opened again would be a new pty", pty.master, false},
      {"a pipe", pipe.write, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ASSERT_TRUE(output::Open(c.fd, error)) << error;
    EXPECT_EQ(output::Fd() != c.fd, c.own);
    EXPECT_EQ(NonBlocking(c.fd), !c.own) << "the description that the shell shares";
    EXPECT_TRUE(NonBlocking(output::Fd()));
    // Let go and taken back (a stop), twice: the flags found at the start each time.
    for (int stop = 0; stop < 2; ++stop) {
      output::LetGo();
      EXPECT_FALSE(NonBlocking(c.fd));
      output::TakeBack();
      EXPECT_TRUE(NonBlocking(output::Fd()));
    }
    output::Close();
    EXPECT_FALSE(NonBlocking(c.fd)) << "left non-blocking";
    EXPECT_EQ(output::Fd(), -1);
  }
}

// A frame cut off after the terminal took `taken` bytes of what was queued (a line of
// `before` bytes, then a synchronized frame of 8 + `body` + 8 bytes).
struct CutCase {
  const char* name;
  size_t before;
  size_t body;
  bool cancelled;     // CAN and ST follow the cut
  bool updateClosed;  // and the update's end
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

const CutCase Cuts[] = {
    // A pipe takes PipeSize bytes at once when more are written.
    {"InTheFramesBody", 0, 10000, true, true},
    {"InsideTheUpdatesStart", PipeSize - 3, 10000, true, false},
    {"JustAfterTheUpdatesStart", PipeSize - BeginUpdate.size(), 10000, true, true},
    {"InsideTheUpdatesEnd", PipeSize - BeginUpdate.size() - 100 - 5, 100, true, true},
    // Cut between two sends: CAN and ST are harmless between sequences.
    {"BeforeTheFrameStarts", PipeSize, 10000, true, false},
};

class CutFrame : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutFrame, EndsWhateverTheTerminalWasInAndOnlyAnUpdateItSawOpen) {
  const CutCase& c = GetParam();
  SmallPipe pipe;
  std::string error;
  ASSERT_TRUE(output::Open(pipe.write, error)) << error;
  output::Send(std::string(c.before, 'a'));
  std::string frame = std::string(BeginUpdate) + std::string(c.body, 'b') + std::string(EndUpdate);
  const size_t frameSize = frame.size();
  output::SendFrame(frame);
  EXPECT_TRUE(frame.empty());
  ASSERT_TRUE(output::Flush());
  ASSERT_TRUE(output::Pending());
  const std::string taken = pipe.ReadAll();
  ASSERT_EQ(taken.size(), static_cast<size_t>(PipeSize));
  ASSERT_LT(taken.size(), c.before + frameSize);

  EXPECT_TRUE(output::GiveUp());
  EXPECT_FALSE(output::Pending());
  std::string expected;
  if (c.cancelled) expected += Cancel;
  if (c.updateClosed) expected += EndUpdate;
  EXPECT_EQ(pipe.ReadAll(), expected);
  // Nothing more of the frame: the next bytes follow at once.
  output::Send("next");
  ASSERT_TRUE(output::Flush());
  EXPECT_EQ(pipe.ReadAll(), "next");
  output::Close();
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutFrame, ::testing::ValuesIn(Cuts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputQueue, AQueueNotStartedOrAllWrittenIsGivenUpWithoutAByte) {
  SmallPipe pipe;
  std::string error;
  ASSERT_TRUE(output::Open(pipe.write, error)) << error;
  std::string frame = std::string(BeginUpdate) + "small" + std::string(EndUpdate);
  output::SendFrame(frame);
  ASSERT_TRUE(output::Flush());
  EXPECT_FALSE(output::Pending());
  EXPECT_FALSE(output::GiveUp()) << "all of it was written";
  EXPECT_EQ(pipe.ReadAll(), std::string(BeginUpdate) + "small" + std::string(EndUpdate));

  // The pipe full, a frame queued of which nothing went.
  output::Send(std::string(PipeSize, 'a'));
  ASSERT_TRUE(output::Flush());
  EXPECT_FALSE(output::Pending());
  frame = std::string(BeginUpdate) + std::string(100, 'b') + std::string(EndUpdate);
  output::SendFrame(frame);
  ASSERT_TRUE(output::Flush());
  EXPECT_TRUE(output::Pending());
  pipe.ReadAll();
  EXPECT_TRUE(output::GiveUp());
  EXPECT_EQ(pipe.ReadAll(), "") << "no sequence was cut: nothing to cancel";
  output::Close();
}

TEST(OutputQueue, DrainGivesUpAtItsDeadlineAndFinishWritesWhatTheReaderTakes) {
  SmallPipe pipe;
  std::string error;
  ASSERT_TRUE(output::Open(pipe.write, error)) << error;
  output::Send(std::string(3 * PipeSize, 'a'));
  const auto start = Clock::now();
  EXPECT_FALSE(output::Drain(start + std::chrono::milliseconds(100))) << "nothing reads";
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_TRUE(output::Pending());
  // Read while Finish waits: all of it goes, nothing is given up.
  std::string read;
  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    usleep(50'000);
    std::string all;
    while (all.size() < 3 * PipeSize) {
      pollfd in{pipe.read, POLLIN, 0};
      poll(&in, 1, 1000);
      char buffer[4096];
      const ssize_t n = ::read(pipe.read, buffer, sizeof buffer);
      if (n > 0) all.append(buffer, static_cast<size_t>(n));
    }
    _exit(all == std::string(3 * PipeSize, 'a') ? 0 : 1);
  }
  EXPECT_FALSE(output::Finish(5000)) << "given up while the reader read";
  int status = 0;
  waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader got other bytes";
  output::Close();
}

TEST(OutputQueue, AReaderThatWentEndsTheOutput) {
  SmallPipe pipe;
  std::signal(SIGPIPE, SIG_IGN);  // as the command has it: EPIPE instead
  std::string error;
  ASSERT_TRUE(output::Open(pipe.write, error)) << error;
  close(pipe.read);
  pipe.read = open("/dev/null", O_RDONLY);
  output::Send("lost");
  EXPECT_FALSE(output::Flush());
  EXPECT_TRUE(output::Gone());
  EXPECT_FALSE(output::Pending());
  output::Send("after");
  EXPECT_FALSE(output::Pending()) << "nothing is queued for a reader that went";
  output::Close();
}

}  // namespace
