// Outputs whose names lead somewhere other than a plain new file: the process's own
// standard output (by /dev/stdout and through a symlink to /proc/self/fd/1), a FIFO
// with its reader waiting or with none, a file that keeps its mode, names at the
// longest a directory takes, a file bound over another (as containers mount single
// files), two options naming one file, and a directory removed while its output is
// written. Each row asserts the exit status, the
// exact error line, what is on disk and, where something waits, the time taken.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "Command.h"

namespace robustness {
namespace {

using namespace std::chrono_literals;

// Text cut short parses to a discarded value, which is no object, so a half-written dump gives
// false. The object check has to come first: looking up a name in anything else throws.
bool IsDump(const std::string& text, int exit) {
  const nlohmann::json dump = nlohmann::json::parse(text, nullptr, false);
  return dump.is_object() && dump["exit"] == exit && dump["ended_by"] == "exit";
}

// Uses lstat, which looks at the link itself; stat would follow it and report the file it leads
// to.
bool IsSymlink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Keeps the permission, set-id and sticky bits and drops the file type, so a regular file's
// 0100600 gives 0600. For a missing file the zeroed struct gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// A FIFO's reader, waiting in open() before the command starts, reading to the end.
class FifoReader {
 public:
  // The thread starts in the body, when path_ and read_ already exist. It holds this, so the
  // object must stay where it was built.
  explicit FifoReader(std::string path) : path_(std::move(path)) {
    thread_ = std::thread([this] {
      // Blocks until some process opens the FIFO for writing.
      const int fd = ::open(path_.c_str(), O_RDONLY);
      char buffer[4096];
      // Ends when read gives 0, after the last writer has closed, or on an error. If open failed,
      // the loop is never entered and read_ stays empty.
      for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) read_.append(buffer, static_cast<size_t>(n));
      if (fd >= 0) ::close(fd);
    });
  }
  // What it read; a reader still waiting for a writer is let go first.
  std::string Finish() {
    // Opening the write end releases a reader still blocked in open, and closing it again gives
    // that reader end of file. With no reader left, the non-blocking open fails at once instead of
    // hanging.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    // The join has to come before read_ is used, as the thread appends to it without a lock.
    // Finish is called once per reader: a second join would throw, and destroying an unjoined
    // thread ends the process.
    thread_.join();
    return read_;
  }

