// The search for the external driver BGI256.BGI and the choice of driver and mode, end
// to end: each case lays out files and directories in a fresh directory, sets PATH,
// runs the demo and reads from the trace which InitGraph calls it made.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "DemoHarness.h"
#include "ExpectedScreen.h"
#include "ScratchDir.h"

#ifndef KALEIDROME_BGI256_FILE
#error "KALEIDROME_BGI256_FILE must name the BGI256.BGI that the build produces"
#endif

namespace demotest {
namespace {

namespace fs = std::filesystem;
using bgi::AdapterKind;

// Runs the demo against a directory laid out for each case and checks the driver calls in its
// trace, and in several cases the summary screen too. The fixture makes a fresh directory current;
// a case must place its files and set PATH before it constructs DemoRun, since that constructor
// runs the demo to its end. Calls are compared as whole text where one exact line is expected, or
// split by ParseInitGraph where fields must be related across attempts. Current directory and PATH
// belong to the whole process, so TearDown has to restore both.
struct InitGraphCall {
  int driver, mode;
  std::string path;
  int driverAfter, modeAfter, result;
};

// Splits a trace line into what went in and what came out: InitGraph 16 4 "/d/" -> 16 4 0 gives
// driver 16, mode 4, path /d/, then driver 16, mode 4 and result 0 afterwards. The whole line must
// match, so a change in the trace format throws here instead of yielding wrong fields.
InitGraphCall ParseInitGraph(const std::string& call) {
  static const std::regex form(R"re(InitGraph (-?\d+) (-?\d+) "(.*)" -> (-?\d+) (-?\d+) (-?\d+))re");
  std::smatch m;
  if (!std::regex_match(call, m, form)) throw std::runtime_error("unexpected trace line: " + call);
  return {std::stoi(m[1]), std::stoi(m[2]), m[3], std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])};
}

