// The program's driver directory at the end of the PC's PATH, as an installation has
// it: a driver file owned by root with mode 0644, the demo run by another user
// (nobody). Such a file is an ordinary file to the PC and is taken; one marked
// read-only (no write bit at all) is passed over; a BGI256.BGI in the current
// directory or on the host's PATH comes first; --driver-dir= appends nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "DemoRun.h"

namespace robustness {
namespace {

// A copy of the build's driver in `dir` (made 0755 when missing), owned by root (the
// tests run as root).
void PutDriver(const std::string& dir, mode_t mode) {
  if (::mkdir(dir.c_str(), 0755) == 0) ::chmod(dir.c_str(), 0755);
  WriteFile(dir + "/BGI256.BGI", ReadFile(KALEIDROME_BGI256_FILE));
  ASSERT_EQ(::chmod((dir + "/BGI256.BGI").c_str(), mode), 0);
}

struct DirectoryCase {
  const char* name;
  mode_t installedMode;            // of <scratch>/installed/BGI256.BGI
  bool driverInCurrentDirectory;   // a 0644 copy in the current directory too
  bool driverOnHostPath;           // a 0644 copy in <scratch>/onpath, on the host's PATH
  bool hostPathSet;
  bool appendNone;                 // --driver-dir= instead of --driver-dir=<scratch>/installed
  const char* foundIn;             // under the scratch directory; nullptr: autodetection
};

const DirectoryCase Cases[] = {
    {"InstalledFileOfRootIsTaken", 0644, false, false, true, false, "installed"},
    {"TakenWithPathUnset", 0644, false, false, false, false, "installed"},
    {"MarkedReadOnlyIsPassedOver", 0444, false, false, true, false, nullptr},
    {"CurrentDirectoryComesFirst", 0644, true, false, true, false, ""},
    {"HostPathComesFirst", 0644, false, true, true, false, "onpath"},
    {"EmptyAppendsNone", 0644, false, false, true, true, nullptr},
};

class DriverDirectoryTest : public testing::TestWithParam<DirectoryCase> {};

TEST_P(DriverDirectoryTest, TheSearchEndsInTheDriverDirectory) {
  ASSERT_EQ(::geteuid(), 0u) << "this test needs root, to own the files and run as nobody";
  const DirectoryCase& c = GetParam();
  ScratchDirectory dir;
  PutDriver(dir / "installed", c.installedMode);
  if (c.driverInCurrentDirectory) PutDriver(dir.Path(), 0644);
  if (c.driverOnHostPath) PutDriver(dir / "onpath", 0644);
  std::optional<std::string> path;
  if (c.hostPathSet) path = "/usr/bin:/bin" + std::string(c.driverOnHostPath ? ":" + (dir / "onpath") : "");

  const std::string driverDir = c.appendNone ? "" : dir / "installed";
  const DemoRun run =
      RunDemo(dir, {.directory = dir.Path(), .path = path, .asNobody = true}, {"--driver-dir=" + driverDir});
  EXPECT_EQ(run.outcome.status, 0) << run.outcome.err;
  if (c.foundIn) {
    const std::string directory = std::string(c.foundIn).empty() ? dir.Path() + "/" : dir / c.foundIn + "/";
    EXPECT_EQ(run.startCalls, (std::vector<std::string>{"InstallUserDriver \"BGI256\" -> 16",
                                                        "InitGraph 16 4 \"" + directory + "\" -> 16 4 0"}));
  } else {
    EXPECT_EQ(run.startCalls, AutodetectionOnly());
  }
}

INSTANTIATE_TEST_SUITE_P(AsAnotherUser, DriverDirectoryTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<DirectoryCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace robustness
