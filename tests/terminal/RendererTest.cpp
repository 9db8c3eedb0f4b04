// The renderer's output read back through a terminal emulator in memory: the text
// screen's cells, colours and cursor, the graphics picture, and that a frame sends only
// what changed.
#include <gtest/gtest.h>

#include "StandardMode.h"
#include "VtScreen.h"
#include "StagedRenderer.h"
#include "host/terminal/Renderer.h"

namespace {

using terminal_test::StandardMode;

using host::terminal::ColorDepth;
using host::terminal::Renderer;
using terminal_test::StagedRenderer;
using host::terminal::RenderSetup;
using terminal_test::Indexed;
using terminal_test::Rgb;
using terminal_test::VtColor;
using terminal_test::VtScreen;

// Each test builds a PC screen in a dos::Video, renders it through a StagedRenderer into a string
// of terminal output, feeds that string to a VtScreen and compares the cells found there. The
// renderer remembers what it sent, so the order of Render calls matters: a later frame carries
// differences, and to see which cells it touches a test feeds it alone to an emulator filled with
// markers. Video cells and the cursor count from 1, emulator cells from 0, so a cell written at
// 41,12 is read back at 40,11.
RenderSetup MakeSetup(ColorDepth depth, int columns = 80, int rows = 25) {
  RenderSetup setup;
  setup.depth = depth;
  setup.columns = columns;
  setup.rows = rows;
  return setup;
}

// A screen of '#' in colour 255 on 254: whatever a frame leaves alone stays so.
void FillWithMarkers(VtScreen& screen, int columns, int rows) {
  std::string fill = "\x1b[38;5;255;48;5;254m";
  for (int row = 0; row < rows; ++row) {
    // Rows count from 1 in the escape sequence. Placing the cursor for each row keeps the fill
    // independent of how the terminal wraps after the last column.
    fill += "\x1b[" + std::to_string(row + 1) + ";1H" + std::string(static_cast<size_t>(columns), '#');
  }
  screen.Feed(fill);
}

// Cells that differ from the marker, as "column,row" text.
std::vector<std::string> ChangedCells(const VtScreen& screen, int columns, int rows) {
  std::vector<std::string> changed;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const auto cell = screen.Cell(column, row);
      // A '#' redrawn in other colours counts as changed too; a cell rewritten exactly as the
      // marker would not be noticed.
      if (cell.ch != U'#' || cell.fg != Indexed(255) || cell.bg != Indexed(254)) {
        changed.push_back(std::to_string(column) + "," + std::to_string(row));
      }
    }
  }
  return changed;
}

struct TextColorCase {
  ColorDepth depth;
  VtColor yellow, blue, grey, black, lightRed, red, white;
};

class TextColors : public ::testing::TestWithParam<TextColorCase> {};

TEST_P(TextColors, CellsShowCharactersAndAttributes) {
  const TextColorCase& c = GetParam();
  dos::Video video;
  // In an attribute the low four bits are the foreground and the next three the background: 0x1E
  // is 14 on 1.
  video.Cell(1, 1) = {'A', 0x1E};   // yellow on blue
  video.Cell(2, 1) = {218, 0x07};   // box corner, grey on black
  video.Cell(3, 1) = {3, 0x4C};     // heart, light red on red
  // Bit 7 is blink, not a bright background: 0x8F is 15 on 0, blinking.
  video.Cell(80, 25) = {'z', 0x8F};  // blinking white, bottom right
  video.CursorState().hidden = true;
  StagedRenderer renderer(MakeSetup(c.depth));
  std::string out;
  renderer.Render(video, out);
  VtScreen screen(80, 25);
  screen.Feed(out);

  // The cell at 40,12 is not written above and has to come back as a grey-on-black blank.
  struct Expect {
    int column, row;
    char32_t ch;
    VtColor fg, bg;
    bool blink;
  } expected[] = {
      {0, 0, U'A', c.yellow, c.blue, false},     {1, 0, U'\u250C', c.grey, c.black, false},
      {2, 0, U'\u2665', c.lightRed, c.red, false}, {79, 24, U'z', c.white, c.black, true},
      {40, 12, U' ', c.grey, c.black, false},
  };
  for (const Expect& e : expected) {
    const auto cell = screen.Cell(e.column, e.row);
    SCOPED_TRACE("cell " + std::to_string(e.column) + "," + std::to_string(e.row));
    EXPECT_EQ(cell.ch, e.ch);
    EXPECT_EQ(cell.fg, e.fg);
    EXPECT_EQ(cell.bg, e.bg);
    EXPECT_EQ(cell.blink, e.blink);
  }
  EXPECT_FALSE(screen.CursorVisible());
}

