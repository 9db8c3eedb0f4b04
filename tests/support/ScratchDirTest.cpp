// The scratch directory: gone with everything a test left in it, even what a test made
// unenterable for the user that removes it; kept only when asked and the test failed.
// Each case runs in a copy of this test (the spawner's function child), so that a
// failure made on purpose fails only the copy.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ScratchDir.h"
#include "Spawn.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Child;
using testsupport::ChildOptions;
using testsupport::ScratchDir;

// The path a copy printed as "path=...".
std::string PrintedPath(const std::string& out) {
  const size_t start = out.find("path=");
  if (start == std::string::npos) return "";
  return out.substr(start + 5, out.find('\n', start) - start - 5);
}

// Removes what a case left behind, as the test's own user.
void CleanUp(const std::string& path) {
  std::error_code ignored;
  if (!path.empty() && path.find("kfr-test-") != std::string::npos) fs::remove_all(path, ignored);
}

TEST(ScratchDirTest, AnUnenterableTreeGoesWhole) {
  ChildOptions options;
  // Root may enter any directory: the removal is tried as a user that may not.
  options.asNobody = ::geteuid() == 0;
  Child copy(
      [] {
        std::string path;
        {
          ScratchDir dir;
          path = dir.Path();
          std::printf("path=%s\n", path.c_str());
          fs::create_directories(dir / "locked/inner");
          dir.Write("locked/inner/file", "x");
          dir.Write("read-only", "y");
          ::chmod((dir / "read-only").c_str(), 0400);
          ::chmod((dir / "locked/inner").c_str(), 0);
          ::chmod((dir / "locked").c_str(), 0);
        }
        return fs::exists(path) ? 1 : 0;
      },
      options);
  const testsupport::SpawnResult result = copy.Wait();
  const std::string path = PrintedPath(result.out);
  EXPECT_FALSE(path.empty()) << result.out << result.err;
  EXPECT_EQ(result.status, 0) << path << " is still there";
  CleanUp(path);
}

TEST(ScratchDirTest, KeptOnlyWhenAskedAndTheTestFailed) {
  const struct {
    bool failed, keepIfFailed, kept;
  } cases[] = {
      {false, false, false},
      {false, true, false},
      {true, false, false},
      {true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.failed ? "failed" : "passed") + (c.keepIfFailed ? ", keep if failed" : ""));
    Child copy(
        [&c] {
          if (c.failed) ADD_FAILURE() << "a failure of the copy only";
          ScratchDir dir;
          if (c.keepIfFailed) dir.KeepIfFailed();
          std::printf("path=%s\n", dir.Path().c_str());
          return 0;
        },
        ChildOptions{});
    const testsupport::SpawnResult result = copy.Wait();
    const std::string path = PrintedPath(result.out);
    ASSERT_FALSE(path.empty()) << result.out << result.err;
    EXPECT_EQ(fs::exists(path), c.kept) << path;
    EXPECT_EQ(result.out.find("are kept in " + path) != std::string::npos, c.kept) << result.out;
    CleanUp(path);
  }
}

TEST(ScratchDirTest, ModeNamesAndWrittenFiles) {
  const ScratchDir dir("kfr-test-modes", 0755);
  struct stat info {};
  ASSERT_EQ(::stat(dir.Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  EXPECT_EQ(dir.Write("b", "text"), dir / "b");
  const uint8_t bytes[] = {0, 1, 255};
  dir.Write(".a", bytes);
  fs::create_directory(dir / "c");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{".a", "b", "c"}));
  EXPECT_TRUE(dir.Names("c").empty());
  EXPECT_EQ(testsupport::ReadWholeFile(dir / ".a"), std::string("\0\1\xff", 3));
  EXPECT_EQ(testsupport::ReadWholeFile(dir / "b"), "text");
  EXPECT_THROW(dir.Write("missing/file", "x"), std::runtime_error);
}

}  // namespace
