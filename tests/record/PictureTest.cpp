// The screen as a picture: text cells drawn with the font in their attribute colours,
// the cursor's shape, and graphics modes one pixel per pixel with their palette.
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "platform/fonts/Fonts.h"
#include "host/record/Picture.h"
#include "platform/dos/TextScreen.h"

namespace {

using recordtest::FirstDifference;

constexpr int Width = 640;

// The cell's 8x16 pixels from the picture.
std::vector<uint8_t> CellPixels(const host::record::IndexedImage& image, int column, int row) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      pixels.push_back(image.pixels[static_cast<size_t>(((row - 1) * 16 + y) * Width + (column - 1) * 8 + x)]);
    }
  }
  return pixels;
}

// What the cell should show: the glyph in `foreground` on `background`, with rows
// [cursorTop, cursorBottom] filled in `foreground`.
std::vector<uint8_t> ExpectedCell(uint8_t ch, uint8_t foreground, uint8_t background, int cursorTop = 99,
                                  int cursorBottom = -1) {
  std::vector<uint8_t> pixels;
  const auto glyph = fonts::Glyph8x16(ch);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool ink = (glyph[static_cast<size_t>(y)] & (0x80 >> x)) || (y >= cursorTop && y <= cursorBottom);
      pixels.push_back(ink ? foreground : background);
    }
  }
  return pixels;
}

TEST(TextPicture, CellsShowTheirGlyphInTheirAttributeColours) {
  dos::Video video;
  video.CursorState().hidden = true;
  video.Cell(1, 1) = {'A', 0x1E};    // yellow on blue
  video.Cell(80, 1) = {'g', 0x4F};   // white on red, last column
  video.Cell(2, 7) = {0xDB, 0x09};   // light blue block on black
  video.Cell(80, 25) = {'@', 0xC5};  // blink bit: magenta on red, shown steady
  video.Cell(41, 13) = {0x03, 0xF4}; // heart, blink: red on light grey
  const host::record::IndexedImage image = host::record::RenderScreen(video);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  ASSERT_EQ(image.pixels.size(), 640u * 400u);
  EXPECT_EQ(image.palette, std::vector<dos::Rgb>(dos::StandardColors().begin(), dos::StandardColors().end()));

  struct Case {
    int column, row;
    uint8_t ch, foreground, background;
  } cases[] = {
      {1, 1, 'A', 14, 1}, {80, 1, 'g', 15, 4}, {2, 7, 0xDB, 9, 0}, {80, 25, '@', 5, 4},
      {41, 13, 0x03, 4, 7}, {2, 1, ' ', 7, 0},  // an untouched cell: blank in 07
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstDifference(CellPixels(image, c.column, c.row), ExpectedCell(c.ch, c.foreground, c.background), 8), "")
        << "cell " << c.column << "," << c.row;
  }
}

TEST(TextPicture, MonochromeCellsShowInTheMonochromeDisplaysLooks) {
  dos::Video video(true);
  video.CursorState().hidden = true;
  struct Case {
    const char* what;
    uint8_t attr;
    uint8_t foreground, background;
    bool underline;
  } cases[] = {
      {"normal", 0x07, 7, 0, false},   {"bright", 0x0F, 15, 0, false},   {"underlined", 0x01, 7, 0, true},
      {"bright underlined", 0x09, 15, 0, true}, {"reverse", 0x70, 0, 7, false}, {"invisible", 0x00, 0, 0, false},
      {"a colour byte", 0x2B, 15, 0, false},    {"blink bit", 0x87, 7, 0, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) video.Cell(static_cast<int>(i) + 1, 3) = {'M', cases[i].attr};
  const host::record::IndexedImage image = host::record::RenderScreen(video);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // The underline is the cell's last row, as the monochrome cell's last scan line.
    const int underlineRow = c.underline ? 15 : 99;
    EXPECT_EQ(FirstDifference(CellPixels(image, static_cast<int>(i) + 1, 3),
                              ExpectedCell('M', c.foreground, c.background, underlineRow, underlineRow), 8),
              "")
        << c.what;
  }
}