// The 256-colour indices are the nearest entries of the xterm cube and grey ramp: 0xFFFF55 gives
// 16 + 36*5 + 6*5 + 1 = 227, with levels 255, 255, 95, and 0xAAAAAA gives 248, a grey of 168. The
// ANSI colours have the red and blue bits the other way round from the PC, so blue 1 becomes 4 and
// yellow 14 becomes 11.
INSTANTIATE_TEST_SUITE_P(
    Depths, TextColors,
    ::testing::Values(TextColorCase{ColorDepth::TrueColor, Rgb(0xFFFF55), Rgb(0x0000AA), Rgb(0xAAAAAA),
                                    Rgb(0x000000), Rgb(0xFF5555), Rgb(0xAA0000), Rgb(0xFFFFFF)},
                      TextColorCase{ColorDepth::Indexed256, Indexed(227), Indexed(19), Indexed(248), Indexed(16),
                                    Indexed(203), Indexed(124), Indexed(231)},
                      TextColorCase{ColorDepth::Ansi16, Indexed(11), Indexed(4), Indexed(7), Indexed(0),
                                    Indexed(9), Indexed(1), Indexed(15)}));

TEST(TextFrames, SecondFrameSendsOnlyTheChangedCell) {
  dos::Video video;
  // Content that stays the same gives the second frame something it must not send again.
  for (int column = 1; column <= 80; ++column) video.Cell(column, 3) = {'-', 0x0B};
  video.CursorState().hidden = true;
  StagedRenderer renderer(MakeSetup(ColorDepth::TrueColor));
  std::string first;
  renderer.Render(video, first);

  video.Cell(41, 12) = {'Z', 0x2F};
  std::string second;
  renderer.Render(video, second);
  VtScreen screen(80, 25);
  FillWithMarkers(screen, 80, 25);
  screen.Feed(second);
  EXPECT_EQ(ChangedCells(screen, 80, 25), std::vector<std::string>{"40,11"});
  EXPECT_EQ(screen.Cell(40, 11).ch, U'Z');
  EXPECT_EQ(screen.Cell(40, 11).bg, Rgb(0x00AA00));
  // The cells cannot show output that changes nothing, such as repeated colour sequences; the byte
  // limit does.
  EXPECT_LT(second.size(), 80u) << "more than one cell's worth of output";

  std::string third;
  // Render marks the video changed on each call, so an empty result means the contents were
  // compared and found equal.
  renderer.Render(video, third);
  EXPECT_EQ(third, "") << "an unchanged screen sends nothing";
}

struct CursorCase {
  const char* name;
  // The values are column, row, first and last scan line, and the hidden flag.
  dos::Cursor cursor;
  bool visible;
  int shape;  // libvterm's: 1 block, 2 underline
  bool mono = false;
};

class TextCursor : public ::testing::TestWithParam<CursorCase> {};

TEST_P(TextCursor, ShownWhereAndAsTheBiosHasIt) {
  const CursorCase& c = GetParam();
  dos::Video video(c.mono);
  video.CursorState() = c.cursor;
  StagedRenderer renderer(MakeSetup(ColorDepth::TrueColor));
  std::string out;
  renderer.Render(video, out);
  VtScreen screen(80, 25);
  screen.Feed(out);
  EXPECT_EQ(screen.CursorVisible(), c.visible);
  if (c.visible) {
    EXPECT_EQ(screen.CursorColumn(), c.cursor.column - 1);
    EXPECT_EQ(screen.CursorRow(), c.cursor.row - 1);
    EXPECT_EQ(screen.CursorShape(), c.shape);
    EXPECT_TRUE(screen.CursorBlinks());
  }
}

