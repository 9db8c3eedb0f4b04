// Output files that cannot be created or written: no such directory, a directory the
// user may not write to, a device that is always full, a file-size limit reached in
// the middle of writing. Each ends with exit 3 and one line that names the option, and
// leaves nothing that could pass for the output: no file where there was none, the old
// file untouched where there was one, and no temporary file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
};

class OutputFailureTest : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputFailureTest, Exit3WithOneLineAndNoHalfFile) {
  const OutputCase& c = GetParam();
  ScratchDirectory dir;
  c.layOut(dir);
  const std::vector<std::string> before = dir.Names();
  std::vector<std::string> earlier;
  for (const std::string& name : before) earlier.push_back(ReadFile(dir / name));
  // Ten minutes of the random display: enough trace and recording to pass the limit.
  const Outcome outcome = RunKaleidrome({"--display=headless", "--seed=5", "--keys=+100 Enter", "--stop-after=600000",
                               std::string(c.option) + "=" + c.target},
                              {.directory = dir.Path(), .asNobody = c.asNobody, .fileSizeLimit = c.fileSizeLimit});
  EXPECT_EQ(outcome.status, 3);
  EXPECT_TRUE(OneLine(outcome.err)) << outcome.err;
  EXPECT_NE(outcome.err.find(c.option), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find(c.target), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  // Nothing new in the directory (no output, no temporary file), nothing changed.
  EXPECT_EQ(dir.Names(), before);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ReadFile(dir / before[i]), earlier[i]) << before[i];
  struct stat info {};
  if (::stat((dir / "closed").c_str(), &info) == 0) {
    EXPECT_EQ(::rmdir((dir / "closed").c_str()), 0) << "the closed directory is not left empty";
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputFailureTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace robustness
