// The program's driver directory beside an executable's directory: the build tree's
// drivers/ first, then the installation's lib/kaleidrome/ beside bin/, else none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "host/DriverDirectory.h"

namespace {

namespace fs = std::filesystem;

TEST(DriverDirectoryTest, BuildTreeFirstThenInstallationElseNone) {
  const testsupport::ScratchDir scratch("kfr-driver-dir");
  const fs::path root = scratch.Path();
  const struct {
    std::vector<std::string> layout;  // directories under root
    std::string executableDirectory;  // under root
    std::string expected;             // under root; "" for none
  } cases[] = {
      {{"build/drivers"}, "build", "build/drivers"},
      {{"usr/bin", "usr/lib/kaleidrome"}, "usr/bin", "usr/lib/kaleidrome"},
      {{"both/bin/drivers", "both/lib/kaleidrome"}, "both/bin", "both/bin/drivers"},
      {{"bare/bin"}, "bare/bin", ""},
  };
  for (const auto& c : cases) {
    for (const std::string& dir : c.layout) fs::create_directories(root / dir);
    const std::string expected = c.expected.empty() ? "" : (root / c.expected).string();
    EXPECT_EQ(host::DriverDirectoryBeside((root / c.executableDirectory).string()), expected)
        << c.executableDirectory;
    // A trailing separator on the executable's directory changes nothing.
    EXPECT_EQ(host::DriverDirectoryBeside((root / c.executableDirectory).string() + "/"), expected);
  }
  EXPECT_EQ(host::DriverDirectoryBeside(""), "");
}

}  // namespace