TEST(TextPicture, CursorRowsFollowTheShapeScaledToTheCell) {
  struct Case {
    const char* what;
    bool mono;
    uint8_t firstLine, lastLine;
    bool hidden, blinkOn;
    int top, bottom;  // pixel rows of the cell; top > bottom: no cursor
  } cases[] = {
      {"colour normal", false, 6, 7, false, true, 12, 15},
      {"colour block", false, 0, 7, false, true, 0, 15},
      {"colour one line", false, 3, 3, false, true, 6, 7},
      {"colour past the cell", false, 6, 31, false, true, 12, 15},
      {"mono normal", true, 12, 13, false, true, 14, 15},
      {"mono block", true, 0, 13, false, true, 0, 15},
      {"mono top line", true, 0, 0, false, true, 0, 0},
      {"hidden", false, 6, 7, true, true, 99, -1},
      {"blink phase off", false, 6, 7, false, false, 99, -1},
      {"first after last", false, 7, 6, false, true, 99, -1},
      {"starts past the cell", true, 14, 15, false, true, 99, -1},
  };
  for (const Case& c : cases) {
    for (const auto& [column, row] : {std::pair{1, 1}, std::pair{37, 11}, std::pair{80, 25}}) {
      dos::Video video(c.mono);
      // Light cyan on green in colour; bright on the monochrome display, which has no
      // colours.
      video.Cell(column, row) = {'x', static_cast<uint8_t>(c.mono ? 0x0F : 0x2B)};
      video.CursorState() = {column, row, c.firstLine, c.lastLine, c.hidden};
      const host::record::IndexedImage image = host::record::RenderScreen(video, c.blinkOn);
      const uint8_t foreground = c.mono ? 15 : 11;
      const uint8_t background = c.mono ? 0 : 2;
      EXPECT_EQ(FirstDifference(CellPixels(image, column, row),
                                ExpectedCell('x', foreground, background, c.top, c.bottom), 8), "")
          << c.what << " at " << column << "," << row;
      // The neighbouring cell is untouched by the cursor.
      const int other = column == 80 ? 79 : column + 1;
      EXPECT_EQ(FirstDifference(CellPixels(image, other, row), ExpectedCell(' ', 7, 0), 8), "") << c.what;
    }
  }
}

TEST(TextPicture, DrawTextPictureFillsTheCallersBuffer) {
  dos::Video video;
  video.Cell(3, 2) = {'K', 0x0C};
  std::vector<uint8_t> buffer(640 * 400, 0xEE);
  dos::DrawTextPicture(video, buffer.data());
  EXPECT_EQ(buffer, host::record::RenderScreen(video).pixels);
}

TEST(GraphicsPicture, TheFramebufferPixelForPixelWithTheModesPalette) {
  // A 7x5 mode with three colours; the picture asymmetric so that a flip would show.
  dos::Video video;
  video.SetGraphicsMode(recordtest::Mode(7, 5, {{0, 0, 0}, {0x10, 0x20, 0x30}, {0xFF, 0x80, 0x01}}));
  const std::vector<uint8_t> picture = {
      1, 0, 0, 0, 0, 0, 2,
      1, 1, 0, 0, 0, 0, 0,
      1, 2, 1, 0, 0, 0, 0,
      1, 0, 0, 1, 0, 0, 0,
      2, 2, 2, 2, 2, 0, 1,
  };
  std::copy(picture.begin(), picture.end(), video.Pixels());
  video.SetPaletteEntry(0, {0x01, 0x02, 0x03});
  video.Cell(1, 1) = {'Z', 0x0F};  // the text cells do not show in graphics
  const host::record::IndexedImage image = host::record::RenderScreen(video);
  EXPECT_EQ(image.width, 7);
  EXPECT_EQ(image.height, 5);
  EXPECT_EQ(FirstDifference(image.pixels, picture, 7), "");
  EXPECT_EQ(image.palette, (std::vector<dos::Rgb>{{0x01, 0x02, 0x03}, {0x10, 0x20, 0x30}, {0xFF, 0x80, 0x01}}));
}

}  // namespace