// Scan lines choose the shape: 6 to 7 of an 8-line cell is an underline, 0 to 7 fills it and is a
// block, and a start past the end shows nothing. Hidden cases carry shape 0, which is not
// compared.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TextCursor,
    ::testing::Values(CursorCase{"normal", {17, 9, 6, 7, false}, true, 2},
                      CursorCase{"full", {1, 25, 0, 7, false}, true, 1},
                      CursorCase{"hidden_bit", {5, 5, 6, 7, true}, false, 0},
                      CursorCase{"start_past_end", {5, 5, 7, 6, false}, false, 0},
                      CursorCase{"mono_normal", {80, 1, 12, 13, false}, true, 2, true},
                      // The monochrome shape on a colour display lies past its 8-line cell.
                      CursorCase{"mono_lines_on_colour", {80, 1, 12, 13, false}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFrames, CursorFollowsItsMoves) {
  dos::Video video;
  video.CursorState() = {3, 4, 6, 7, false};
  StagedRenderer renderer(MakeSetup(ColorDepth::TrueColor));
  std::string out;
  renderer.Render(video, out);
  video.CursorState().column = 60;
  video.CursorState().row = 20;
  // Drawing this cell moves the terminal's own cursor to the second row, so the frame has to place
  // it at its new position after the cell output.
  video.Cell(2, 2) = {'q', 0x07};
  renderer.Render(video, out);
  VtScreen screen(80, 25);
  screen.Feed(out);
  EXPECT_EQ(screen.CursorColumn(), 59);
  EXPECT_EQ(screen.CursorRow(), 19);
  EXPECT_TRUE(screen.CursorVisible());
}

TEST(TextFrames, SmallTerminalShowsANoticeUntilItGrows) {
  dos::Video video;
  video.Cell(1, 1) = {'A', 0x07};
  // Width is what fails here: 19 rows alone would do, as a text screen can be shown in 12, but it
  // needs all 80 columns.
  StagedRenderer renderer(MakeSetup(ColorDepth::TrueColor, 61, 19));
  std::string out;
  renderer.Render(video, out);
  VtScreen small(61, 19);
  small.Feed(out);
  std::string all;
  for (int row = 0; row < 19; ++row) all += small.RowText(row) + "\n";
  EXPECT_NE(all.find("80x25"), std::string::npos) << all;
  EXPECT_NE(all.find("61x19"), std::string::npos) << all;
  EXPECT_EQ(small.Cell(0, 0).ch, U' ');

  // The video has not changed since the last frame and the new emulator starts empty, so the 'A'
  // shows only if a resize makes the renderer send the text again.
  renderer.Resize(80, 25);
  std::string grown;
  renderer.Render(video, grown);
  VtScreen screen(80, 25);
  screen.Feed(grown);
  EXPECT_EQ(screen.Cell(0, 0).ch, U'A');
}

TEST(TextFrames, MonochromeAttributes) {
  // True selects the monochrome display, where the attribute byte stands for intensity, underline,
  // reverse and invisible rather than for colours.
  dos::Video video(true);
  video.Cell(1, 1) = {'n', 0x07};
  video.Cell(2, 1) = {'b', 0x0F};
  video.Cell(3, 1) = {'u', 0x01};
  video.Cell(4, 1) = {'r', 0x70};
  video.Cell(5, 1) = {'i', 0x00};
  StagedRenderer renderer(MakeSetup(ColorDepth::TrueColor));
  std::string out;
  renderer.Render(video, out);
  VtScreen screen(80, 25);
  screen.Feed(out);
  EXPECT_EQ(screen.Cell(0, 0).fg, Rgb(0xAAAAAA));
  EXPECT_EQ(screen.Cell(1, 0).fg, Rgb(0xFFFFFF));
  EXPECT_TRUE(screen.Cell(2, 0).underline);
  EXPECT_EQ(screen.Cell(3, 0).fg, Rgb(0x000000));
  EXPECT_EQ(screen.Cell(3, 0).bg, Rgb(0xAAAAAA));
  EXPECT_EQ(screen.Cell(4, 0).fg, screen.Cell(4, 0).bg);
}

// ---- graphics ---------------------------------------------------------------------


// What a block-symbol cell shows over all of itself: the background of a blank, the
// foreground of a full block; empty otherwise.
std::optional<VtColor> SolidColor(const terminal_test::VtCell& cell) {
  // A solid area can be sent either way, so tests compare its colour and not its character. An
  // empty result equals no colour, so a cell with a mixed symbol fails the comparison.
  if (cell.ch == U' ') return cell.bg;
  if (cell.ch == U'\u2588') return cell.fg;
  return std::nullopt;
}

TEST(Graphics, PictureFillsA43AreaCentred) {
  // 61x37 pixels: left of x=30 red, right blue.
  dos::Video video;
  video.SetGraphicsMode(StandardMode(61, 37));
  for (int y = 0; y < 37; ++y) {
    for (int x = 0; x < 61; ++x) video.Pixels()[y * 61 + x] = x < 30 ? 4 : 1;
  }
  StagedRenderer renderer(MakeSetup(ColorDepth::TrueColor));
  std::string out;
  renderer.Render(video, out);
  VtScreen screen(80, 25);
  screen.Feed(out);
  // 25 rows of 1:2 cells hold 67 columns at 4:3, from column 6.
  const auto layout = host::terminal::FitPicture(80, 25, 2.0);
  // 25 * 2.0 * 4 / 3 is 66.7, rounded to 67, and half of the 13 spare columns rounds down to 6. A
  // mismatch stops the test, because the columns read below are chosen for this layout.
  ASSERT_EQ(layout.columns, 67);
  ASSERT_EQ(layout.left, 6);
  // The picture covers columns 6 to 72, so 3 and 76 are border, while 10 and 65 fall on pixels
  // near x = 3 and x = 53, either side of the colour edge.
  for (int row : {0, 12, 24}) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(SolidColor(screen.Cell(3, row)), Rgb(0)) << "left border";
    EXPECT_EQ(SolidColor(screen.Cell(76, row)), Rgb(0)) << "right border";
    EXPECT_EQ(SolidColor(screen.Cell(10, row)), Rgb(0xAA0000));
    EXPECT_EQ(SolidColor(screen.Cell(65, row)), Rgb(0x0000AA));
  }
  EXPECT_FALSE(screen.CursorVisible());
}

