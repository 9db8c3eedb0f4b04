// Routines with logic of their own that no run of the demo reaches: the markup rule
// with unpaired brackets, centring at the extremes, the block cursor, and the guard of
// the polygon painter against more points than its list holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DemoHarness.h"
#include "ExpectedScreen.h"
#include "app/ProgramState.h"
#include "displays/Painters.h"
#include "graphics/ScreenSetup.h"
#include "graphics/StartGraphics.h"
#include "platform/dos/Dos.h"
#include "text/TextConsole.h"

namespace demotest {
namespace {

// Calls single routines on a bare PC, without a run of the demo, and checks the cells, cursor,
// attribute or graphics calls they leave behind. The text tests each detect the display first,
// then place the cursor and write. The polygon test instead starts graphics and sets up the screen
// before it paints. A new PC is made for every test, so no cursor or attribute carries over.
struct MarkupCase {
  const char* name;
  std::string text;
  std::vector<uint8_t> attrs;  // one per character, from column 3 of row 2
};

// Takes one text with its expected attributes from the table below.
class MarkupTest : public testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupTest, ColoursByTheBracketsAlone) {
  const MarkupCase& c = GetParam();
  BarePc pc;
  DetectTextDisplay();
  MoveCursor(3, 2);
  WriteMarkup(c.text, 0);
  ExpectedScreen screen;
  // Puts one character at a time, as each has its own attribute; attrs must be as long as the
  // text.
  for (size_t i = 0; i < c.text.size(); ++i) screen.Put(3 + static_cast<int>(i), 2, c.text.substr(i, 1), c.attrs[i]);
  EXPECT_EQ(screen.Compare(pc.Video()), "");
  EXPECT_EQ(pc.Video().CursorState().row, 2);  // no line end for 0
  EXPECT_EQ(pc.Video().CursorState().column, 3 + static_cast<int>(c.text.size()));
  // White is back in force after the text, even in OpenWithoutClose, where the last character was
  // written in 11.
  EXPECT_EQ(pc.Machine().consoleAttr, 0x0F);
}

// A bracket is 14 wherever it stands; what follows is 11 after an opening one and 15 after a
// closing one. No depth is kept: in "<a<b>c>" the first ">" already returns c to 15.
INSTANTIATE_TEST_SUITE_P(
    Brackets, MarkupTest,
    testing::Values(MarkupCase{"Paired", "Press <H>elp", {15, 15, 15, 15, 15, 15, 14, 11, 14, 15, 15, 15}},
                    MarkupCase{"CloseWithoutOpen", "a>b", {15, 14, 15}},
                    MarkupCase{"OpenWithoutClose", "a<bc", {15, 14, 11, 11}},
                    MarkupCase{"NoNesting", "<a<b>c>", {14, 11, 14, 11, 14, 15, 14}}),
    [](const testing::TestParamInfo<MarkupCase>& info) { return std::string(info.param.name); });

// The line end belongs to the call and not to the text: from row 4 the cursor goes to column 1 of
// row 5.
TEST(MarkupTest, LineEndOneEndsTheLineEvenForAnEmptyText) {
  BarePc pc;
  DetectTextDisplay();
  MoveCursor(7, 4);
  WriteMarkup("", 1);
  EXPECT_EQ(pc.Video().CursorState().row, 5);
  EXPECT_EQ(pc.Video().CursorState().column, 1);
  EXPECT_EQ(ExpectedScreen().Compare(pc.Video()), "");
}

TEST(MarkupTest, MonochromeKeepsTheAttribute) {
  BarePc pc(true);
  DetectTextDisplay();
  MoveCursor(1, 1);
  WriteMarkup("x<y>z", 0);
  // Colour 12 is asked for, but the cells must stay 0x07. Three characters start at 40 - 3 / 2 =
  // 39.
  WriteCenteredInColor(3, 12, "abc");
  ExpectedScreen screen;
  screen.Put(1, 1, "x<y>z", 0x07);
  screen.Put(39, 3, "abc", 0x07);
  EXPECT_EQ(screen.Compare(pc.Video()), "");
  EXPECT_EQ(pc.Machine().consoleAttr, 0x07);
}

struct CentreCase {
  int length;
  int column;
};

class CentreTest : public testing::TestWithParam<CentreCase> {};

// The half is rounded down: 31 characters start at 40 - 15 = 25, and 79 start at column 1. The
// cells at both ends are checked, and the one before the text must be blank.
TEST_P(CentreTest, StartsInColumn40MinusHalfTheLength) {
  const CentreCase& c = GetParam();
  BarePc pc;
  DetectTextDisplay();
  const std::string text(static_cast<size_t>(c.length), '#');
  WriteCentered(7, text);
  // An empty text has no cells to look at; only the cursor is checked.
  if (c.length > 0) {
    EXPECT_EQ(pc.Video().Cell(c.column, 7).ch, '#');
    // Column 1 has no neighbour on its left.
    if (c.column > 1) {
      EXPECT_EQ(pc.Video().Cell(c.column - 1, 7).ch, ' ');
    }
    EXPECT_EQ(pc.Video().Cell(c.column + c.length - 1, 7).ch, '#');
  }
  EXPECT_EQ(pc.Video().CursorState().row, 8);
  EXPECT_EQ(pc.Video().CursorState().column, 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, CentreTest,
                         testing::Values(CentreCase{31, 25}, CentreCase{24, 28}, CentreCase{45, 18},
                                         CentreCase{79, 1}, CentreCase{0, 40}));

TEST(CentreTest, EmptyTextMovesToColumn40BeforeTheLineEnd) {
  BarePc pc;
  DetectTextDisplay();
  // Starts far from row 3, so ending in row 4 shows that the row was set even with nothing to
  // write.
  MoveCursor(80, 25);
  WriteCentered(3, "");
  // Row 4 column 1 could also come from the line end alone; a write shows column 40's row.
  EXPECT_EQ(pc.Video().CursorState().row, 4);
  WriteText("!");
  EXPECT_EQ(pc.Video().Cell(1, 4).ch, '!');
}

struct ShapeCase {
  bool mono;
  uint8_t shape;
  uint8_t firstLine, lastLine;
};

class CursorShapeTest : public testing::TestWithParam<ShapeCase> {};

// Shape 0 is the two-line cursor and shape 1 the block. Their scan lines depend on the display: 6
// to 7 and 0 to 7 in colour, 12 to 13 and 0 to 13 in monochrome.
TEST_P(CursorShapeTest, SetsTheDisplaysScanLinesAndShows) {
  const ShapeCase& c = GetParam();
  BarePc pc(c.mono);
  DetectTextDisplay();
  EXPECT_EQ(ProgramState.TextDisplayKind, c.mono ? 'M' : 'C');
  EXPECT_EQ(ProgramState.ColorText, !c.mono);
  // Hidden first, so that the later check proves SetCursorShape shows the cursor again.
  HideCursor();
  ASSERT_TRUE(pc.Video().CursorState().hidden);
  SetCursorShape(c.shape);
  EXPECT_FALSE(pc.Video().CursorState().hidden);
  EXPECT_EQ(pc.Video().CursorState().firstLine, c.firstLine);
  EXPECT_EQ(pc.Video().CursorState().lastLine, c.lastLine);
}

INSTANTIATE_TEST_SUITE_P(Displays, CursorShapeTest,
                         testing::Values(ShapeCase{false, 0, 6, 7}, ShapeCase{false, 1, 0, 7},
                                         ShapeCase{true, 0, 12, 13}, ShapeCase{true, 1, 0, 13}));

// A polygon of more points than the list holds is refused outright; 36 fill it.
TEST(PolygonGuardTest, RefusesMoreThanMaxPolygonPoints) {
  BarePc pc;
  StartGraphics();
  SetUpScreen();
  const size_t callsBefore = pc.Calls().size();
  // The random state is compared too: a refusal after some draws would make no call but would
  // still change every later figure.
  const uint32_t stateBefore = pc.Machine().RandomState();
  PaintPolygon(MaxPolygonPoints + 1);
  EXPECT_EQ(pc.Calls().size(), callsBefore);
  EXPECT_EQ(pc.Machine().RandomState(), stateBefore);

  PaintPolygon(MaxPolygonPoints);
  const std::vector<std::string> calls = pc.Calls();
  ASSERT_EQ(calls.size(), callsBefore + 3);  // SetColor, SetFillStyle, FillPoly
  const std::string& fillPoly = calls.back();
  ASSERT_EQ(fillPoly.rfind("FillPoly 36 ", 0), 0u) << fillPoly;
  // One space after the name, one after the count, and 71 between the 72 coordinates: 73 in all.
  EXPECT_EQ(std::count(fillPoly.begin(), fillPoly.end(), ' '), 1 + 1 + 2 * 36 - 1);
}

}  // namespace
}  // namespace demotest
