// Recordings, played back with giflib's reader: frames after merging, their delays,
// the recording's size and colour tables, the pictures a viewer shows, and failed
// writes that leave no file.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>

#include "RecordTestSupport.h"
#include "host/record/GifRecorder.h"

namespace {

using recordtest::Centred;
using recordtest::FirstDifference;
using recordtest::Mode;
using recordtest::PlayedGif;

const std::vector<dos::Rgb> BlackWhite = {{0, 0, 0}, {255, 255, 255}};
std::vector<dos::Rgb> Ega() { return {dos::StandardColors().begin(), dos::StandardColors().end()}; }

dos::Video Text(const char* line, uint8_t attr = 0x07) {
  dos::Video video;
  for (int i = 0; line[i]; ++i) video.Cell(i + 1, 1) = {static_cast<uint8_t>(line[i]), attr};
  return video;
}

dos::Video Graphics(int width, int height, std::vector<dos::Rgb> palette) {
  dos::Video video;
  video.SetGraphicsMode(Mode(width, height, std::move(palette)));
  return video;
}

void Put(dos::Video& video, int x, int y, uint8_t index) {
  video.Pixels()[static_cast<size_t>(y) * static_cast<size_t>(video.Width()) + static_cast<size_t>(x)] = index;
}

// A run's stage and the recorder that watches it, as the run's host feeds them: every
// screen presented to the stage first.
class StagedScreens {
 public:
  explicit StagedScreens(host::record::GifRecorder& recorder) : recorder_(recorder) { recorder_.AttachStage(stage_); }
  void Show(const dos::Video& video, uint64_t clockMs) {
    // One video object, as a machine has: each screen copied into it as a new version.
    const uint64_t last = shown_.Version();
    shown_ = video;
    while (shown_.Version() <= last) shown_.Changed();
    stage_.Present(shown_);
    recorder_.ShowScreen(shown_, clockMs);
  }

 private:
  host::record::GifRecorder& recorder_;
  host::stage::Stage stage_;
  dos::Video shown_;
};

std::vector<int> Delays(const PlayedGif& gif) {
  std::vector<int> delays;
  for (const auto& frame : gif.frames) delays.push_back(frame.delayCs);
  return delays;
}

class GifRecorderTest : public recordtest::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    path = dir + "/run.gif";
    std::string error;
    ASSERT_TRUE(recorder.Open(path, error)) << error;
  }
  PlayedGif Finish(uint64_t endMs) {
    std::string error;
    EXPECT_TRUE(recorder.Finish(endMs, error)) << error;
    EXPECT_EQ(Entries(), std::vector<std::string>{"run.gif"});
    PlayedGif gif;
    std::string why;
    EXPECT_TRUE(recordtest::PlayGif(path, gif, why)) << why;
    EXPECT_TRUE(gif.loops);
    return gif;
  }
  // The frame's whole shown picture is `expected` centred in the recording.
  static void ExpectShows(const PlayedGif& gif, size_t frame, const dos::Video& expected) {
    ASSERT_LT(frame, gif.frames.size());
    EXPECT_EQ(FirstDifference(gif.frames[frame].shown, Centred(host::record::RenderScreen(expected), gif.width, gif.height),
                              gif.width),
              "")
        << "frame " << frame;
  }
  void Show(const dos::Video& video, uint64_t clockMs) { screens.Show(video, clockMs); }
  std::string path;
  host::record::GifRecorder recorder;
  StagedScreens screens{recorder};
};

TEST_F(GifRecorderTest, BurstsMergeIntoTheirLastPictureAndUnchangedScreensAddNothing) {
  const dos::Video a = Text("a"), b = Text("b"), c = Text("c"), d = Text("d"), e = Text("e");
  Show(a, 0);
  Show(b, 10);    // 10 ms after a: replaces it
  Show(c, 100);
  Show(d, 119);   // 19 ms after c: replaces it
  Show(e, 139);   // 20 ms after c's frame began: a frame of its own
  Show(e, 500);   // nothing changed
  dos::Video moved = Text("e");
  moved.CursorState().hidden = true;
  Show(moved, 700);  // the cursor goes: a change
  moved.CursorState().column = 30;
  Show(moved, 800);  // a hidden cursor moves: no change
  moved.CursorState() = {31, 2, 7, 6, false};
  Show(moved, 900);  // on, but a shape that covers no line shows nothing: no change
  const PlayedGif gif = Finish(1000);
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 400);
  EXPECT_EQ(gif.globalTable, Ega());
  ASSERT_EQ(gif.frames.size(), 4u);
  // b over 0-100 ms, d over 100-139 (ends at 14 cs), e to 700, e without its cursor.
  EXPECT_EQ(Delays(gif), (std::vector<int>{10, 4, 56, 30}));
  ExpectShows(gif, 0, b);
  ExpectShows(gif, 1, d);
  ExpectShows(gif, 2, e);
  ExpectShows(gif, 3, moved);
  EXPECT_EQ((std::vector<int>{gif.frames[3].left, gif.frames[3].top, gif.frames[3].width, gif.frames[3].height}),
            (std::vector<int>{0, 12, 8, 4}));  // the cursor's rows of cell 1,1
  for (const auto& frame : gif.frames) {
    EXPECT_FALSE(frame.localTable);
    EXPECT_EQ(frame.disposal, DISPOSE_DO_NOT);
  }
}