// A monochrome monitor's phosphor (--monitor): the monochrome text screen and a
// two-colour picture in its colours, a colour picture as it is.
TEST(Monitor, MonochromeTextAndTwoColourGraphicsInThePhosphor) {
  const host::terminal::RenderSetup setup = MakeSetup(ColorDepth::TrueColor);
  constexpr host::MonitorChoice Green = host::MonitorChoice::Green;
  dos::Video text(true);
  text.Cell(1, 1) = {'n', 0x07};
  text.Cell(2, 1) = {'b', 0x0F};
  StagedRenderer textRenderer(setup, Green);
  std::string out;
  textRenderer.Render(text, out);
  VtScreen textScreen(80, 25);
  textScreen.Feed(out);
  // The full phosphor colour scaled by the grey's brightness: 0xFF * 0xAA / 0xFF is 0xAA, and 0x33
  // * 0xAA / 0xFF is 0x22.
  EXPECT_EQ(textScreen.Cell(0, 0).fg, Rgb(0x22AA22));
  EXPECT_EQ(textScreen.Cell(1, 0).fg, Rgb(0x33FF33));

  for (const bool twoColour : {true, false}) {
    SCOPED_TRACE(twoColour ? "two colours" : "sixteen colours");
    dos::Video video;
    dos::GraphicsModeInfo mode;
    mode.width = 64;
    mode.height = 48;
    // Pixel value 1 is white in this palette and blue in the standard one, so the same pixels
    // serve both passes.
    mode.palette = {{0, 0, 0}, {255, 255, 255}};
    if (!twoColour) mode.palette.assign(dos::StandardColors().begin(), dos::StandardColors().end());
    mode.colors = static_cast<int>(mode.palette.size());
    video.SetGraphicsMode(mode);
    std::fill_n(video.Pixels(), 64 * 48, uint8_t{1});
    StagedRenderer renderer(setup, Green);
    out.clear();
    renderer.Render(video, out);
    VtScreen screen(80, 25);
    screen.Feed(out);
    EXPECT_EQ(SolidColor(screen.Cell(40, 12)), twoColour ? Rgb(0x33FF33) : Rgb(0x0000AA));
    const dos::Rgb pcColour = twoColour ? dos::Rgb{255, 255, 255} : dos::Rgb{0, 0, 0xAA};
    EXPECT_EQ(video.Palette()[1], pcColour) << "the PC's own palette";
  }
}