 private:
  std::string path_;
  std::string read_;
  std::thread thread_;
};

// One row of the table. The test calls layOut, spawn and options before the command starts, during
// while it runs, and check after it has ended. Rows that stop at check get no action during the
// run, a limit of 20 s and no reader.
struct TargetCase {
  const char* name;
  std::function<void(const ScratchDirectory&)> layOut;
  std::function<std::vector<std::string>(const ScratchDirectory&)> options;  // the outputs
  std::function<void(const ScratchDirectory&, SpawnOptions&)> spawn;
  int status;
  std::string errorLine;  // exact, "" for none
  std::function<void(const ScratchDirectory&, const Outcome&)> check;  // what is on disk
  // Null when the run is left alone; the test checks before calling.
  std::function<void(Child&, const ScratchDirectory&)> during = nullptr;
  // The measured time must be below this. Wait gets 5 s more, so a run slightly over the limit can
  // still end and be reported with its status and error line.
  std::chrono::milliseconds maxWall = 20s;
  bool readerWaits = false;  // a reader of "fifo" waits before the command starts
};

const auto Nothing = [](const ScratchDirectory&) {};
const auto Plain = [](const ScratchDirectory&, SpawnOptions&) {};
// Keeps only the pointer, so the name has to outlive the table; the row passes a string literal.
const auto StdoutTo = [](const char* name) {
  return [name](const ScratchDirectory& d, SpawnOptions& s) { s.stdoutPath = d / name; };
};
// The inner lambda takes a copy, because the parameter is gone by the time the test calls it.
const auto Outputs = [](std::vector<std::string> options) {
  return [options](const ScratchDirectory&) { return options; };
};
// Compares the complete listing in order, so a leftover temporary file fails the row as surely as
// a missing output does.
const auto Names = [](std::vector<std::string> names) {
  return [names](const ScratchDirectory& d, const Outcome&) { EXPECT_EQ(d.Names(), names); };
};
// Gives exactly length characters: for 255, 251 times 'n' and ".txt". A length below 4 would wrap
// around in the subtraction.
const std::string LongName(size_t length) { return std::string(length - 4, 'n') + ".txt"; }

const TargetCase Cases[] = {
    // In a /dev of its own: the fault this shows replaces /dev/stdout itself as root.
    {"DumpToDevStdoutGoesWhereStandardOutputGoes", Nothing, Outputs({"--dump-screen=/dev/stdout"}),
     [](const ScratchDirectory& d, SpawnOptions& s) {
       s.stdoutPath = d / "out.json";
       s.privateDev = true;
     },
     0, "",
     [](const ScratchDirectory& d, const Outcome&) {
       EXPECT_TRUE(IsDump(ReadFile(d / "out.json"), 0)) << ReadFile(d / "out.json");
       EXPECT_EQ(d.Names(), std::vector<std::string>{"out.json"});
     }},
    {"DumpToDevStdoutAsAnotherUser", Nothing, Outputs({"--dump-screen=/dev/stdout"}),
     [](const ScratchDirectory& d, SpawnOptions& s) {
       s.stdoutPath = d / "out.json";
       s.asNobody = true;
       s.privateDev = true;
     },
     0, "",
     [](const ScratchDirectory& d, const Outcome&) {
       EXPECT_TRUE(IsDump(ReadFile(d / "out.json"), 0)) << ReadFile(d / "out.json");
       EXPECT_EQ(d.Names(), std::vector<std::string>{"out.json"});
     }},
    {"TraceIntoAFifoNobodyReadsSigtermIs143", [](const ScratchDirectory& d) { ::mkfifo((d / "fifo").c_str(), 0666); },
     Outputs({"--trace=fifo"}), Plain, 143,
     "kaleidrome: --trace: cannot write 'fifo': a signal came while waiting for a process to read the FIFO\n",
     Names({"fifo"}),
     [](Child& child, const ScratchDirectory&) {
       std::this_thread::sleep_for(700ms);  // the trace is opened before the demo starts
       child.Signal(SIGTERM);
     },
     1500ms},
    {"DumpThroughASymlinkToProcSelfFd1", [](const ScratchDirectory& d) { ::symlink("/proc/self/fd/1", (d / "link").c_str()); },
     Outputs({"--dump-screen=link"}), StdoutTo("out.json"), 0, "",
     [](const ScratchDirectory& d, const Outcome&) {
       EXPECT_TRUE(IsDump(ReadFile(d / "out.json"), 0)) << ReadFile(d / "out.json");
       EXPECT_TRUE(IsSymlink(d / "link")) << "the symlink was replaced";
       EXPECT_EQ(d.Names(), (std::vector<std::string>{"link", "out.json"}));
     }},
    {"DumpIntoAFifoWhoseReaderWaits", [](const ScratchDirectory& d) { ::mkfifo((d / "fifo").c_str(), 0666); },
     Outputs({"--dump-screen=fifo"}), Plain, 0, "", Names({"fifo"}), nullptr, 10s, true},
    {"SigtermWhileWaitingForAFifoReaderIs143", [](const ScratchDirectory& d) { ::mkfifo((d / "fifo").c_str(), 0666); },
     Outputs({"--dump-screen=fifo"}), Plain, 143,
     "kaleidrome: --dump-screen: cannot write 'fifo': a signal came while waiting for a process to read the FIFO\n",
     Names({"fifo"}),
     [](Child& child, const ScratchDirectory&) {
       std::this_thread::sleep_for(700ms);  // the run is over by then, the dump waits
       child.Signal(SIGTERM);
     },
     1500ms},
    {"AReplacedFileKeepsItsMode0600",
     [](const ScratchDirectory& d) {
       WriteFile(d / "out.txt", "earlier\n");
       ::chmod((d / "out.txt").c_str(), 0600);
     },
     Outputs({"--trace=out.txt"}), Plain, 0, "",
     [](const ScratchDirectory& d, const Outcome&) {
       EXPECT_EQ(ModeOf(d / "out.txt"), 0600u);
       EXPECT_TRUE(ReadFile(d / "out.txt").starts_with("0 ")) << "not replaced by the trace";
       EXPECT_EQ(d.Names(), std::vector<std::string>{"out.txt"});
     }},
    {"ANameOf244Characters", Nothing, Outputs({"--trace=" + LongName(244)}), Plain, 0, "", Names({LongName(244)})},
    {"ANameOf255Characters", Nothing, Outputs({"--trace=" + LongName(255)}), Plain, 0, "", Names({LongName(255)})},
    {"DumpOntoABindMountedFileIsWrittenInPlace",
     [](const ScratchDirectory& d) {
       WriteFile(d / "mounted.json", "earlier\n");
       WriteFile(d / "mountpoint.json", "hidden\n");
     },
     Outputs({"--dump-screen=mountpoint.json"}),
     [](const ScratchDirectory& d, SpawnOptions& s) { s.bindMount = {d / "mounted.json", d / "mountpoint.json"}; }, 0,
     "",
     [](const ScratchDirectory& d, const Outcome&) {
       EXPECT_TRUE(IsDump(ReadFile(d / "mounted.json"), 0)) << ReadFile(d / "mounted.json");
       EXPECT_EQ(d.Names(), (std::vector<std::string>{"mounted.json", "mountpoint.json"}));
     }},
    // The trace is written as the run goes, under a temporary name in "gone", which the
    // test removes with everything in it while the run is on the random display.
    {"TheOutputsDirectoryRemovedMidRun", [](const ScratchDirectory& d) { ::mkdir((d / "gone").c_str(), 0755); },
     Outputs({"--trace=gone/t.txt", "--clock=real"}), Plain, 3,
     "kaleidrome: --trace: cannot write 'gone/t.txt': No such file or directory; the output was lost: its "
     "directory was removed while the run wrote it\n",
     Names({}),
     [](Child&, const ScratchDirectory& d) {
       std::this_thread::sleep_for(700ms);
       std::filesystem::remove_all(d / "gone");
     }},
    // What a run killed outright left: this user's, a day old, is removed by the next run
    // that writes the same output; a newer one, another user's and another output's stay.
    {"ADayOldTemporaryOfTheSameOutputIsRemoved",
     [](const ScratchDirectory& d) {
       for (const char* name : {".t.txt.tmp-Old123", ".t.txt.tmp-New123", ".t.txt.tmp-Their1", ".u.txt.tmp-Old123"}) {
         WriteFile(d / name, "left by a killed run\n");
       }
       const timeval twoDaysAgo[2] = {{::time(nullptr) - 2 * 86400, 0}, {::time(nullptr) - 2 * 86400, 0}};
       for (const char* name : {".t.txt.tmp-Old123", ".t.txt.tmp-Their1", ".u.txt.tmp-Old123"}) {
         ::utimes((d / name).c_str(), twoDaysAgo);
       }
       ::chown((d / ".t.txt.tmp-Their1").c_str(), 65534, 65534);
     },
     Outputs({"--trace=t.txt"}), Plain, 0, "",
     Names({".t.txt.tmp-New123", ".t.txt.tmp-Their1", ".u.txt.tmp-Old123", "t.txt"})},
    {"TwoOutputsNamingOneFile", Nothing, Outputs({"--trace=o", "--dump-screen=./o"}), Plain, 2,
     "kaleidrome: --trace and --dump-screen name the same file ('o' and './o')\n", Names({})},
    {"TheSavedRunAndTheTraceNamingOneFile", Nothing, Outputs({"--trace=run.txt", "--save-run=./run.txt"}), Plain, 2,
     "kaleidrome: --trace and --save-run name the same file ('run.txt' and './run.txt')\n", Names({})},
    {"TwoOutputsNamingOneFileThroughASymlink",
     [](const ScratchDirectory& d) {
       WriteFile(d / "o", "earlier\n");
       ::symlink("o", (d / "link").c_str());
     },
     Outputs({"--record=o", "--screenshot=link"}), Plain, 2,
     "kaleidrome: --record and --screenshot name the same file ('o' and 'link')\n",
     [](const ScratchDirectory& d, const Outcome&) {
       EXPECT_EQ(d.Names(), (std::vector<std::string>{"link", "o"}));
       EXPECT_EQ(ReadFile(d / "o"), "earlier\n");
     }},
};

class OutputTargetTest : public testing::TestWithParam<TargetCase> {};

TEST_P(OutputTargetTest, ExitLineDiskAndTime) {
  const TargetCase& c = GetParam();
  ScratchDirectory dir;
  // Comes first, because the reader and the command both need the FIFO or links it makes.
  c.layOut(dir);
  SpawnOptions spawn{.directory = dir.Path()};
  c.spawn(dir, spawn);
  std::vector<std::string> args = {"--display=headless", "--seed=3", "--keys=+100 Enter +1000 Esc"};
  for (const std::string& option : c.options(dir)) args.push_back(option);
  std::optional<FifoReader> reader;
  // Built in place, as the thread points back at the object, and before the command, so that a
  // reader is there when the FIFO is opened for writing.
  if (c.readerWaits) reader.emplace(dir / "fifo");
  Outcome outcome;
  {
    // The block ends the Child before the reader is let go.
    Child child(args, spawn);
    if (c.during) c.during(child, dir);
    outcome = child.Wait(c.maxWall + 5s);
  }
  if (reader) {
    // If the command never opened the FIFO, this returns an empty string and the next check fails,
    // rather than the test hanging.
    const std::string read = reader->Finish();
    EXPECT_TRUE(IsDump(read, 0)) << "the FIFO's reader got: " << read.substr(0, 200);
  }
  EXPECT_EQ(outcome.status, c.status) << outcome.err;
  EXPECT_EQ(outcome.err, c.errorLine);
  EXPECT_LT(outcome.wall, c.maxWall);
  c.check(dir, outcome);
}

// The row's name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Outputs, OutputTargetTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace robustness
