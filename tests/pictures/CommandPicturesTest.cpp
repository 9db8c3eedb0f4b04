// --record and --screenshot of the kaleidrome command on the headless display, however
// the run ends from outside: each leaves a GIF and a PNG that decode, no temporary file,
// and a recording whose last frame is the screenshot and whose delays add up to the run.
// SIGUSR1 takes numbered screenshots during the run.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RecordTestSupport.h"
#include "Spawn.h"

namespace picturetest {
namespace {

using testsupport::ReadWholeFile;
using testsupport::Spawn;
using testsupport::SpawnResult;
using testsupport::TimedSignal;

using namespace std::chrono_literals;
using recordtest::DecodedPng;
using recordtest::PlayedGif;

class CommandPicturesTest : public recordtest::ScratchDir {
 protected:
  SpawnResult Run(std::vector<std::string> args, const std::vector<TimedSignal>& signals = {}) {
    // The bare driver search: no driver directory of the program's own.
    args.insert(args.begin(), {KALEIDROME_EXE, "--driver-dir="});
    return Spawn(args, {"PATH=/usr/bin:/bin", "HOME=" + dir, "TERM=dumb"}, dir, signals);
  }
  std::vector<std::string> SortedEntries() const {
    std::vector<std::string> names = Entries();
    std::sort(names.begin(), names.end());
    return names;
  }
  // The recording and the screenshot agree: the GIF's last picture is the screen at
  // the end, centred in the GIF. Returns the GIF's total delay in hundredths.
  int ExpectRecordingEndsWithScreenshot(const std::string& gifName, const std::string& pngName) {
    DecodedPng shot;
    EXPECT_TRUE(recordtest::ReadPng(dir + "/" + pngName, shot)) << pngName;
    PlayedGif gif;
    std::string why;
    EXPECT_TRUE(recordtest::PlayGif(dir + "/" + gifName, gif, why)) << gifName << ": " << why;
    if (gif.frames.empty() || shot.pixels.empty()) {
      ADD_FAILURE() << "no frames or no screenshot";
      return 0;
    }
    EXPECT_TRUE(gif.loops);
    const host::record::IndexedImage picture{shot.width, shot.height, shot.pixels, shot.palette, {}};
    EXPECT_EQ(recordtest::FirstDifference(gif.frames.back().shown, recordtest::Centred(picture, gif.width, gif.height),
                                          gif.width),
              "");
    int totalCs = 0;
    for (const auto& frame : gif.frames) totalCs += frame.delayCs;
    return totalCs;
  }
};

TEST_F(CommandPicturesTest, StopAfterLeavesAWholeRecordingAndScreenshot) {
  const SpawnResult r = Run({"--display=headless", "--seed=8", "--keys=+300 Enter", "--stop-after=3000",
                             "--record=run.gif", "--screenshot=shot.png"});
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_EQ(SortedEntries(), (std::vector<std::string>{"run.gif", "shot.png"}));
  // The virtual clock: the recording plays exactly as long as the run, 3 s.
  EXPECT_EQ(ExpectRecordingEndsWithScreenshot("run.gif", "shot.png"), 300);
  DecodedPng shot;
  ASSERT_TRUE(recordtest::ReadPng(dir + "/shot.png", shot));
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 480);
}

TEST_F(CommandPicturesTest, ASignalLeavesAWholeRecordingAndScreenshot) {
  for (int signal : {SIGTERM, SIGHUP}) {
    const SpawnResult r = Run({"--display=headless", "--clock=real", "--seed=3", "--keys=+50 x", "--record=run.gif",
                               "--screenshot=shot.png"},
                              {{700ms, signal}});
    ASSERT_EQ(r.status, 128 + signal) << r.err;
    EXPECT_EQ(SortedEntries(), (std::vector<std::string>{"run.gif", "shot.png"}));
    // Real time: the recording lasts about as long as the run did.
    const int totalCs = ExpectRecordingEndsWithScreenshot("run.gif", "shot.png");
    EXPECT_GE(totalCs, 50) << "signal " << signal;
    EXPECT_LE(totalCs, 1000) << "signal " << signal;
  }
}

TEST_F(CommandPicturesTest, Sigusr1TakesNumberedScreenshotsDuringTheRun) {
  const SpawnResult r = Run({"--display=headless", "--clock=real", "--seed=3", "--keys=+50 x", "--screenshot=shot.png"},
                            {{400ms, SIGUSR1}, {700ms, SIGUSR1}, {1000ms, SIGTERM}});
  ASSERT_EQ(r.status, 128 + SIGTERM) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  EXPECT_EQ(SortedEntries(), (std::vector<std::string>{"shot-1.png", "shot-2.png", "shot.png"}));
  for (const char* name : {"shot-1.png", "shot-2.png", "shot.png"}) {
    DecodedPng shot;
    ASSERT_TRUE(recordtest::ReadPng(dir + "/" + name, shot)) << name;
    EXPECT_EQ(shot.width, 640) << name;  // the random display, not a text screen
    EXPECT_EQ(shot.height, 480) << name;
  }
}

}  // namespace
}  // namespace picturetest
