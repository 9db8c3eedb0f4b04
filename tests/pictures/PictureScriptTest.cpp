// The README's pictures: scripts/make-pictures.sh, run into a scratch directory with
// this build's kaleidrome, makes every committed picture of docs/pictures again. The
// pictures are compared decoded (indices, palettes, frames and delays), never as file
// bytes, which an encoder library's version may change; two runs of the script on one
// machine must give the same bytes, so nothing in the files depends on the time.
//
// A change of the demo's or the PC's drawing changes these pictures on purpose: then
// run scripts/make-pictures.sh and commit docs/pictures with the change.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RecordTestSupport.h"
#include "ScratchDir.h"
#include "Spawn.h"

namespace picturetest {
namespace {

using testsupport::ReadWholeFile;
using testsupport::Spawn;
using testsupport::SpawnResult;
using testsupport::TimedSignal;

namespace fs = std::filesystem;
using recordtest::DecodedPng;
using recordtest::FirstDifference;
using recordtest::PlayedGif;

const char* const Advice = "(if the pictures are meant to change, run scripts/make-pictures.sh and commit docs/pictures)";

// What each picture must be: a wrong driver or adapter in the script shows here.
struct PictureKind {
  const char* name;
  int width, height;
  size_t colors;  // palette entries (PNG) or global colour table size (GIF)
};

const PictureKind Pictures[] = {
    {"help.png", 640, 400, 16},       {"random.png", 640, 480, 16},
    {"polygon.png", 640, 480, 16},    {"bgi256-1024x768.png", 1024, 768, 256},
    {"hercules.png", 720, 348, 2},    {"exit-summary.png", 640, 400, 16},
    {"kaleidrome.gif", 640, 480, 16},
};

void PrintTo(const PictureKind& kind, std::ostream* out) { *out << kind.name; }

// Runs the script into a fresh directory; its status and standard error are kept for
// the tests to report.
struct ScriptRun {
  std::unique_ptr<testsupport::ScratchDir> scratch;
  std::string dir;
  SpawnResult result;
};

ScriptRun RunScript() {
  ScriptRun run;
  run.scratch = std::make_unique<testsupport::ScratchDir>("pictures-made");
  run.dir = run.scratch->Path();
  run.result = Spawn({"/bin/bash", KALEIDROME_PICTURE_SCRIPT, "--build=" KALEIDROME_BUILD_DIR, run.dir},
                     {"PATH=/usr/bin:/bin", "HOME=" + run.dir}, "/");
  return run;
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ScriptOutput {
 protected:
  static void MakePictures() { made_ = RunScript(); }
  static void RemoveUnlessFailed() {
    if (!made_.scratch) return;
    made_.scratch->KeepIfFailed();
    made_.scratch.reset();
  }
  static std::string Made(const std::string& name) { return made_.dir + "/" + name; }
  static std::string Committed(const std::string& name) {
    return std::string(KALEIDROME_COMMITTED_PICTURES) + "/" + name;
  }
  static ::testing::AssertionResult ScriptRan() {
    if (made_.result.status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "make-pictures.sh ended with " << made_.result.status << ": "
                                         << made_.result.err;
  }
  static ScriptRun made_;
};

ScriptRun ScriptOutput::made_;

class PictureScriptTest : public ::testing::Test, public ScriptOutput {
 protected:
  static void SetUpTestSuite() { MakePictures(); }
  static void TearDownTestSuite() { RemoveUnlessFailed(); }
};

class CommittedPictureTest : public ::testing::TestWithParam<PictureKind>, public ScriptOutput {
 protected:
  static void SetUpTestSuite() { MakePictures(); }
  static void TearDownTestSuite() { RemoveUnlessFailed(); }
};

TEST_F(PictureScriptTest, MakesExactlyTheCommittedPictures) {
  ASSERT_TRUE(ScriptRan());
  std::vector<std::string> expected;
  for (const PictureKind& kind : Pictures) expected.push_back(kind.name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(made_.dir), expected);
  EXPECT_EQ(Names(KALEIDROME_COMMITTED_PICTURES), expected);
}

TEST_F(PictureScriptTest, RunningItAgainGivesTheSameBytes) {
  ASSERT_TRUE(ScriptRan());
  const ScriptRun again = RunScript();
  ASSERT_EQ(again.result.status, 0) << again.result.err;
  for (const PictureKind& kind : Pictures) {
    EXPECT_TRUE(ReadWholeFile(Made(kind.name)) == ReadWholeFile(again.dir + "/" + kind.name)) << kind.name;
  }
}

TEST_F(PictureScriptTest, TheRecordingIsShortAndSmall) {
  ASSERT_TRUE(ScriptRan());
  EXPECT_LT(fs::file_size(Committed("kaleidrome.gif")), 1u << 20);
  PlayedGif gif;
  std::string why;
  ASSERT_TRUE(recordtest::PlayGif(Committed("kaleidrome.gif"), gif, why)) << why;
  int totalCs = 0;
  for (const auto& frame : gif.frames) totalCs += frame.delayCs;
  EXPECT_GE(totalCs, 500);   // long enough to show the displays...
  EXPECT_LE(totalCs, 3000);  // ...and short
  EXPECT_TRUE(gif.loops);
}

void ComparePng(const std::string& made, const std::string& committed, const PictureKind& kind) {
  DecodedPng actual, expected;
  ASSERT_TRUE(recordtest::ReadPng(made, actual)) << made;
  ASSERT_TRUE(recordtest::ReadPng(committed, expected)) << committed;
  EXPECT_EQ(expected.width, kind.width);
  EXPECT_EQ(expected.height, kind.height);
  EXPECT_EQ(expected.palette.size(), kind.colors);
  ASSERT_EQ(actual.width, expected.width) << Advice;
  ASSERT_EQ(actual.height, expected.height) << Advice;
  EXPECT_TRUE(actual.palette == expected.palette) << "palettes differ " << Advice;
  EXPECT_EQ(FirstDifference(actual.pixels, expected.pixels, expected.width), "") << Advice;
}

void CompareGif(const std::string& made, const std::string& committed, const PictureKind& kind) {
  PlayedGif actual, expected;
  std::string why;
  ASSERT_TRUE(recordtest::PlayGif(made, actual, why)) << made << ": " << why;
  ASSERT_TRUE(recordtest::PlayGif(committed, expected, why)) << committed << ": " << why;
  EXPECT_EQ(expected.width, kind.width);
  EXPECT_EQ(expected.height, kind.height);
  EXPECT_EQ(expected.globalTable.size(), kind.colors);
  ASSERT_EQ(actual.width, expected.width) << Advice;
  ASSERT_EQ(actual.height, expected.height) << Advice;
  EXPECT_TRUE(actual.globalTable == expected.globalTable) << "global colour tables differ " << Advice;
  ASSERT_EQ(actual.frames.size(), expected.frames.size()) << Advice;
  for (size_t i = 0; i < expected.frames.size(); ++i) {
    const auto& a = actual.frames[i];
    const auto& e = expected.frames[i];
    ASSERT_EQ(a.delayCs, e.delayCs) << "frame " << i << " " << Advice;
    ASSERT_TRUE(a.table == e.table) << "frame " << i << ": colour tables differ " << Advice;
    const std::string difference = FirstDifference(a.shown, e.shown, expected.width);
    ASSERT_EQ(difference, "") << "frame " << i << " " << Advice;
  }
}

TEST_P(CommittedPictureTest, IsMadeAgainPixelForPixel) {
  ASSERT_TRUE(ScriptRan());
  const PictureKind& kind = GetParam();
  const std::string name = kind.name;
  if (name.ends_with(".png")) {
    ComparePng(Made(name), Committed(name), kind);
  } else {
    CompareGif(Made(name), Committed(name), kind);
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, CommittedPictureTest, ::testing::ValuesIn(Pictures),
                         [](const ::testing::TestParamInfo<PictureKind>& info) {
                           std::string name = info.param.name;
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

}  // namespace
}  // namespace picturetest
