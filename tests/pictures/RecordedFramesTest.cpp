// A recording decoded again, frame by frame, against the PC's own frames. The demo runs
// in-process on a headless PC (virtual clock, seed, key script) with two watchers of the screen:
// the GifRecorder and a FrameKeeper that keeps every picture the PC showed and its
// time. The keeper's pictures, put through the recording rules (unchanged pictures add
// nothing, a picture less than 20 ms after its frame's start replaces it, each frame's
// end rounded to hundredths on its own, one size for the whole GIF with every picture
// centred on black), must be what giflib's reader finds in the file: the size, each
// frame's colour table, the indices it stores, the picture a viewer shows after it,
// and its delay.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "RawGif.h"
#include "RecordTestSupport.h"
#include "app/Main.h"
#include "app/ProgramState.h"
#include "platform/bgi/Library.h"
#include "platform/dos/Machine.h"
#include "host/KeyScript.h"
#include "host/PcRun.h"
#include "host/headless/HeadlessPc.h"
#include "host/record/GifRecorder.h"
#include "host/record/Picture.h"

namespace picturetest {
namespace {

using recordtest::PlayedGif;

// Keeps each picture the PC shows, with the clock at which it showed it.
class FrameKeeper : public host::ScreenWatcher {
 public:
  struct Kept {
    host::record::IndexedImage picture;
    bool graphics = false;
    uint64_t clockMs = 0;
  };
  void ShowScreen(const dos::Video& video, uint64_t clockMs) override {
    kept.push_back({host::record::RenderScreen(video), video.Graphics(), clockMs});
  }
  std::vector<Kept> kept;
};

struct RecordingCase {
  const char* name;
  bgi::AdapterKind adapter;
  uint32_t seed;
  const char* keys;
  std::optional<uint64_t> stopAfterMs;
  dos::EndReason endsBy;
  bool coversMergeEdge;  // the PC shows pictures 19 ms and 20 ms after others
};

const RecordingCase Cases[] = {
    // Help, random display, polygon display, random display, polygon display, help
    // again, back, exit summary: text and 640x480 graphics in one 640x480 recording.
    // The x comes 19 ms after a polygon appeared, so the random display's first figure
    // replaces that frame; the h comes 20 ms after one, so the help screen is a frame
    // of its own.
    {"Vga", bgi::AdapterKind::Svga, 5, "+300 Enter +2500 P +2019 x +1000 P +2020 h +400 Enter +600 Esc", {},
     dos::EndReason::Exit, true},
    // Monochrome text and 720x348 graphics: a 720x400 recording, both centred in it.
    {"Hercules", bgi::AdapterKind::Herc, 9, "+300 Enter +1500 Esc", {}, dos::EndReason::Exit, false},
    // 640x200 in two colours, ended from outside in graphics mode.
    {"CgaStopped", bgi::AdapterKind::Cga, 2, "+200 x", 2000, dos::EndReason::StopAfter, false},
};

void PrintTo(const RecordingCase& c, std::ostream* out) { *out << c.name; }

struct DemoRecording {
  std::vector<FrameKeeper::Kept> kept;
  uint64_t endMs = 0;
  dos::EndReason reason = dos::EndReason::Exit;
};

DemoRecording RecordDemo(const RecordingCase& c, const std::string& gifPath) {
  ProgramState = ProgramStateRecord{};
  const host::KeyScriptResult script = host::ParseKeyScript(c.keys);
  EXPECT_TRUE(script.ok) << script.badToken;
  host::Options options;
  options.adapter = std::string(bgi::AdapterName(c.adapter));
  options.seed = c.seed;
  options.stopAfterMs = c.stopAfterMs;
  options.keys = script.keys;
  host::PcSetup setup;
  std::string error;
  EXPECT_TRUE(host::SetupFor(options, true, setup, error)) << error;

  host::HeadlessPc pc(setup);
  dos::Machine& machine = pc.Machine();
  host::record::GifRecorder recorder;
  FrameKeeper keeper;
  EXPECT_TRUE(recorder.Open(gifPath, error)) << error;
  pc.Run().Host().AddWatcher(&recorder);
  pc.Run().Host().AddWatcher(&keeper);
  DemoRecording recording;
  std::string internalError;
  const host::RunOutcome outcome = pc.Run().Run(
      [] {
        Main();
        ADD_FAILURE() << "Main returned";
      },
      internalError);
  EXPECT_EQ(internalError, "");
  recording.reason = outcome.reason;
  recording.endMs = machine.ClockMs();
  EXPECT_TRUE(recorder.Finish(recording.endMs, error)) << error;
  recording.kept = std::move(keeper.kept);
  return recording;
}

bool HasGap(const std::vector<FrameKeeper::Kept>& kept, uint64_t gapMs) {
  for (size_t i = 1; i < kept.size(); ++i) {
    if (kept[i].clockMs - kept[i - 1].clockMs == gapMs) return true;
  }
  return false;
}

bool SamePicture(const host::record::IndexedImage& a, const host::record::IndexedImage& b) {
  return a.width == b.width && a.height == b.height && a.palette == b.palette && a.pixels == b.pixels;
}

struct ExpectedFrame {
  host::record::IndexedImage picture;
  bool graphics = false;
  uint64_t startMs = 0;
  int delayCs = 0;
};

// The frames that the recording rules make of the pictures the PC showed.
std::vector<ExpectedFrame> FramesOf(const std::vector<FrameKeeper::Kept>& kept, uint64_t endMs) {
  std::vector<ExpectedFrame> frames;
  for (const FrameKeeper::Kept& shown : kept) {
    if (!frames.empty()) {
      ExpectedFrame& last = frames.back();
      if (SamePicture(last.picture, shown.picture)) continue;
      if (shown.clockMs < last.startMs + 20) {
        last.picture = shown.picture;
        last.graphics = shown.graphics;
        continue;
      }
    }
    frames.push_back({shown.picture, shown.graphics, shown.clockMs, 0});
  }
  const uint64_t firstMs = frames.empty() ? 0 : frames.front().startMs;
  uint64_t shownCs = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    const uint64_t frameEndMs = i + 1 < frames.size() ? frames[i + 1].startMs : endMs;
    const uint64_t endCs = (frameEndMs - firstMs + 5) / 10;
    frames[i].delayCs = static_cast<int>(endCs - shownCs);
    shownCs = endCs;
  }
  return frames;
}

// `picture` centred on its palette's black in a width x height canvas.
host::record::IndexedImage OnCanvas(const host::record::IndexedImage& picture, int width, int height) {
  host::record::IndexedImage canvas;
  canvas.width = width;
  canvas.height = height;
  canvas.palette = picture.palette;
  const auto black = std::find(picture.palette.begin(), picture.palette.end(), dos::Rgb{});
  EXPECT_NE(black, picture.palette.end()) << "a palette without black";
  canvas.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height),
                       static_cast<uint8_t>(black - picture.palette.begin()));
  const int offsetX = (width - picture.width) / 2, offsetY = (height - picture.height) / 2;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      canvas.pixels[static_cast<size_t>(y + offsetY) * static_cast<size_t>(width) + static_cast<size_t>(x + offsetX)] =
          picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)];
    }
  }
  return canvas;
}

