// The text screen's look, which every display and picture shares: attribute bytes on a
// colour and a monochrome display, when and where the cursor shows, its blink.
#include <gtest/gtest.h>

#include "platform/dos/TextScreen.h"

namespace {

TEST(TextScreenLook, AttributeBytesOnBothDisplays) {
  struct Case {
    uint8_t attr;
    bool mono;
    dos::CellLook look;
  } cases[] = {
      // Colour: the nibbles, bit 7 blinks instead of brightening the background.
      {0x07, false, {7, 0, false, false}},
      {0x1E, false, {14, 1, false, false}},
      {0x01, false, {1, 0, false, false}},
      {0x70, false, {0, 7, false, false}},
      {0xC5, false, {5, 4, false, true}},
      {0xFF, false, {15, 7, false, true}},
      // Monochrome: normal, bright, underlined, reverse, invisible; any other byte is
      // normal or bright by bit 3.
      {0x07, true, {7, 0, false, false}},
      {0x0F, true, {15, 0, false, false}},
      {0x01, true, {7, 0, true, false}},
      {0x09, true, {15, 0, true, false}},
      {0x70, true, {0, 7, false, false}},
      {0x78, true, {0, 7, false, false}},
      {0x00, true, {0, 0, false, false}},
      {0x88, true, {0, 0, false, true}},
      {0x1E, true, {15, 0, false, false}},
      {0x2B, true, {15, 0, false, false}},
      {0x87, true, {7, 0, false, true}},
  };
  for (const Case& c : cases) {
    const dos::CellLook look = dos::LookOfAttribute(c.attr, c.mono);
    EXPECT_EQ(look, c.look) << std::hex << int(c.attr) << (c.mono ? " mono" : " colour") << ": fg "
                            << std::dec << int(look.foreground) << " bg " << int(look.background) << " underline "
                            << look.underline << " blink " << look.blink;
  }
}

// Whether the cursor shows is one rule for the window, the web page, the terminal and
// the pictures: its off bit clear, on the screen, and covering a scan line of the cell.
TEST(TextScreenLook, CursorShowsWhenItsShapeCoversALineOfTheCell) {
  struct Case {
    const char* what;
    bool mono;
    dos::Cursor cursor;
    bool visible;
    int cellLines, firstLine, lastLine;
  } cases[] = {
      {"colour normal", false, {1, 1, 6, 7, false}, true, 8, 6, 7},
      {"colour block", false, {80, 25, 0, 7, false}, true, 8, 0, 7},
      {"mono normal", true, {40, 12, 12, 13, false}, true, 14, 12, 13},
      {"mono block", true, {40, 12, 0, 13, false}, true, 14, 0, 13},
      {"off bit", false, {1, 1, 6, 7, true}, false, 8, 6, 7},
      {"off bit, as HideCursor sets it", false, {1, 1, 0, 0, true}, false, 8, 0, 0},
      {"first after last", false, {1, 1, 7, 6, false}, false, 8, 7, 6},
      {"last past the cell is clipped", false, {1, 1, 6, 31, false}, true, 8, 6, 7},
      {"first past the colour cell", false, {1, 1, 10, 12, false}, false, 8, 10, 7},
      {"mono lines in a colour cell", false, {1, 1, 12, 13, false}, false, 8, 12, 7},
      {"first past the mono cell", true, {1, 1, 14, 15, false}, false, 14, 14, 13},
      {"column off the screen", false, {81, 1, 6, 7, false}, false, 8, 6, 7},
      {"row off the screen", false, {1, 0, 6, 7, false}, false, 8, 6, 7},
  };
  for (const Case& c : cases) {
    dos::Video video(c.mono);
    video.CursorState() = c.cursor;
    const dos::CursorLook look = dos::CursorLookOf(video);
    EXPECT_EQ(look.visible, c.visible) << c.what;
    EXPECT_EQ(look.cellLines, c.cellLines) << c.what;
    EXPECT_EQ(look.firstLine, c.firstLine) << c.what;
    EXPECT_EQ(look.lastLine, c.lastLine) << c.what;
    EXPECT_EQ(look.column, c.cursor.column) << c.what;
    EXPECT_EQ(look.row, c.cursor.row) << c.what;
    // In text mode the picture blinks exactly when the cursor shows; graphics has none.
    EXPECT_EQ(dos::CursorBlinks(video), c.visible) << c.what;
    video.SetGraphicsMode({9, 2, 8, 4, 16, 0x12, std::vector<dos::Rgb>(16)});
    EXPECT_FALSE(dos::CursorBlinks(video)) << c.what;
  }
}

TEST(TextScreenLook, CursorBlinksOnAndOffEvery114Ms) {
  struct Case {
    int64_t elapsedMs;
    bool on;
    int64_t nextMs;
  } cases[] = {
      {0, true, 114},   {113, true, 114},  {114, false, 228}, {227, false, 228},
      {228, true, 342}, {1140, true, 1254}, {1253, true, 1254}, {1254, false, 1368},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::CursorBlinkOn(c.elapsedMs), c.on) << c.elapsedMs;
    EXPECT_EQ(dos::NextCursorBlinkMs(c.elapsedMs), c.nextMs) << c.elapsedMs;
  }
}

}  // namespace
