// The text screen left behind after a normal end, and the PC's colours on the three
// kinds of terminal.
#include <gtest/gtest.h>

#include "VtScreen.h"
#include "host/terminal/Capabilities.h"
#include "host/terminal/FinalScreen.h"
#include "host/terminal/TermColor.h"

namespace {

using host::terminal::ColorDepth;
using terminal_test::Indexed;
using terminal_test::Rgb;
using terminal_test::VtScreen;

// Puts the bytes of `text` one to a cell from (column, row), counted from 1 as the PC does, all in
// `attr`. It neither wraps nor moves the cursor, so callers keep the text within the row and set
// CursorState() themselves.
void Write(dos::Video& video, int column, int row, const char* text, uint8_t attr) {
  for (; *text; ++text, ++column) video.Cell(column, row) = {static_cast<uint8_t>(*text), attr};
}

// PC cells count from 1 and VtScreen's from 0, so what is written at column 30, row 2 is looked
// for at 29, 1.
TEST(FinalScreen, RowsDownToTheCursorThenThePromptRow) {
  dos::Video video;
  Write(video, 30, 2, "\xDA\xC4\xBF", 0x0B);
  Write(video, 1, 4, "Goodbye", 0x0E);
  video.CursorState().column = 1;
  video.CursorState().row = 6;
  const std::string text = host::terminal::FinalTextScreen(video, ColorDepth::TrueColor, 80);

  VtScreen screen(80, 25);
  screen.Feed(text);
  EXPECT_EQ(screen.RowText(0), std::string(80, ' '));
  // RowText() gives UTF-8: 29 blanks of one byte each, then three box characters of three bytes
  // each, hence 9 bytes from offset 29.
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
  for (int column = 1; column <= 80; ++column) video.Cell(column, 3) = {' ', 0x10};
  // The text has 19 characters, so column 20 is the cell right after it.
  video.CursorState().column = 20;
  video.CursorState().row = 1;
  const std::string text = host::terminal::FinalTextScreen(video, ColorDepth::TrueColor, 40);
  // Wider than the 40 columns the text was made for, so that a cell sent beyond them would show at
  // column 40 instead of wrapping.
  VtScreen screen(80, 25);
  screen.Feed(text);
  EXPECT_EQ(screen.CursorRow(), 3) << "the blue row 3 is part of the screen";
  EXPECT_EQ(screen.Cell(39, 2).bg, Rgb(0x0000AA));
  EXPECT_NE(screen.Cell(40, 2).bg, Rgb(0x0000AA)) << "cut to the terminal's 40 columns";
}

// The monochrome display has no background colours: blanks in 10 are black, so they
// are left out, while reverse blanks and underlined blanks show and stay.
TEST(FinalScreen, MonochromeBlanksStayOnlyWhereTheyShow) {
  // The cursor stands on PC row 2, above the blanks in row 3. Where the blanks are dropped the
  // prompt comes on the cursor's row (1 from 0); where they stay it goes below them, on PC row 4
  // (3 from 0).
  struct Case {
    const char* what;
    uint8_t attr;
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
  const uint8_t nearest256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  // ANSI numbers swap the PC's red and blue bits and keep green and the bright bit: blue 1 becomes
  // 4, brown 6 (110) becomes 3 (011), light blue 9 becomes 12.
  const uint8_t ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int color = 0; color < 16; ++color) {
    SCOPED_TRACE("PC colour " + std::to_string(color));
    const dos::Rgb rgb = dos::StandardColors()[static_cast<size_t>(color)];
    EXPECT_EQ(host::terminal::PenForPcColor(color, ColorDepth::TrueColor), host::terminal::Pen::Rgb(rgb));
    EXPECT_EQ(host::terminal::PenForPcColor(color, ColorDepth::Indexed256),
              host::terminal::Pen::Index(nearest256[color]));
    EXPECT_EQ(host::terminal::PenForPcColor(color, ColorDepth::Ansi16), host::terminal::Pen::Index(ansi[color]));
    // The same colour given as plain RGB must land on the same pen as the PC's colour number.
    EXPECT_EQ(host::terminal::PenForRgb(rgb, ColorDepth::Ansi16), host::terminal::Pen::Index(ansi[color]));
  }
}

// The first argument decides when it names true colour, even beside a plain "xterm"; null or empty
// leaves it to the terminal's name, and 16 colours are what remains when neither tells more.
TEST(TermColor, DepthFromTheEnvironment) {
  using host::terminal::DetectColorDepth;
  EXPECT_EQ(DetectColorDepth("truecolor", "xterm-256color"), ColorDepth::TrueColor);
  EXPECT_EQ(DetectColorDepth("24bit", "xterm"), ColorDepth::TrueColor);
  EXPECT_EQ(DetectColorDepth(nullptr, "xterm-direct"), ColorDepth::TrueColor);
  EXPECT_EQ(DetectColorDepth(nullptr, "tmux-256color"), ColorDepth::Indexed256);
  EXPECT_EQ(DetectColorDepth("", "screen"), ColorDepth::Ansi16);
  EXPECT_EQ(DetectColorDepth(nullptr, nullptr), ColorDepth::Ansi16);
}

// The demo's exit screen as the PC leaves it: the summary box and the banner under it.
dos::Video ExitSummary() {
  dos::Video video;
  // With its two corners the box is 31 columns wide, 25 to 55.
  const std::string line(29, '\xC4'), blank(29, ' ');
  Write(video, 25, 2, ("\xDA" + line + "\xBF").c_str(), 0x0B);
  for (int row = 3; row <= 9; ++row) Write(video, 25, row, ("\xB3" + blank + "\xB3").c_str(), 0x0B);
  Write(video, 25, 10, ("\xC0" + line + "\xD9").c_str(), 0x0B);
  Write(video, 31, 4, "Graphic Driver: ", 0x0F);
  // Each value starts where its label ends, blank included: 31 + 16 = 47 here, 28 + 12 = 40 and 28
  // + 14 = 42 below. The test looks for label and value as one string, so they must stay adjacent.
  Write(video, 47, 4, "16", 0x0E);
  Write(video, 28, 6, "Resolution: ", 0x0F);
  Write(video, 40, 6, "1024x768x256", 0x0E);
  Write(video, 28, 8, "Aspect Ratio: ", 0x0F);
  Write(video, 42, 8, "10000x10000", 0x0E);
  // The banner is 57 + 2 = 59 columns wide, 11 to 69, and is the widest part of the screen; it
  // decides whether the frames fit.
  const std::string wide(57, '\xC4');
  Write(video, 11, 12, ("\xDA" + wide + "\xBF").c_str(), 0x0D);
  Write(video, 11, 13, "\xB3 Kaleidrome Figures Revue \x03 Kaleidrome Lab \x03 Version 2.0 \xB3", 0x0D);
  Write(video, 11, 14, "\xB3 September 15, 1995                Freely shared for fun \xB3", 0x0D);
  Write(video, 11, 15, ("\xC0" + wide + "\xD9").c_str(), 0x0D);
  video.CursorState().column = 1;
  video.CursorState().row = 16;
  return video;
}

// In a terminal too small for it, the summary is not cut through: moved left when its
// indent makes room, else its text alone, whole, in lines that fit with the prompt's,
// without frames and without the PC's black behind the text.
TEST(FinalScreen, ATerminalTooSmallGetsWhatFitsCleanly) {
  // At 60 columns the 59 of the banner fit only after a move left, from 10 to 1. 41 and 30 columns
  // are too narrow for it, and 80x12 is wide enough but short of the 16 rows down to the prompt.
  struct Case {
    int columns, rows;
    bool framed;
    int bannerColumn;  // where the banner's corner comes (0-based), framed
  } cases[] = {{80, 25, true, 10}, {60, 30, true, 1}, {41, 12, false, 0}, {80, 12, false, 0}, {30, 20, false, 0}};
  const std::vector<std::string> texts = {"Graphic Driver: 16", "Resolution: 1024x768x256", "Aspect Ratio: 10000x10000",
                                          "September 15, 1995", "Freely shared for fun"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    const std::string text = host::terminal::FinalTextScreen(ExitSummary(), ColorDepth::Indexed256, c.columns, c.rows);
    // 40 rows whatever the case's own height, so that output too long for the terminal stays
    // readable and the cursor's row shows by how much, instead of scrolling away.
    VtScreen screen(c.columns, 40);
    screen.Feed(text);
    std::string all;
    for (int row = 0; row < 40; ++row) all += screen.RowText(row) + "\n";
    if (c.framed) {
      EXPECT_EQ(screen.Cell(c.bannerColumn, 11).ch, U'\u250C') << all;
      // The banner's right edge, 58 columns after its left one, in its second line of text: the
      // frame is whole, not cut.
      EXPECT_EQ(screen.Cell(c.bannerColumn + 58, 13).ch, U'\u2502') << all;
      EXPECT_EQ(screen.CursorRow(), 15);
      continue;
    }
    EXPECT_LT(screen.CursorRow(), c.rows) << "the prompt's row is on the screen too:\n" << all;
    for (const char* frame : {"\u250C", "\u2500", "\u2502", "\u2518"}) {
      EXPECT_EQ(all.find(frame), std::string::npos) << "no frames:\n" << all;
    }
    for (const std::string& line : texts) EXPECT_NE(all.find(line), std::string::npos) << line << " whole:\n" << all;
    // The banner's title is 55 characters long, more than 30 or 41 columns hold, so only its words
    // are looked for, not the whole line.
    for (const char* word : {"Kaleidrome", "Figures", "Revue", "Lab", "Version", "2.0"}) {
      EXPECT_NE(all.find(word), std::string::npos) << all;
    }
    EXPECT_EQ(text.find("48;5;16"), std::string::npos) << "the PC's black background is the terminal's own";
    EXPECT_EQ(screen.Cell(0, 0).fg, Indexed(231)) << "the labels stay white";
    // "Graphic Driver: " takes columns 0 to 15 once the indent is gone, so column 16 holds the
    // first digit of its value.
    EXPECT_EQ(screen.Cell(16, 0).fg, Indexed(227)) << "the values stay yellow";
  }
}

}  // namespace