TEST_F(GifRecorderTest, DelaysAreRoundedAtEachFramesEndSoErrorDoesNotAccumulate) {
  // 60 frames 33 or 34 ms apart: rounding each delay alone would lose up to 0.5 cs each.
  std::vector<uint64_t> times;
  for (uint64_t i = 0, t = 40; i < 60; ++i, t += 33 + (i % 3 == 0)) times.push_back(t);
  for (size_t i = 0; i < times.size(); ++i) {
    Show(Text(std::to_string(i).c_str()), times[i]);
  }
  const uint64_t endMs = times.back() + 47;
  const PlayedGif gif = Finish(endMs);
  ASSERT_EQ(gif.frames.size(), times.size());
  int64_t elapsedCs = 0;
  for (size_t i = 0; i < times.size(); ++i) {
    elapsedCs += gif.frames[i].delayCs;
    const int64_t trueEndMs = static_cast<int64_t>((i + 1 < times.size() ? times[i + 1] : endMs) - times[0]);
    EXPECT_LE(std::abs(elapsedCs * 10 - trueEndMs), 5) << "frame " << i;
  }
}

TEST_F(GifRecorderTest, TheFirstGraphicsModeFixesTheSizeAndEarlierTextIsCentredInIt) {
  // Hercules: 720x348 in two colours. The recording is 720 wide (the mode) and 400 high
  // (the text screen).
  const dos::Video before = Text("Kaleidrome", 0x1E), help = Text("Help", 0x4F);
  dos::Video herc = Graphics(720, 348, BlackWhite);
  const std::vector<std::pair<int, int>> ink = {{0, 0}, {719, 0}, {3, 1}, {719, 347}, {0, 347}, {360, 100}};
  for (const auto& [x, y] : ink) Put(herc, x, y, 1);
  const dos::Video after = Text("Bye", 0x0A);
  Show(before, 0);
  Show(help, 300);
  Show(herc, 800);
  Show(after, 1500);
  const PlayedGif gif = Finish(2600);
  EXPECT_EQ(gif.width, 720);
  EXPECT_EQ(gif.height, 400);
  EXPECT_EQ(gif.globalTable, Ega());
  ASSERT_EQ(gif.frames.size(), 4u);
  EXPECT_EQ(Delays(gif), (std::vector<int>{30, 50, 70, 110}));
  ExpectShows(gif, 0, before);
  ExpectShows(gif, 1, help);
  ExpectShows(gif, 2, herc);
  ExpectShows(gif, 3, after);
  // The graphics frame's two colours are its own table; the text frames use the global.
  EXPECT_FALSE(gif.frames[0].localTable);
  EXPECT_TRUE(gif.frames[2].localTable);
  EXPECT_EQ(gif.frames[2].table, BlackWhite);
  EXPECT_FALSE(gif.frames[3].localTable);
  // Centring: the text screen starts 40 pixels in, the Hercules screen 26 down.
  EXPECT_EQ(gif.frames[0].shown[39], 0u);
  EXPECT_EQ(gif.frames[0].shown[40], 0x0000AAu);  // blue background of the first cell
  EXPECT_EQ(gif.frames[2].shown[26 * 720 + 719], 0xFFFFFFu);
  EXPECT_EQ(gif.frames[2].shown[25 * 720 + 719], 0u);
}