TEST(Graphics, OneChangedPixelConvertsOneTileAndSendsOnlyItsCells) {
  dos::Video video;
  video.SetGraphicsMode(StandardMode(640, 480));
  StagedRenderer renderer(MakeSetup(ColorDepth::TrueColor, 160, 50));
  std::string out;
  renderer.Render(video, out);
  // The count is for the latest Render only. The 160x50 layout is 133x50, or 6650 cells, so a
  // small part of the picture cannot pass the limit of 5000.
  const int wholePicture = renderer.ConvertedCells();
  EXPECT_GT(wholePicture, 5000);

  video.Pixels()[241 * 640 + 333] = 15;
  std::string second;
  renderer.Render(video, second);
  EXPECT_GT(renderer.ConvertedCells(), 0);
  EXPECT_LE(renderer.ConvertedCells(), 16 * 8);
  VtScreen screen(160, 50);
  FillWithMarkers(screen, 160, 50);
  screen.Feed(second);
  const std::vector<std::string> changed = ChangedCells(screen, 160, 50);
  // The next check reads changed.front(), which needs at least one entry.
  ASSERT_FALSE(changed.empty());
  EXPECT_LE(changed.size(), 4u) << "first changed cell " << changed.front();

  std::string third;
  renderer.Render(video, third);
  EXPECT_EQ(third, "");
  EXPECT_EQ(renderer.ConvertedCells(), 0);
}

TEST(Graphics, PaletteChangeRedrawsEverything) {
  dos::Video video;
  video.SetGraphicsMode(StandardMode(64, 48));
  StagedRenderer renderer(MakeSetup(ColorDepth::TrueColor));
  std::string out;
  renderer.Render(video, out);
  // No pixel changes, so only the palette entry can cause new output.
  video.SetPaletteEntry(0, {0x10, 0x20, 0x30});
  out.clear();
  renderer.Render(video, out);
  VtScreen screen(80, 25);
  screen.Feed(out);
  EXPECT_EQ(SolidColor(screen.Cell(40, 12)), Rgb(0x102030));
}

TEST(Graphics, BackToTextDrawsTheTextScreenWhole) {
  dos::Video video;
  video.Cell(1, 1) = {'T', 0x0E};
  StagedRenderer renderer(MakeSetup(ColorDepth::Ansi16));
  std::string out;
  renderer.Render(video, out);
  video.SetGraphicsMode(StandardMode(64, 48));
  renderer.Render(video, out);
  video.SetTextMode();
  // The cell is the same as in the first text frame. A renderer still comparing with that frame
  // would take it as already shown and leave the picture's cell in place.
  video.Cell(1, 1) = {'T', 0x0E};
  renderer.Render(video, out);
  VtScreen screen(80, 25);
  screen.Feed(out);
  EXPECT_EQ(screen.Cell(0, 0).ch, U'T');
  EXPECT_EQ(screen.Cell(0, 0).fg, Indexed(11));
  EXPECT_EQ(SolidColor(screen.Cell(40, 12)), Indexed(0));
}

struct FitCase {
  int columns, rows;
  double aspect;
  host::terminal::PictureLayout expected;
};

TEST(Graphics, FitPicture) {
  // Expected values are left, top, columns and rows. The picture takes the full height if its
  // width fits, otherwise the full width: at 80x61, 80 columns need 80 * 3 / 4 / 2.0 = 30 rows,
  // with (61 - 30) / 2 = 15 above. With square cells 40 rows need 53 columns. A 1x1 terminal still
  // gets one cell.
  const FitCase cases[] = {
      {80, 25, 2.0, {6, 0, 67, 25}},    {200, 25, 2.0, {66, 0, 67, 25}}, {80, 61, 2.0, {0, 15, 80, 30}},
      {160, 50, 2.0, {13, 0, 133, 50}}, {100, 40, 1.0, {23, 0, 53, 40}}, {1, 1, 2.0, {0, 0, 1, 1}},
  };
  for (const FitCase& c : cases) {
    const auto layout = host::terminal::FitPicture(c.columns, c.rows, c.aspect);
    EXPECT_EQ(layout, c.expected) << c.columns << "x" << c.rows << " gives " << layout.left << "," << layout.top
                                  << " " << layout.columns << "x" << layout.rows;
  }
}

}  // namespace
