// The page's screenshot as RGBA: palette colours in graphics modes, the monitor's
// phosphor for two-colour ones, the 8x16 text screen in text mode, the cursor's phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "host/web/Frame.h"
#include "platform/dos/TextScreen.h"

namespace {

using dos::Rgb;
using host::web::RgbaFrame;

// Compares a frame with a picture written as rows of letters, each letter a colour.
// Reports the first differing pixel.
::testing::AssertionResult FrameIs(const RgbaFrame& frame, const std::vector<std::string>& rows,
                                   const std::map<char, Rgb>& colors) {
  const int height = static_cast<int>(rows.size());
  const int width = height > 0 ? static_cast<int>(rows[0].size()) : 0;
  if (frame.width != width || frame.height != height) {
    return ::testing::AssertionFailure() << "frame is " << frame.width << "x" << frame.height << ", expected "
                                         << width << "x" << height;
  }
  if (frame.rgba.size() != static_cast<size_t>(width * height * 4)) {
    return ::testing::AssertionFailure() << "frame holds " << frame.rgba.size() << " bytes";
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb want = colors.at(rows[static_cast<size_t>(y)][static_cast<size_t>(x)]);
      const uint8_t* got = &frame.rgba[static_cast<size_t>((y * width + x) * 4)];
      if (got[0] != want.r || got[1] != want.g || got[2] != want.b || got[3] != 255) {
        return ::testing::AssertionFailure()
               << "first difference at (" << x << ", " << y << "): got " << int(got[0]) << "," << int(got[1])
               << "," << int(got[2]) << "," << int(got[3]) << ", expected " << int(want.r) << ","
               << int(want.g) << "," << int(want.b) << ",255";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(FrameTest, GraphicsModesShowTheFramebufferInThePalettesColours) {
  dos::Video video;
  const Rgb red{200, 10, 20}, teal{0, 128, 128}, white{255, 255, 254};
  video.SetGraphicsMode({9, 2, 5, 3, 3, 0x12, {red, teal, white}});
  const uint8_t pixels[] = {0, 1, 2, 2, 1,
                            1, 7, 0, 0, 0,  // 7: past the palette's end
                            2, 2, 2, 1, 0};
  std::copy(std::begin(pixels), std::end(pixels), video.Pixels());
  RgbaFrame frame;
  host::web::DrawCapture(video, {}, true, frame);
  EXPECT_TRUE(FrameIs(frame, {"RTWWT", "T.RRR", "WWWTR"},
                      {{'R', red}, {'T', teal}, {'W', white}, {'.', Rgb{0, 0, 0}}}));
}

// A two-colour mode is taken in the monitor's phosphor, a colour mode as it is.
TEST(FrameTest, TheMonitorColoursTwoColourModesOnly) {
  dos::Video mono;
  mono.SetGraphicsMode({7, 0, 3, 1, 2, 0x07, {Rgb{0, 0, 0}, Rgb{255, 255, 255}}});
  const uint8_t pixels[] = {0, 1, 1};
  std::copy(std::begin(pixels), std::end(pixels), mono.Pixels());
  RgbaFrame frame;
  host::web::DrawCapture(mono, {.monitor = host::MonitorChoice::Amber}, true, frame);
  EXPECT_TRUE(FrameIs(frame, {"KAA"}, {{'K', Rgb{0, 0, 0}}, {'A', Rgb{0xFF, 0xB0, 0x00}}}));
  dos::Video colour;
  const Rgb red{200, 10, 20}, teal{0, 128, 128}, white{255, 255, 254};
  colour.SetGraphicsMode({9, 2, 3, 1, 3, 0x12, {red, teal, white}});
  std::copy(std::begin(pixels), std::end(pixels), colour.Pixels());
  host::web::DrawCapture(colour, {.monitor = host::MonitorChoice::Amber}, true, frame);
  EXPECT_TRUE(FrameIs(frame, {"RTT"}, {{'R', red}, {'T', teal}}));
}

// A window of the 640x400 text picture: columns [x, x + width), rows [y, y + height).
RgbaFrame Window(const RgbaFrame& frame, int x, int y, int width, int height) {
  RgbaFrame window{width, height, {}};
  for (int row = y; row < y + height; ++row) {
    const auto begin = frame.rgba.begin() + (row * frame.width + x) * 4;
    window.rgba.insert(window.rgba.end(), begin, begin + width * 4);
  }
  return window;
}

class TextFrameTest : public ::testing::Test {
 protected:
  TextFrameTest() {
    video.SetTextMode();
    video.CursorState().hidden = true;
    video.Cell(3, 2) = {219, 0x1E};  // full block, yellow on blue
    video.Cell(4, 2) = {221, 0x4A};  // left half block, light green on red
    video.Cell(5, 2) = {' ', 0x70};  // blank, black on light grey
  }
  dos::Video video;
  const std::map<char, Rgb> colors = {{'.', Rgb{0, 0, 0}},        {'Y', Rgb{255, 255, 85}},
                                      {'B', Rgb{0, 0, 170}},      {'G', Rgb{85, 255, 85}},
                                      {'R', Rgb{170, 0, 0}},      {'L', Rgb{170, 170, 170}}};
};

TEST_F(TextFrameTest, TextCellsAreDrawnEightBySixteenInTheTextColours) {
  RgbaFrame frame;
  host::web::DrawCapture(video, {}, true, frame);
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 400);
  // Columns 2 to 5 of row 2 and the cells around them: x 8..47, y 14..33.
  std::vector<std::string> expected;
  const std::string blank(8, '.');
  for (int y = 14; y < 34; ++y) {
    if (y < 16 || y >= 32) {
      expected.push_back(std::string(40, '.'));
    } else {
      expected.push_back(blank + std::string(8, 'Y') + "GGGGRRRR" + std::string(8, 'L') + blank);
    }
  }
  EXPECT_TRUE(FrameIs(Window(frame, 8, 14, 40, 20), expected, colors));
  // Everything else is blank cells in attribute 07: black.
  size_t lit = 0;
  for (size_t i = 0; i < frame.rgba.size(); i += 4) lit += (frame.rgba[i] | frame.rgba[i + 1] | frame.rgba[i + 2]) != 0;
  EXPECT_EQ(lit, 3u * 8 * 16);  // the three cells, every pixel of them coloured
}

TEST_F(TextFrameTest, TheCursorIsTakenInEitherBlinkPhase) {
  video.Cell(7, 3) = {' ', 0x0C};  // light red foreground under the cursor
  video.CursorState() = {7, 3, 6, 7, false};
  EXPECT_TRUE(dos::CursorBlinks(video));
  RgbaFrame on, off;
  host::web::DrawCapture(video, {}, true, on);
  host::web::DrawCapture(video, {}, false, off);
  // The cell at column 7, row 3 and a row of the cell under it: lines 6-7 of the BIOS's
  // 8-line cell are rows 12-15 of the picture's 16.
  const Rgb lightRed{255, 85, 85};
  std::vector<std::string> cursorOn(12, std::string(8, '.'));
  cursorOn.insert(cursorOn.end(), 4, std::string(8, 'C'));
  cursorOn.push_back(std::string(8, '.'));
  EXPECT_TRUE(FrameIs(Window(on, 48, 32, 8, 17), cursorOn, {{'.', Rgb{}}, {'C', lightRed}}));
  EXPECT_TRUE(FrameIs(Window(off, 48, 32, 8, 17), std::vector<std::string>(17, std::string(8, '.')), {{'.', Rgb{}}}));

  video.CursorState().hidden = true;
  EXPECT_FALSE(dos::CursorBlinks(video));
  RgbaFrame hidden;
  host::web::DrawCapture(video, {}, true, hidden);
  EXPECT_EQ(hidden.rgba, off.rgba);
}

}  // namespace