TEST_F(GifRecorderTest, ALargerFirstModeSizesTheRecordingAndSmallerModesAreCentred) {
  std::vector<dos::Rgb> vga256;
  for (int i = 0; i < 256; ++i) vga256.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(i / 2), 7});
  vga256[40] = {0, 0, 0};  // the margins' black
  dos::Video big = Graphics(1024, 768, vga256);
  for (int x = 0; x < 1024; ++x) Put(big, x, x % 768, static_cast<uint8_t>(x));
  dos::Video small = Graphics(320, 200, vga256);
  Put(small, 0, 0, 255);
  Put(small, 319, 199, 9);
  Show(Text("start"), 0);
  Show(big, 1000);
  Show(small, 2000);
  const PlayedGif gif = Finish(3000);
  EXPECT_EQ(gif.width, 1024);
  EXPECT_EQ(gif.height, 768);
  ASSERT_EQ(gif.frames.size(), 3u);
  ExpectShows(gif, 0, Text("start"));
  ExpectShows(gif, 1, big);
  ExpectShows(gif, 2, small);
  EXPECT_EQ(gif.frames[1].table, vga256);
}

TEST_F(GifRecorderTest, AChangeIsStoredAsItsRectangleWithUnchangedPixelsTransparent) {
  dos::Video screen = Graphics(640, 480, Ega());
  for (int x = 0; x < 640; x += 3) Put(screen, x, 200, 8);  // a dotted line
  Show(screen, 0);
  Put(screen, 100, 50, 14);
  Put(screen, 110, 57, 12);
  Show(screen, 125);
  const dos::Video twoPixels = screen;
  // A bar: every pixel of its rectangle changes, so it is stored as it is.
  for (int y = 300; y < 310; ++y) {
    for (int x = 20; x < 33; ++x) Put(screen, x, y, 5);
  }
  Show(screen, 250);
  const dos::Video bar = screen;
  // A palette change: the same indices, other colours, wherever index 8 is.
  screen.SetPaletteEntry(8, {0x12, 0x34, 0x56});
  Show(screen, 375);
  const PlayedGif gif = Finish(500);
  ASSERT_EQ(gif.frames.size(), 4u);
  const auto& change = gif.frames[1];
  EXPECT_EQ((std::vector<int>{change.left, change.top, change.width, change.height}),
            (std::vector<int>{100, 50, 11, 8}));
  EXPECT_NE(change.transparent, -1);
  ExpectShows(gif, 1, twoPixels);
  const auto& barFrame = gif.frames[2];
  EXPECT_EQ((std::vector<int>{barFrame.left, barFrame.top, barFrame.width, barFrame.height}),
            (std::vector<int>{20, 300, 13, 10}));
  EXPECT_EQ(barFrame.transparent, -1);
  ExpectShows(gif, 2, bar);
  const auto& repaint = gif.frames[3];
  EXPECT_EQ((std::vector<int>{repaint.left, repaint.top, repaint.width, repaint.height}),
            (std::vector<int>{0, 200, 640, 1}));
  EXPECT_TRUE(repaint.localTable);
  ExpectShows(gif, 3, screen);
}

TEST_F(GifRecorderTest, DelaysPastTheGifsLimitAreCarriedOn) {
  // An hour on one screen: a GIF delay holds at most 655.35 s.
  const dos::Video waiting = Text("waiting");
  Show(waiting, 0);
  const PlayedGif gif = Finish(3'600'000);
  const std::vector<int> delays = Delays(gif);
  EXPECT_EQ(std::accumulate(delays.begin(), delays.end(), 0), 360'000);
  EXPECT_GE(gif.frames.size(), 6u);
  for (size_t i = 0; i < gif.frames.size(); ++i) ExpectShows(gif, i, waiting);
}

TEST_F(GifRecorderTest, ARunThatShowedNothingIsOneBlankScreen) {
  const PlayedGif gif = Finish(0);
  ASSERT_EQ(gif.frames.size(), 1u);
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 400);
  ExpectShows(gif, 0, dos::Video());
}

TEST_F(GifRecorderTest, TheFileAppearsOnlyWhenFinished) {
  Show(Text("x"), 0);
  Show(Graphics(640, 480, Ega()), 100);
  Show(Text("y"), 200);
  EXPECT_FALSE(std::filesystem::exists(path));
  const PlayedGif gif = Finish(300);
  EXPECT_EQ(gif.frames.size(), 3u);
  std::string error;
  EXPECT_FALSE(recorder.Finish(400, error));  // only once
}

