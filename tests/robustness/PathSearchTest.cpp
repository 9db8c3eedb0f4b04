// The search for BGI256.BGI along a PATH of 100,000 characters: empty entries,
// relative entries, entries that are missing, too long, or closed to the user. The
// driver is found where the rules put it (the current directory first, then the
// entries in order; a directory that may not be searched holds nothing) or not at all.
// The runs are made as the user nobody, for whom a closed directory is closed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "DemoRun.h"

namespace robustness {
namespace {

constexpr size_t PathLength = 100'000;

// Missing directories and empty entries, to `length` characters, then `tail`.
std::string LongPath(const std::string& tail, size_t length = PathLength) {
  std::string path;
  for (int i = 0; path.size() + tail.size() < length; ++i) {
    path += i % 3 == 2 ? ":" : "/nonexistent/d" + std::to_string(i) + ":";
  }
  return path + tail;
}

void MakeDir(const std::string& path, mode_t mode = 0777) {
  ASSERT_EQ(::mkdir(path.c_str(), mode), 0) << path;
  ::chmod(path.c_str(), mode);
}

void PutDriver(const std::string& dir) {
  WriteFile(dir + "/BGI256.BGI", ReadFile(KALEIDROME_BGI256_FILE));
  ::chmod((dir + "/BGI256.BGI").c_str(), 0666);
}

struct PathCase {
  const char* name;
  // Lays out the directories; returns PATH.
  std::function<std::string(const ScratchDirectory&)> layOut;
  // The directory the driver is taken from, under the scratch directory ("" for the
  // scratch directory itself); none: not found.
  std::optional<std::string> foundIn;
};

const PathCase Cases[] = {
    {"InTheLastEntry",
     [](const ScratchDirectory& d) {
       MakeDir(d / "abs");
       PutDriver(d / "abs");
       return LongPath(":" + (d / "abs"));
     },
     "abs"},
    {"InARelativeEntry",
     [](const ScratchDirectory& d) {
       MakeDir(d / "rel");
       MakeDir(d / "rel/sub");
       PutDriver(d / "rel/sub");
       return LongPath(":rel/sub/");
     },
     "rel/sub"},
    {"EarlierOfTwoEntries",
     [](const ScratchDirectory& d) {
       MakeDir(d / "a");
       MakeDir(d / "b");
       PutDriver(d / "a");
       PutDriver(d / "b");
       return LongPath(":" + (d / "a") + "::" + (d / "b"));
     },
     "a"},
    {"OnlyBehindAClosedDirectory",
     [](const ScratchDirectory& d) {
       MakeDir(d / "closed");
       PutDriver(d / "closed");
       ::chmod((d / "closed").c_str(), 0);
       return LongPath(":" + (d / "closed"));
     },
     std::nullopt},
    {"BehindAClosedDirectoryAndAfterIt",
     [](const ScratchDirectory& d) {
       MakeDir(d / "closed");
       PutDriver(d / "closed");
       ::chmod((d / "closed").c_str(), 0);
       MakeDir(d / "open");
       PutDriver(d / "open");
       return LongPath(":" + (d / "closed") + ":" + (d / "open"));
     },
     "open"},
    {"Nowhere", [](const ScratchDirectory&) { return LongPath(""); }, std::nullopt},
    {"AfterOneEntryOf100000Characters",
     [](const ScratchDirectory& d) {
       MakeDir(d / "abs");
       PutDriver(d / "abs");
       return "/" + std::string(PathLength, 'x') + ":" + (d / "abs");
     },
     "abs"},
    {"InTheCurrentDirectoryBeforeAllEntries",
     [](const ScratchDirectory& d) {
       PutDriver(d.Path());
       MakeDir(d / "abs");
       PutDriver(d / "abs");
       return std::string(PathLength, ':') + (d / "abs");
     },
     ""},
};

class PathSearchTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathSearchTest, FindsTheDriverWhereTheRulesSay) {
  const PathCase& c = GetParam();
  ScratchDirectory dir;
  const std::string path = c.layOut(dir);
  ASSERT_GE(path.size(), PathLength);
  const DemoRun run = RunDemo(dir, {.directory = dir.Path(), .path = path, .asNobody = true});
  EXPECT_EQ(run.outcome.status, 0) << run.outcome.err;
  EXPECT_EQ(run.outcome.err, "");
  if (c.foundIn) {
    const std::string directory = c.foundIn->empty() ? dir.Path() + "/" : dir / *c.foundIn + "/";
    EXPECT_EQ(run.startCalls, (std::vector<std::string>{"InstallUserDriver \"BGI256\" -> 16",
                                                        "InitGraph 16 4 \"" + directory + "\" -> 16 4 0"}));
  } else {
    EXPECT_EQ(run.startCalls, AutodetectionOnly());
  }
  RecordProperty("wall_ms", static_cast<int>(run.outcome.wall.count()));
}

INSTANTIATE_TEST_SUITE_P(LongPaths, PathSearchTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace robustness
