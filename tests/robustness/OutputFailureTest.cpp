// Output files that cannot be created or written: no such directory, a directory the
// user may not write to, a device that is always full, a file-size limit reached in
// the middle of writing (the command's own SIGXFSZ, not the test's, makes that a write
// error), a file marked read-only, a symlink planted in a shared directory or leading to
// a device or FIFO, a FIFO that nobody reads. Each ends with exit 3 and one line that
// names the option, and
// leaves nothing that could pass for the output: no file where there was none, the old
// file untouched where there was one, and no temporary file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "Command.h"

namespace robustness {
namespace {

struct OutputCase {
  const char* name;
  const char* option;  // "--trace", ...
  std::string target;  // relative to the scratch directory, or absolute
  std::function<void(const ScratchDirectory&)> layOut;
  bool asNobody = false;
  std::optional<long> fileSizeLimit;
  const char* reason;  // the system's words for the failure, in the line
  std::chrono::milliseconds minWall{0};  // a wait that must have happened
};

void MakeDir(const ScratchDirectory& d, const char* name, mode_t mode) {
  ::mkdir((d / name).c_str(), mode);
  ::chmod((d / name).c_str(), mode);
}

const auto Nothing = [](const ScratchDirectory&) {};
const auto ClosedDirectory = [](const ScratchDirectory& d) { MakeDir(d, "closed", 0555); };
// An output of the same name from an earlier run, which a failed run must leave alone.
const auto EarlierOutput = [](const ScratchDirectory& d) {
  for (const char* name : {"out.txt", "out.gif"}) WriteFile(d / name, "earlier\n");
};

// Marked read-only (no write bit at all): not replaced even by root.
const auto ReadOnlyOutput = [](const ScratchDirectory& d) {
  WriteFile(d / "out.txt", "earlier\n");
  ::chmod((d / "out.txt").c_str(), 0444);
};
// Another user's symlink in a shared sticky directory, leading to a file of the user
// who runs the command.
const auto PlantedSymlink = [](const ScratchDirectory& d) {
  MakeDir(d, "shared", 01777);
  WriteFile(d / "victim.txt", "earlier\n");
  ::symlink("../victim.txt", (d / "shared/out.json").c_str());
  ::lchown((d / "shared/out.json").c_str(), 65534, 65534);
};
const auto SymlinkToADevice = [](const ScratchDirectory& d) { ::symlink("/dev/null", (d / "out.png").c_str()); };
const auto Fifo = [](const ScratchDirectory& d) { ::mkfifo((d / "fifo").c_str(), 0666); };
const auto SymlinkToAFifo = [](const ScratchDirectory& d) {
  ::mkfifo((d / "fifo").c_str(), 0666);
  ::symlink("fifo", (d / "out.png").c_str());
};

const OutputCase Cases[] = {
    {"TraceIntoAMissingDirectory", "--trace", "missing/out.txt", Nothing, false, {}, "No such file or directory"},
    {"DumpIntoAMissingDirectory", "--dump-screen", "missing/out.json", Nothing, false, {}, "No such file or directory"},
    {"ShotIntoAMissingDirectory", "--screenshot", "missing/out.png", Nothing, false, {}, "No such file or directory"},
    {"RecordIntoAMissingDirectory", "--record", "missing/out.gif", Nothing, false, {}, "No such file or directory"},
    {"TraceIntoAClosedDirectory", "--trace", "closed/out.txt", ClosedDirectory, true, {}, "Permission denied"},
    {"DumpIntoAClosedDirectory", "--dump-screen", "closed/out.json", ClosedDirectory, true, {}, "Permission denied"},
    {"ShotIntoAClosedDirectory", "--screenshot", "closed/out.png", ClosedDirectory, true, {}, "Permission denied"},
    {"RecordIntoAClosedDirectory", "--record", "closed/out.gif", ClosedDirectory, true, {}, "Permission denied"},
    {"TraceOntoAFullDevice", "--trace", "/dev/full", Nothing, false, {}, "No space left on device"},
    {"DumpOntoAFullDevice", "--dump-screen", "/dev/full", Nothing, false, {}, "No space left on device"},
    {"ShotOntoAFullDevice", "--screenshot", "/dev/full", Nothing, false, {}, "No space left on device"},
    {"RecordOntoAFullDevice", "--record", "/dev/full", Nothing, false, {}, "No space left on device"},
    {"TraceOverTheFileSizeLimit", "--trace", "out.txt", EarlierOutput, false, 64 * 1024, "File too large"},
    {"RecordOverTheFileSizeLimit", "--record", "out.gif", EarlierOutput, false, 64 * 1024, "File too large"},
    {"ShotOverTheFileSizeLimit", "--screenshot", "out.png", Nothing, false, 1024, "File too large"},
    {"DumpOverTheFileSizeLimit", "--dump-screen", "out.json", Nothing, false, 1024, "File too large"},
    {"TraceOntoAReadOnlyFile", "--trace", "out.txt", ReadOnlyOutput, false, {}, "Permission denied"},
    {"DumpThroughAPlantedSymlink", "--dump-screen", "shared/out.json", PlantedSymlink, false, {},
     "it is a symlink owned by another user in the shared directory 'shared'"},
    {"ShotThroughASymlinkToADevice", "--screenshot", "out.png", SymlinkToADevice, false, {},
     "it is a symlink to a device, which is written only when named directly"},
    {"ShotThroughASymlinkToAFifo", "--screenshot", "out.png", SymlinkToAFifo, false, {},
     "it is a symlink to a FIFO, which is written only when named directly"},
    {"DumpIntoAFifoNobodyReads", "--dump-screen", "fifo", Fifo, false, {}, "no process reads the FIFO (waited 2 s)",
     std::chrono::milliseconds(2000)},
};

class OutputFailureTest : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputFailureTest, Exit3WithOneLineAndNoHalfFile) {
  const OutputCase& c = GetParam();
  ScratchDirectory dir;
  c.layOut(dir);
  const std::vector<std::string> before = dir.Names();
  // The regular files' contents (a FIFO's reading would wait for a writer).
  const auto contents = [&](const std::string& name) {
    struct stat info {};
    return ::lstat((dir / name).c_str(), &info) == 0 && S_ISREG(info.st_mode) ? ReadFile(dir / name) : std::string();
  };
  std::vector<std::string> earlier;
  for (const std::string& name : before) earlier.push_back(contents(name));
  // Ten minutes of the random display: enough trace and recording to pass the limit.
  // A write that blocks for ever (a FIFO opened with no reader) is a failure, not a hang.
  Child child({"--display=headless", "--seed=5", "--keys=+100 Enter", "--stop-after=600000",
               std::string(c.option) + "=" + c.target},
              {.directory = dir.Path(), .asNobody = c.asNobody, .fileSizeLimit = c.fileSizeLimit});
  const Outcome outcome = child.Wait(std::chrono::seconds(60));
  EXPECT_EQ(outcome.status, 3);
  EXPECT_TRUE(OneLine(outcome.err)) << outcome.err;
  EXPECT_NE(outcome.err.find(c.option), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find(c.target), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  // Nothing new in the directory (no output, no temporary file), nothing changed.
  EXPECT_EQ(dir.Names(), before);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(contents(before[i]), earlier[i]) << before[i];
  EXPECT_GE(outcome.wall, c.minWall);
  struct stat shared {};
  if (::stat((dir / "shared").c_str(), &shared) == 0) {
    EXPECT_EQ(ReadFile(dir / "shared/out.json"), "earlier\n") << "the symlink was not left as it was";
  }
  struct stat info {};
  if (::stat((dir / "closed").c_str(), &info) == 0) {
    EXPECT_EQ(::rmdir((dir / "closed").c_str()), 0) << "the closed directory is not left empty";
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputFailureTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace robustness