TEST(CentreOnBlack, MarginsUseThePalettesBlackOrGainIt) {
  // A 3x2 picture in a 6x4 canvas: one column of margin left, two right, one row above
  // and below. Index 9 is past the short palettes and shows black there.
  const std::vector<uint8_t> picture = {0, 1, 9, 1, 1, 0};
  std::vector<dos::Rgb> full;
  for (int i = 0; i < 256; ++i) full.push_back({static_cast<uint8_t>(255 - i), 9, 9});
  struct Case {
    const char* what;
    std::vector<dos::Rgb> palette;
    uint8_t black;
    size_t paletteSize;
    uint8_t nine;  // what index 9 becomes
  } cases[] = {
      {"black in the palette", {{5, 5, 5}, {1, 2, 3}, {0, 0, 0}}, 2, 3, 2},
      {"black added", {{5, 5, 5}, {1, 2, 3}}, 2, 3, 2},
      {"full palette: its darkest colour", full, 255, 256, 9},
  };
  for (const Case& c : cases) {
    host::record::IndexedImage image{3, 2, picture, c.palette, {}};
    const host::record::IndexedImage canvas = host::record::CentreOnBlack(image, 6, 4);
    const uint8_t k = c.black;
    const std::vector<uint8_t> expected = {
        k, k, k, k, k, k,
        k, 0, 1, c.nine, k, k,
        k, 1, 1, 0, k, k,
        k, k, k, k, k, k,
    };
    EXPECT_EQ(canvas.width, 6);
    EXPECT_EQ(canvas.height, 4);
    EXPECT_EQ(FirstDifference(canvas.pixels, expected, 6), "") << c.what;
    ASSERT_EQ(canvas.palette.size(), c.paletteSize) << c.what;
    if (c.paletteSize < 256) {
      EXPECT_EQ(canvas.palette[k], (dos::Rgb{0, 0, 0})) << c.what;
    }
  }
  // A picture larger than the canvas keeps its middle.
  host::record::IndexedImage wide{5, 1, {1, 2, 3, 4, 5}, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}}, {}};
  EXPECT_EQ(host::record::CentreOnBlack(wide, 3, 1).pixels, (std::vector<uint8_t>{2, 3, 4}));
}

class GifRecorderErrors : public recordtest::ScratchDir {
 protected:
  static void Record(host::record::GifRecorder& recorder) {
    dos::Video screen = Graphics(640, 480, Ega());
    StagedScreens screens(recorder);
    for (int i = 0; i < 40; ++i) {
      for (int x = 0; x < 640; ++x) Put(screen, x, (x * 7 + i * 13) % 480, static_cast<uint8_t>(i + x));
      screens.Show(screen, static_cast<uint64_t>(i) * 100);
    }
  }
};

TEST_F(GifRecorderErrors, OpenReportsADirectoryThatCannotTakeTheFile) {
  host::record::GifRecorder recorder;
  std::string error;
  EXPECT_FALSE(recorder.Open(dir + "/missing/run.gif", error));
  EXPECT_EQ(error, "cannot write '" + dir + "/missing/run.gif': No such file or directory");
  std::filesystem::create_directory(dir + "/locked");
  std::filesystem::permissions(dir, std::filesystem::perms::all);
  std::filesystem::permissions(dir + "/locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                    std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  const std::string locked = dir + "/locked/run.gif";
  EXPECT_TRUE(recordtest::AsUnprivileged([&] {
    host::record::GifRecorder unprivileged;
    std::string lockedError;
    return !unprivileged.Open(locked, lockedError) && lockedError == "cannot write '" + locked + "': Permission denied";
  }));
  EXPECT_EQ(Entries(), std::vector<std::string>{"locked"});
  EXPECT_TRUE(Entries("locked").empty());
}

TEST_F(GifRecorderErrors, AWriteThatFailsOnTheWayLeavesNoFile) {
  {
    host::record::GifRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open("/dev/full", error)) << error;
    Record(recorder);
    EXPECT_FALSE(recorder.Finish(4000, error));
    EXPECT_EQ(error, "cannot write '/dev/full': No space left on device");
  }
  {
    host::record::GifRecorder recorder;
    std::string error;
    recordtest::FileSizeLimit limit(20000);
    ASSERT_TRUE(recorder.Open(dir + "/run.gif", error)) << error;
    Record(recorder);
    EXPECT_FALSE(recorder.Finish(4000, error));
    EXPECT_EQ(error, "cannot write '" + dir + "/run.gif': File too large");
  }
  EXPECT_TRUE(Entries().empty());
}

TEST_F(GifRecorderErrors, ARecorderDroppedUnfinishedLeavesNoFile) {
  {
    host::record::GifRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(dir + "/run.gif", error)) << error;
    Record(recorder);
    EXPECT_EQ(Entries().size(), 1u);  // the temporary file
  }
  EXPECT_TRUE(Entries().empty());
}

}  // namespace