// A fresh directory as the current one, with PATH under the test's control; both are
// put back afterwards.
class DriverSearchTest : public testing::Test {
 protected:
  void SetUp() override {
    savedDirectory_ = fs::current_path();
    if (const char* path = getenv("PATH")) savedPath_ = path;
    fs::current_path(root_);
    ASSERT_TRUE(fs::exists(KALEIDROME_BGI256_FILE)) << KALEIDROME_BGI256_FILE;
  }
  void TearDown() override {
    fs::current_path(savedDirectory_);
    if (savedPath_) {
      setenv("PATH", savedPath_->c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }

  // The directory `name` under the test's root, made if missing, as an absolute path.
  std::string Dir(const std::string& name) {
    const fs::path dir = root_ / name;
    fs::create_directories(dir);
    return dir.string();
  }
  // A copy of the build's driver in `dir` ("" for the current directory).
  std::string PutDriver(const std::string& dir) {
    const fs::path file = (dir.empty() ? root_ : fs::path(dir)) / "BGI256.BGI";
    fs::copy_file(KALEIDROME_BGI256_FILE, file, fs::copy_options::overwrite_existing);
    return file.string();
  }
  static void SetPath(const std::string& value) { setenv("PATH", value.c_str(), 1); }
  // Ends in a slash because the trace shows the driver's directory in that form.
  std::string RootDir() const { return root_.string() + "/"; }

  static std::vector<InitGraphCall> InitGraphCalls(const DemoRun& run) {
    std::vector<InitGraphCall> calls;
    for (const std::string& call : run.Calls("InitGraph")) calls.push_back(ParseInitGraph(call));
    return calls;
  }
  // The run took BGI256 at its first attempt, mode 4, loading it from `dir`.
  static void ExpectBgi256FromFirstAttempt(const DemoRun& run, const std::string& dir) {
    // Comparing the complete list also proves that there was one installation and, below, no
    // second InitGraph attempt.
    EXPECT_EQ(run.Calls("InstallUserDriver"), std::vector<std::string>{"InstallUserDriver \"BGI256\" -> 16"});
    EXPECT_EQ(run.Calls("InitGraph"), std::vector<std::string>{"InitGraph 16 4 \"" + dir + "\" -> 16 4 0"});
  }
  static void ExpectAutodetectionOnly(const DemoRun& run) {
    EXPECT_TRUE(run.Calls("InstallUserDriver").empty());
    // Driver 0 asks the library to detect the adapter; it answers with driver 9 (VGA), mode 2 and
    // result 0 for success.
    EXPECT_EQ(run.Calls("InitGraph"), std::vector<std::string>{"InitGraph 0 0 \"\" -> 9 2 0"});
  }

  testsupport::ScratchDir scratch_{"kaleidrome-driver-search"};
  fs::path root_ = scratch_.Path();
  fs::path savedDirectory_;
  std::optional<std::string> savedPath_;
};

// Enter gets past the help screen, and Esc later ends the program. The wait passes on the virtual
// clock.
const RunOptions EscAfterASecond{.keys = "Enter +1000 Esc"};

TEST_F(DriverSearchTest, WithoutTheFileDetectsTheAdapterSilently) {
  SetPath(Dir("a") + ":" + Dir("b"));
  DemoRun run(EscAfterASecond);
  EXPECT_EQ(run.Status(), 0);
  ExpectAutodetectionOnly(run);
  // The line is centred: 17 characters start at column 40 - 17 / 2 = 32, which is index 31 of the
  // row text.
  EXPECT_EQ(RowText(run.Video(), 4).substr(31, 17), "Graphic Driver: 9");
}

TEST_F(DriverSearchTest, PathUnsetSearchesTheCurrentDirectoryOnly) {
  unsetenv("PATH");
  PutDriver("");
  DemoRun run(EscAfterASecond);
  ExpectBgi256FromFirstAttempt(run, RootDir());
}

TEST_F(DriverSearchTest, CurrentDirectoryComesBeforePath) {
  const std::string a = Dir("a");
  PutDriver(a);
  PutDriver("");
  SetPath(a);
  DemoRun run(EscAfterASecond);
  ExpectBgi256FromFirstAttempt(run, RootDir());
}

TEST_F(DriverSearchTest, EarlierPathDirectoryWins) {
  const std::string a = Dir("a"), b = Dir("b"), c = Dir("c");
  // Directory a stays without a driver, so the search has to pass over a miss and then stop at b
  // before it reaches c.
  PutDriver(b);
  PutDriver(c);
  SetPath(a + ":" + b + ":" + c);
  DemoRun run(EscAfterASecond);
  ExpectBgi256FromFirstAttempt(run, b + "/");
}

TEST_F(DriverSearchTest, PathEntriesWithAndWithoutTrailingSlashAgree) {
  const std::string a = Dir("a");
  PutDriver(a);
  for (const std::string& entry : {a, a + "/"}) {
    // Both spellings must produce the same traced path with a single slash at its end; the
    // directory without a driver in front makes the entry a later one in PATH.
    SetPath(Dir("empty") + ":" + entry);
    DemoRun run(EscAfterASecond);
    ExpectBgi256FromFirstAttempt(run, a + "/");
  }
}

TEST_F(DriverSearchTest, DirectoryOfThatNameIsNoMatch) {
  // Sits in the current directory, which is searched first, so a check for mere existence would
  // stop here.
  Dir("BGI256.BGI");
  const std::string a = Dir("a");
  SetPath(a);
  {
    DemoRun run(EscAfterASecond);
    ExpectAutodetectionOnly(run);
  }
  // With a real file further along PATH, the second run shows that the directory is skipped and
  // does not end the search.
  PutDriver(a);
  DemoRun run(EscAfterASecond);
  ExpectBgi256FromFirstAttempt(run, a + "/");
}

TEST_F(DriverSearchTest, ReadOnlyFileIsTreatedAsMissing) {
  const std::string file = PutDriver("");
  // Readable but not writable: the file has its full contents, yet the search is expected to pass
  // over it.
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  SetPath("");
  DemoRun run(EscAfterASecond);
  EXPECT_EQ(run.Status(), 0);
  ExpectAutodetectionOnly(run);
  // No message on the way: the summary screen is all there is.
  EXPECT_EQ(RowText(run.Video(), 1), std::string(80, ' '));
}

TEST_F(DriverSearchTest, EmptyFileLeadsToFourAttemptsThenAutodetection) {
  // A file of length zero satisfies the search but cannot be loaded, so the failure shows up in
  // InitGraph and not before it.
  std::ofstream(root_ / "BGI256.BGI").close();
  SetPath("");
  DemoRun run(EscAfterASecond);
  EXPECT_EQ(run.Status(), 0);
  EXPECT_EQ(run.Calls("InstallUserDriver"), std::vector<std::string>{"InstallUserDriver \"BGI256\" -> 16"});
  const std::vector<InitGraphCall> calls = InitGraphCalls(run);
  ASSERT_EQ(calls.size(), 5u);
  // The first attempt leaves its error code in the driver variable; the later ones pass
  // it on unchanged and fail too.
  EXPECT_EQ(calls[0].driver, 16);
  EXPECT_LT(calls[0].driverAfter, 0);
  for (int i = 0; i < 4; ++i) {
    // Attempts 0 to 3 ask for modes 4, 3, 2 and 1, each with the directory where the file was
    // found.
    EXPECT_EQ(calls[i].mode, 4 - i);
    EXPECT_EQ(calls[i].path, RootDir());
    EXPECT_NE(calls[i].result, 0);
    if (i > 0) {
      EXPECT_EQ(calls[i].driver, calls[0].driverAfter);
    }
  }
  // The fifth call must start from driver 0 and an empty path; passing on the error code once more
  // would prevent detection.
  EXPECT_EQ(calls[4].driver, 0);
  EXPECT_EQ(calls[4].path, "");
  EXPECT_EQ(calls[4].driverAfter, 9);
  EXPECT_EQ(calls[4].result, 0);
  EXPECT_EQ(RowText(run.Video(), 1), std::string(80, ' '));
}

// The video memory picks the first of modes 4, 3, 2, 1 that fits.
struct MemoryCase {
  const char* name;
  int videoMemoryKb;
  int mode;
  std::string resolutionLine;  // row 6 of the summary, from column 28 on
};

// Inherits the directory fixture, so each memory size gets its own fresh directory and a restored
// PATH.
class VideoMemoryTest : public DriverSearchTest, public testing::WithParamInterface<MemoryCase> {};

TEST_P(VideoMemoryTest, ChoosesTheMode) {
  const MemoryCase& c = GetParam();
  PutDriver("");
  SetPath("");
  DemoRun run({.keys = "Enter +1000 Esc", .videoMemoryKb = c.videoMemoryKb});
  EXPECT_EQ(run.Status(), 0);
  const std::vector<InitGraphCall> calls = InitGraphCalls(run);
  // One call per mode from 4 down to the one that fits: mode 4 takes 1 call, mode 3 takes 2 and
  // mode 1 takes 4.
  ASSERT_EQ(calls.size(), static_cast<size_t>(5 - c.mode));
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].driver, 16);
    EXPECT_EQ(calls[i].mode, 4 - static_cast<int>(i));
    EXPECT_EQ(calls[i].driverAfter, 16) << "a mode's failure leaves the driver variable as it was";
    // Compares two truth values: the last call must succeed and each one before it must fail.
    EXPECT_EQ(calls[i].result == 0, i + 1 == calls.size());
  }
  EXPECT_EQ(RowText(run.Video(), 4).substr(30, 18), "Graphic Driver: 16");
  // Index 27 is column 28, where the 24 characters of the longest line start. The 23-character
  // lines start one column later, which is why their expected texts begin with a blank.
  EXPECT_EQ(RowText(run.Video(), 6).substr(27, c.resolutionLine.size()), c.resolutionLine);
}

