// The text screens end to end: the help screen in both forms, on colour and monochrome
// text displays; the exit summary for several resolutions; the banner-only exit; the
// graphics start-up failure line. Each is compared cell by cell with a hand-made screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoHarness.h"
#include "ExpectedScreen.h"

namespace demotest {
namespace {

using bgi::AdapterKind;

// Builds each text screen by hand from coloured segments, runs the demo to the point where that
// screen stands, and compares all the cells. The builders take a colour flag, so one layout serves
// both kinds of display, with every segment falling back to a single attribute in monochrome.
// Besides the cells, the tests check what a later write would depend on: cursor place, visibility
// and the attribute in force. The attribute of blank cells matters as well, since a clear fills
// them with whatever was in force before it.
struct Segment {
  std::string text;
  uint8_t attr;  // on a colour display
};

// Writes segments one after the other from `column` of `row`; on a monochrome display
// every segment keeps `monoAttr`.
void PutLine(ExpectedScreen& screen, int column, int row, const std::vector<Segment>& segments, bool color,
             uint8_t monoAttr = 0x07) {
  // The column returned by one put is where the next segment starts, so only the first column of a
  // line is given by hand.
  for (const Segment& segment : segments) {
    column = screen.Put(column, row, segment.text, color ? segment.attr : monoAttr);
  }
}

// Bright white for plain text, yellow for brackets and values, light cyan for key names and the
// summary box, light green for the title.
constexpr uint8_t W = 0x0F, Y = 0x0E, C = 0x0B, G = 0x0A;

// Lays out the help screen in its start or continue form. The blank attribute comes separately
// because it depends on what was written before the clear, not on the display alone.
ExpectedScreen HelpScreen(bool continuing, bool color, uint8_t blankAttr) {
  ExpectedScreen screen(blankAttr);
  PutLine(screen, 25, 3, {{"Kaleidrome Figures Revue", G}, {": Help", Y}}, color);
  PutLine(screen, 19, 6, {{"Pressing ", W}, {"<", Y}, {"ESC", C}, {">", Y}, {" at any time terminates program", W}},
          color);
  PutLine(screen, 8, 8,
          {{"During Polygon display pressing ", W}, {"<", Y}, {"ANY KEY", C}, {">", Y},
           {" advances to random display", W}},
          color);
  PutLine(screen, 12, 10,
          {{"During random display pressing ", W}, {"<", Y}, {"P", C}, {">", Y}, {"olygon advances to the", W}},
          color);
  PutLine(screen, 13, 11,
          {{"polygon display or ", W}, {"<", Y}, {"ANY OTHER KEY", C}, {">", Y}, {" to clear the screen", W}}, color);
  PutLine(screen, 17, 13, {{"Random display screen is cleared every 300 loops", W}}, color);
  PutLine(screen, 9, 15,
          {{"Press ", W}, {"<", Y}, {"H", C}, {">", Y}, {"elp from any graphic screen to redisplay this screen!", W}},
          color);
  // Both forms start in column 26, but the start form opens with two spaces, so its "Press" stands
  // in column 28. Those spaces are cells of the line and carry its white attribute, so they differ
  // from untouched blanks.
  if (continuing) {
    PutLine(screen, 26, 18, {{"Press ", W}, {"<", Y}, {"ANY KEY", C}, {">", Y}, {" to Continue", W}}, color);
  } else {
    PutLine(screen, 26, 18, {{"  Press ", W}, {"<", Y}, {"ANY KEY", C}, {">", Y}, {" to start", W}}, color);
  }
  // Four rows, 21 to 24, which leaves the cursor on row 25.
  screen.PutBanner(21, color);
  return screen;
}

// One way to reach a help screen. The keys must stop there: a further key would leave it.
struct HelpCase {
  const char* name;
  std::string keys;
  bool mono;
  AdapterKind adapter;
  bool continuing;
  uint8_t blankAttr;  // the attribute the help screen clears in
};

class HelpScreenTest : public testing::TestWithParam<HelpCase> {};

// The run ends while the help screen waits for a key that the script no longer holds.
TEST_P(HelpScreenTest, ShowsEveryLineInPlaceAndColour) {
  const HelpCase& c = GetParam();
  DemoRun run({.keys = c.keys, .adapter = c.adapter, .mono = c.mono});
  // Running out of keys is the wanted end here, as it freezes the screen while the program waits.
  ASSERT_EQ(run.Reason(), dos::EndReason::KeysEnded);
  ASSERT_FALSE(run.Video().Graphics());
  // A Hercules adapter shows the text in monochrome even when the case does not ask for a mono
  // display.
  const bool color = !c.mono && c.adapter != AdapterKind::Herc;
  EXPECT_EQ(HelpScreen(c.continuing, color, c.blankAttr).Compare(run.Video()), "");
  EXPECT_TRUE(run.Video().CursorState().hidden);
  // After the banner: column 1 of row 25; colour 13 in force on a colour display.
  EXPECT_EQ(run.Video().CursorState().row, 25);
  EXPECT_EQ(run.Video().CursorState().column, 1);
  // This is the attribute that the next clear uses, which is why the continue cases expect blanks
  // in 0x0D.
  EXPECT_EQ(run.Attribute(), color ? 0x0D : 0x07);
}

// The first help screen clears in the starting 0x07. Its banner ends in 0x0D, so a help screen
// reached later on a colour display has blanks in 0x0D; in monochrome they stay 0x07.
INSTANTIATE_TEST_SUITE_P(
    Forms, HelpScreenTest,
    testing::Values(HelpCase{"StartColour", "", false, AdapterKind::Svga, false, 0x07},
                    // The banner of the first help screen left colour 13 in force.
                    HelpCase{"ContinueFromRandom", "Enter +1000 H", false, AdapterKind::Svga, true, 0x0D},
                    HelpCase{"ContinueFromPolygon", "Enter +1000 P +1000 h", false, AdapterKind::Svga, true, 0x0D},
                    HelpCase{"StartMono", "", true, AdapterKind::Svga, false, 0x07},
                    HelpCase{"ContinueMono", "Enter +1000 h", true, AdapterKind::Svga, true, 0x07},
                    HelpCase{"StartHercules", "", false, AdapterKind::Herc, false, 0x07}),
    [](const testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

// The way out of a help screen: Esc ends the program with the banner alone, near the
// top, on a screen cleared in the attribute the help screen left.
struct BannerExitCase {
  const char* name;
  std::string keys;
  bool mono;
  uint64_t exitClockMs;
};

// Takes one route to a help screen that Esc then leaves.
class BannerExitTest : public testing::TestWithParam<BannerExitCase> {};

TEST_P(BannerExitTest, ClearsAndShowsTheBannerOnly) {
  const BannerExitCase& c = GetParam();
  DemoRun run({.keys = c.keys, .mono = c.mono});
  ASSERT_EQ(run.Reason(), dos::EndReason::Exit);
  EXPECT_EQ(run.Status(), 0);
  EXPECT_EQ(run.ClockMs(), c.exitClockMs);  // the one-second pause
  // Blanks keep the colour of the help screen's banner, so 0x0D is expected although the run
  // itself ends with 0x07 in force.
  ExpectedScreen screen(c.mono ? 0x07 : 0x0D);
  // Rows 2 to 5, so the cursor ends on row 6.
  screen.PutBanner(2, !c.mono);
  EXPECT_EQ(screen.Compare(run.Video()), "");
  const dos::Cursor& cursor = run.Video().CursorState();
  EXPECT_EQ(cursor.row, 6);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_FALSE(cursor.hidden);
  // The normal two-line cursor must be back, since the help screen had hidden it: 12 to 13 in
  // monochrome, 6 to 7 in colour.
  EXPECT_EQ(cursor.firstLine, c.mono ? 12 : 6);
  EXPECT_EQ(cursor.lastLine, c.mono ? 13 : 7);
  EXPECT_EQ(run.Attribute(), 0x07);
  // Leaving from a help screen makes no CloseGraph call, even after figures were painted.
  EXPECT_TRUE(run.Calls("CloseGraph").empty());
}

// The exit time is the sum of the waits plus 1000: for HelpFromPolygon, 1000 + 1000 + 500 + 1000 =
// 3500.
INSTANTIATE_TEST_SUITE_P(
    Ways, BannerExitTest,
    testing::Values(BannerExitCase{"FirstHelp", "+300 Esc", false, 1300},
                    BannerExitCase{"FirstHelpMono", "+300 Esc", true, 1300},
                    BannerExitCase{"HelpFromRandom", "Enter +1000 H +500 Esc", false, 2500},
                    BannerExitCase{"HelpFromPolygon", "Enter +1000 P +1000 H +500 Esc", false, 3500}),
    [](const testing::TestParamInfo<BannerExitCase>& info) { return std::string(info.param.name); });

// Neither call may appear, as Esc on the first help screen ends the run before the text
// justification is set or graphics mode is entered again.
TEST(BannerExitTest, FirstHelpEscapeEndsBeforeTheDrawingSetUp) {
  DemoRun run({.keys = "Esc"});
  EXPECT_EQ(run.Status(), 0);
  EXPECT_TRUE(run.Calls("SetTextJustify").empty());
  EXPECT_TRUE(run.Calls("SetGraphMode").empty());
}

// The summary box with its three centred lines, for several resolutions.
struct SummaryCase {
  const char* name;
  AdapterKind adapter;
  bool mono;
  std::string driver;
  int driverColumn;
  std::vector<std::string> resolution;
  int resolutionColumn;
  std::vector<std::string> aspect;
  int aspectColumn;
};

// Writes the label in white and the numbers in yellow, with a white "x" between them. A single
// value, such as the driver number, gets no "x".
void PutValueLine(ExpectedScreen& screen, int column, int row, const std::string& label,
                  const std::vector<std::string>& numbers, bool color) {
  std::vector<Segment> segments{{label, W}};
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) segments.push_back({"x", W});
    segments.push_back({numbers[i], Y});
  }
  PutLine(screen, column, row, segments, color);
}

// Draws the box in columns 25 to 55 and rows 2 to 10, then writes the three lines over its blank
// inside. The order matters: a side row put later would wipe out the values.
ExpectedScreen SummaryScreen(const SummaryCase& c) {
  const bool color = !c.mono;
  const uint8_t box = color ? C : 0x07;
  ExpectedScreen screen(0x07);
  screen.Put(25, 2, BoxTop, box);
  for (int row = 3; row <= 9; ++row) screen.Put(25, row, BoxSide, box);
  screen.Put(25, 10, BoxBottom, box);
  PutValueLine(screen, c.driverColumn, 4, "Graphic Driver: ", {c.driver}, color);
  PutValueLine(screen, c.resolutionColumn, 6, "Resolution: ", c.resolution, color);
  PutValueLine(screen, c.aspectColumn, 8, "Aspect Ratio: ", c.aspect, color);
  // Starts one row below the box's gap and fills rows 12 to 15, so the cursor ends on row 16.
  screen.PutBanner(12, color);
  return screen;
}

class SummaryTest : public testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryTest, CentresDriverResolutionAndAspect) {
  const SummaryCase& c = GetParam();
  DemoRun run({.keys = "Enter +1000 Esc", .adapter = c.adapter, .mono = c.mono});
  ASSERT_EQ(run.Reason(), dos::EndReason::Exit);
  EXPECT_EQ(run.Status(), 0);
  // Esc at 1000 plus the one-second pause.
  EXPECT_EQ(run.ClockMs(), 2000u);
  EXPECT_EQ(SummaryScreen(c).Compare(run.Video()), "");
  const dos::Cursor& cursor = run.Video().CursorState();
  EXPECT_EQ(cursor.row, 16);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_FALSE(cursor.hidden);
  EXPECT_EQ(cursor.firstLine, c.mono ? 12 : 6);
  EXPECT_EQ(run.Attribute(), 0x07);
}

// "Resolution: 640x480x16" has 22 characters and starts at 40 - 11 = 29, while 720x348x2 makes it
// 21 and moves it to 30. The aspect lines have 25 or 24 characters; both halves round to 12, so
// they share column 28.
INSTANTIATE_TEST_SUITE_P(
    Resolutions, SummaryTest,
    testing::Values(
        SummaryCase{"Vga640x480", AdapterKind::Svga, false, "9", 32, {"640", "480", "16"}, 29, {"10000", "10000"}, 28},
        SummaryCase{"Ega640x350", AdapterKind::Ega, false, "3", 32, {"640", "350", "16"}, 29, {"7292", "10000"}, 28},
        SummaryCase{"Herc720x348", AdapterKind::Herc, true, "7", 32, {"720", "348", "2"}, 30, {"6444", "10000"}, 28},
        SummaryCase{"VgaMono", AdapterKind::Vga, true, "9", 32, {"640", "480", "16"}, 29, {"10000", "10000"}, 28}),
    [](const testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

// A failed autodetection: one line where the cursor stood, nothing cleared, exit 1.
struct InitErrorCase {
  const char* name;
  AdapterKind adapter;
  std::string line;
};

class InitErrorTest : public testing::TestWithParam<InitErrorCase> {};

// The whole screen is compared, so the check also fails if a help screen or banner was shown
// before the error.
TEST_P(InitErrorTest, WritesTheLibrarysTextAndEndsWithOne) {
  const InitErrorCase& c = GetParam();
  DemoRun run({.keys = "Enter", .adapter = c.adapter});
  ASSERT_EQ(run.Reason(), dos::EndReason::Exit);
  EXPECT_EQ(run.Status(), 1);
  ExpectedScreen screen(0x07);
  // The cursor starts at the top left, so the line goes there; all other cells must still be blank
  // in 0x07.
  screen.Put(1, 1, c.line, 0x07);
  EXPECT_EQ(screen.Compare(run.Video()), "");
  const dos::Cursor& cursor = run.Video().CursorState();
  // The message ends its line, which leaves the cursor at the start of row 2.
  EXPECT_EQ(cursor.row, 2);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_FALSE(cursor.hidden);
  EXPECT_EQ(cursor.firstLine, 6);
  EXPECT_EQ(cursor.lastLine, 7);
  EXPECT_EQ(run.Attribute(), 0x07);
}

// The two ways to fail: no adapter found, or one found whose driver file is missing. The second
// text must also name that file.
INSTANTIATE_TEST_SUITE_P(
    Adapters, InitErrorTest,
    testing::Values(InitErrorCase{"NoHardware", AdapterKind::None, "Graphics init error: Graphics hardware not detected"},
                    InitErrorCase{"NoDriverImage", AdapterKind::Ibm8514,
                                  "Graphics init error: Device driver file not found (IBM8514.BGI)"}),
    [](const testing::TestParamInfo<InitErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace demotest