std::vector<uint32_t> Colors(const host::record::IndexedImage& image) {
  std::vector<uint32_t> colors(image.pixels.size());
  for (size_t i = 0; i < colors.size(); ++i) colors[i] = recordtest::Packed(image.palette[image.pixels[i]]);
  return colors;
}

// A GIF colour table: the palette padded with black to a power of two, at least 2.
std::vector<dos::Rgb> ColorTable(std::vector<dos::Rgb> palette) {
  size_t size = 2;
  while (size < palette.size()) size *= 2;
  palette.resize(size);
  return palette;
}

class RecordedFramesTest : public recordtest::ScratchDir, public ::testing::WithParamInterface<RecordingCase> {
 protected:
  // The demo looks for BGI256.BGI in the current directory and along PATH: neither
  // holds one here.
  void SetUp() override {
    recordtest::ScratchDir::SetUp();
    savedDirectory_ = std::filesystem::current_path();
    if (const char* path = ::getenv("PATH")) savedPath_ = path;
    std::filesystem::current_path(dir);
    ::setenv("PATH", "", 1);
  }
  void TearDown() override {
    std::filesystem::current_path(savedDirectory_);
    ::setenv("PATH", savedPath_.c_str(), 1);
    recordtest::ScratchDir::TearDown();
  }

 private:
  std::filesystem::path savedDirectory_;
  std::string savedPath_;
};

TEST_P(RecordedFramesTest, TheGifHoldsThePcsFrames) {
  const RecordingCase& c = GetParam();
  const std::string path = dir + "/run.gif";
  const DemoRecording recording = RecordDemo(c, path);
  ASSERT_EQ(recording.reason, c.endsBy);
  const std::vector<ExpectedFrame> expected = FramesOf(recording.kept, recording.endMs);
  ASSERT_GT(expected.size(), 5u) << "too short a run to say much";
  if (c.coversMergeEdge) {
    EXPECT_TRUE(HasGap(recording.kept, 19) && HasGap(recording.kept, 20)) << "the key script no longer meets the edge";
  }

  int width = 640, height = 400;
  const auto firstGraphics =
      std::find_if(expected.begin(), expected.end(), [](const ExpectedFrame& frame) { return frame.graphics; });
  ASSERT_NE(firstGraphics, expected.end());
  width = std::max(width, firstGraphics->picture.width);
  height = std::max(height, firstGraphics->picture.height);

  PlayedGif gif;
  std::string why;
  ASSERT_TRUE(recordtest::PlayGif(path, gif, why)) << why;
  std::vector<std::vector<uint8_t>> indices;
  ASSERT_TRUE(ReadGifIndices(path, indices, why)) << why;
  ASSERT_EQ(gif.width, width);
  ASSERT_EQ(gif.height, height);
  EXPECT_EQ(gif.globalTable, ColorTable(expected.front().picture.palette));
  ASSERT_EQ(gif.frames.size(), expected.size());

  for (size_t i = 0; i < expected.size(); ++i) {
    const recordtest::GifFrame& frame = gif.frames[i];
    const host::record::IndexedImage canvas = OnCanvas(expected[i].picture, width, height);
    SCOPED_TRACE("frame " + std::to_string(i) + " at " + std::to_string(expected[i].startMs) + " ms");
    ASSERT_EQ(frame.delayCs, expected[i].delayCs);
    ASSERT_EQ(frame.table, ColorTable(canvas.palette));
    // Every index the frame stores (all but its transparent one) is the picture's own.
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const uint8_t stored = indices[i][static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)];
        if (stored == frame.transparent) continue;
        const int atX = frame.left + x, atY = frame.top + y;
        const uint8_t wanted = canvas.pixels[static_cast<size_t>(atY) * static_cast<size_t>(width) + static_cast<size_t>(atX)];
        ASSERT_EQ(stored, wanted) << "first differing index at x " << atX << ", y " << atY;
      }
    }
    ASSERT_EQ(recordtest::FirstDifference(frame.shown, Colors(canvas), width), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, RecordedFramesTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<RecordingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace picturetest
