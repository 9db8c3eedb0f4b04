// The text screen left behind after a normal end, and the PC's colours on the three
// kinds of terminal.
#include <gtest/gtest.h>

#include "VtScreen.h"
#include "host/terminal/Capabilities.h"
#include "host/terminal/FinalScreen.h"
#include "host/terminal/TermColor.h"

namespace {

using host::terminal::ColorDepth;
using terminal_test::Rgb;
using terminal_test::VtScreen;

// Columns and rows of the PC's screen count from 1, and the VtScreen read back below counts from
// 0, so a cell written at (30, 2) is looked up at (29, 1).
void Write(dos::Video& video, int column, int row, const char* text, uint8_t attr) {
  for (; *text; ++text, ++column) video.Cell(column, row) = {static_cast<uint8_t>(*text), attr};
}

TEST(FinalScreen, RowsDownToTheCursorThenThePromptRow) {
  dos::Video video;
  // Three box-drawing bytes of code page 437, which must come out as their Unicode characters.
  Write(video, 30, 2, "\xDA\xC4\xBF", 0x0B);
  Write(video, 1, 4, "Goodbye", 0x0E);
  video.CursorState().column = 1;
  video.CursorState().row = 6;
  const std::string text = host::terminal::FinalTextScreen(video, ColorDepth::TrueColor, 80);

  VtScreen screen(80, 25);
  screen.Feed(text);
  EXPECT_EQ(screen.RowText(0), std::string(80, ' '));
  // RowText is UTF-8: the 29 blanks before the box take one byte each, and its three characters
  // three bytes each, hence 9.
  EXPECT_EQ(screen.RowText(1).substr(29, 9), "\u250C\u2500\u2510");
  EXPECT_EQ(screen.Cell(29, 1).fg, Rgb(0x55FFFF));
  EXPECT_EQ(screen.Cell(0, 3).ch, U'G');
  EXPECT_EQ(screen.Cell(0, 3).fg, Rgb(0xFFFF55));
  // The prompt comes where the PC's cursor stood: row 6, column 1.
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorColumn(), 0);
  EXPECT_EQ(text.find("   \x1b[0m"), std::string::npos) << "trailing blanks are left out";
}

TEST(FinalScreen, ACursorAfterTextKeepsItsRowAndColouredRowsStay) {
  dos::Video video;
  Write(video, 1, 1, "Graphics init error", 0x07);
  // The high half of 0x10 is background 1, blue, so these blanks can be seen and the row must not
  // be dropped as empty.
  for (int column = 1; column <= 80; ++column) video.Cell(column, 3) = {' ', 0x10};
  video.CursorState().column = 20;
  video.CursorState().row = 1;
  // The limit is 40 columns but the VtScreen has 80, so output past the limit would show up at
  // column 40.
  const std::string text = host::terminal::FinalTextScreen(video, ColorDepth::TrueColor, 40);
  VtScreen screen(80, 25);
  screen.Feed(text);
  EXPECT_EQ(screen.CursorRow(), 3) << "the blue row 3 is part of the screen";
  EXPECT_EQ(screen.Cell(39, 2).bg, Rgb(0x0000AA));
  EXPECT_NE(screen.Cell(40, 2).bg, Rgb(0x0000AA)) << "cut to the terminal's 40 columns";
}

// The monochrome display has no background colours: blanks in 10 are black, so they
// are left out, while reverse blanks and underlined blanks show and stay.
TEST(FinalScreen, MonochromeBlanksStayOnlyWhereTheyShow) {
  struct Case {
    const char* what;
    uint8_t attr;
    // Either 1, where the cursor stood (row 2), or 3, just under row 3 when its blanks are kept.
    int lastRow;  // the prompt's row, 0-based
  } cases[] = {
      {"background bits", 0x10, 1},
      {"reverse", 0x70, 3},
      {"underlined", 0x01, 3},
  };
  for (const Case& c : cases) {
    dos::Video video(true);
    Write(video, 1, 1, "Goodbye", 0x07);
    for (int column = 1; column <= 80; ++column) video.Cell(column, 3) = {' ', c.attr};
    video.CursorState().column = 1;
    video.CursorState().row = 2;
    const std::string text = host::terminal::FinalTextScreen(video, ColorDepth::TrueColor, 80);
    VtScreen screen(80, 25);
    screen.Feed(text);
    EXPECT_EQ(screen.CursorRow(), c.lastRow) << c.what;
  }
}

TEST(TermColor, PcColoursOnEachDepth) {
  // Entries 16 to 231 are a colour cube, 16 + 36r + 6g + b, with levels 0, 95, 135, 175, 215 and
  // 255. Blue 0x0000AA is 170, nearest to 175 at level 3, hence 19. The two greys, 248 and 240,
  // come from the grey ramp.
  const uint8_t nearest256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  // The PC has blue in bit 0 and red in bit 2, ANSI the other way round, so those bits swap while
  // green and bright stay: 3 becomes 6, and 9 becomes 12.
  const uint8_t ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int color = 0; color < 16; ++color) {
    SCOPED_TRACE("PC colour " + std::to_string(color));
    const dos::Rgb rgb = dos::StandardColors()[static_cast<size_t>(color)];
    EXPECT_EQ(host::terminal::PenForPcColor(color, ColorDepth::TrueColor), host::terminal::Pen::Rgb(rgb));
    EXPECT_EQ(host::terminal::PenForPcColor(color, ColorDepth::Indexed256),
              host::terminal::Pen::Index(nearest256[color]));
    EXPECT_EQ(host::terminal::PenForPcColor(color, ColorDepth::Ansi16), host::terminal::Pen::Index(ansi[color]));
    EXPECT_EQ(host::terminal::PenForRgb(rgb, ColorDepth::Ansi16), host::terminal::Pen::Index(ansi[color]));
  }
}

TEST(TermColor, DepthFromTheEnvironment) {
  using host::terminal::DetectColorDepth;
  // The first value decides over the second, which alone would give 256 colours.
  EXPECT_EQ(DetectColorDepth("truecolor", "xterm-256color"), ColorDepth::TrueColor);
  EXPECT_EQ(DetectColorDepth("24bit", "xterm"), ColorDepth::TrueColor);
  EXPECT_EQ(DetectColorDepth(nullptr, "xterm-direct"), ColorDepth::TrueColor);
  EXPECT_EQ(DetectColorDepth(nullptr, "tmux-256color"), ColorDepth::Indexed256);
  EXPECT_EQ(DetectColorDepth("", "screen"), ColorDepth::Ansi16);
  EXPECT_EQ(DetectColorDepth(nullptr, nullptr), ColorDepth::Ansi16);
}

}  // namespace