// At one byte a pixel, 1024x768 needs 786432 bytes and fits in 1024 KB, 800x600 needs 480000 and
// fits in 512 KB (524288), and 640x400 needs 256000 and fits in 256 KB (262144).
INSTANTIATE_TEST_SUITE_P(Sizes, VideoMemoryTest,
                         testing::Values(MemoryCase{"Kb1024", 1024, 4, "Resolution: 1024x768x256"},
                                         MemoryCase{"Kb512", 512, 3, " Resolution: 800x600x256"},
                                         MemoryCase{"Kb256", 256, 1, " Resolution: 640x400x256"}),
                         [](const testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

// The summary of the 256-colour mode, cell by cell.
TEST_F(DriverSearchTest, SummaryOf1024x768x256) {
  PutDriver("");
  SetPath("");
  DemoRun run(EscAfterASecond);
  ASSERT_EQ(run.Status(), 0);
  ExpectedScreen screen(0x07);
  screen.Put(25, 2, BoxTop, 0x0B);
  for (int row = 3; row <= 9; ++row) screen.Put(25, row, BoxSide, 0x0B);
  screen.Put(25, 10, BoxBottom, 0x0B);
  // Put hands back the column after its text, so the pieces chain: 31 + 16 puts the driver number
  // at column 47.
  int column = screen.Put(31, 4, "Graphic Driver: ", 0x0F);
  screen.Put(column, 4, "16", 0x0E);
  column = screen.Put(28, 6, "Resolution: ", 0x0F);
  for (const char* piece : {"1024", "x", "768", "x", "256"}) {
    // Numbers are expected in colour 14 and the "x" between them in 15, so each piece is placed
    // separately.
    column = screen.Put(column, 6, piece, piece[0] == 'x' ? 0x0F : 0x0E);
  }
  column = screen.Put(28, 8, "Aspect Ratio: ", 0x0F);
  for (const char* piece : {"10000", "x", "10000"}) {
    column = screen.Put(column, 8, piece, piece[0] == 'x' ? 0x0F : 0x0E);
  }
  screen.PutBanner(12);
  EXPECT_EQ(screen.Compare(run.Video()), "");
}

// On other adapters the external driver's modes all fail and autodetection follows.
TEST_F(DriverSearchTest, OtherAdaptersFallBackToTheirOwnDriver) {
  PutDriver("");
  SetPath("");
  DemoRun run({.keys = "Enter +1000 Esc", .adapter = AdapterKind::Ega});
  EXPECT_EQ(run.Status(), 0);
  const std::vector<InitGraphCall> calls = InitGraphCalls(run);
  ASSERT_EQ(calls.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(calls[i].mode, 4 - i);
    EXPECT_NE(calls[i].result, 0);
  }
  // The mode passed in is 1, the same as in the fourth attempt, unlike the 0 of a run that never
  // tried the external driver. Detection returns driver 3 (EGA) with mode 1, its 640x350 mode.
  EXPECT_EQ(run.Calls("InitGraph").back(), "InitGraph 0 1 \"\" -> 3 1 0");
  EXPECT_EQ(RowText(run.Video(), 6).substr(28, 22), "Resolution: 640x350x16");
}

}  // namespace
}  // namespace demotest
