// The mode cycle end to end: a table of key scripts, each with the course the run must
// take (read from the trace), its exit status and the screen it ends on.
#include <gtest/gtest.h>

#include <string>

#include "DemoHarness.h"
#include "ExpectedScreen.h"
#include "Story.h"

namespace demotest {
namespace {

// Runs the demo once per table row with scripted keys and checks the course, the end time, the
// exit status and the final screen. Each course is a line of events with their clock times, made
// from the trace, so one string comparison covers both order and timing. The final screen is told
// apart by its text: the summary with the banner below it, or the banner alone near the top. All
// rows share one seed, and the courses hold counts and times of figures, not their shapes.
enum class EndScreen { Summary, BannerOnly };

// One script and its outcome. The story gives events as name@milliseconds, and fig*8 stands for
// eight figures in a row.
struct CycleCase {
  const char* name;
  std::string keys;
  std::string story;
  uint64_t exitClockMs;  // the last key's handling plus the one-second pause
  EndScreen screen = EndScreen::Summary;
};

class ModeCycleTest : public testing::TestWithParam<CycleCase> {};

TEST_P(ModeCycleTest, FollowsTheKeys) {
  const CycleCase& c = GetParam();
  DemoRun run({.keys = c.keys, .seed = 4242});
  // Fatal, because a run that ended in another way, such as with its keys used up, would make the
  // checks below meaningless.
  ASSERT_EQ(run.Reason(), dos::EndReason::Exit);
  EXPECT_EQ(run.Status(), 0);
  EXPECT_EQ(Story(run.Trace()), c.story);
  EXPECT_EQ(run.ClockMs(), c.exitClockMs);
  // Row 4 holds the driver line on the summary screen and a banner row or a blank on the other, so
  // this text tells the two apart.
  const bool summary = RowText(run.Video(), 4).find("Graphic Driver: ") != std::string::npos;
  EXPECT_EQ(summary, c.screen == EndScreen::Summary) << RowText(run.Video(), 4);
  // The title is the banner's second row: the banner starts in row 12 under the summary box, or in
  // row 2 when alone.
  const int bannerTitleRow = c.screen == EndScreen::Summary ? 13 : 3;
  // Index 12 is column 13, just past the border and a space at columns 11 and 12; the title is 24
  // characters long.
  EXPECT_EQ(RowText(run.Video(), bannerTitleRow).substr(12, 24), "Kaleidrome Figures Revue");
}

// The usual opening: Enter leaves the first help screen at 0, then figures come at 0, 125 and so
// on to 875. A key at 1000 is seen before the ninth, hence eight.
const std::string Start = "help@0 back@0 clear@0 fig*8 ";

// Times follow from 125 ms a figure and 2000 ms a polygon. In KeysReadOnePerFigure, x clears at
// 1000, one figure is painted, y clears at 1125, and seven more figures reach 1875 before Esc at
// 2000. A key at 37501 just misses the look at 37500 and waits until 37625, so that run ends at
// 38625. In UpOnFirstHelp the 0 leaves the help screen, one figure is painted, and the scan code
// brings help back at 125; Esc then leaves from help, so no close appears. During a polygon a
// waiting second code is taken after 1 ms, which gives 2501.
INSTANTIATE_TEST_SUITE_P(
    Keys, ModeCycleTest,
    testing::Values(
        CycleCase{"EscInRandom", "Enter +1000 Esc", Start + "close@1000", 2000},
        CycleCase{"PolygonThenEsc", "Enter +1000 P +5000 Esc",
                  Start + "clear@1000 poly@1000 clear@3000 poly@3000 clear@5000 poly@5000 close@6000", 7000},
        CycleCase{"LowerCaseP", "Enter +1000 p +1000 Esc", Start + "clear@1000 poly@1000 close@2000", 3000},
        CycleCase{"PInPolygonReturnsToRandom", "Enter +1000 P +1000 P +1000 Esc",
                  Start + "clear@1000 poly@1000 clear@2000 fig*8 close@3000", 4000},
        CycleCase{"OtherKeyInPolygonReturnsToRandom", "Enter +1000 P +1000 q +1000 Esc",
                  Start + "clear@1000 poly@1000 clear@2000 fig*8 close@3000", 4000},
        CycleCase{"HelpFromRandom", "Enter +1000 H +500 x +1000 Esc",
                  Start + "help@1000 back@1500 clear@1500 fig*8 close@2500", 3500},
        // The key that leaves the help screen is not acted on by the display.
        CycleCase{"HelpFromRandomLeftWithP", "Enter +1000 h +500 P +1000 Esc",
                  Start + "help@1000 back@1500 clear@1500 fig*8 close@2500", 3500},
        CycleCase{"HelpFromPolygon", "Enter +1000 P +1000 H +500 x +1000 Esc",
                  Start + "clear@1000 poly@1000 help@2000 back@2500 clear@2500 poly@2500 close@3500", 4500},
        CycleCase{"OtherKeyClearsRandom", "Enter +1000 x +1000 Esc", Start + "clear@1000 fig*8 close@2000", 3000},
        CycleCase{"KeysReadOnePerFigure", "Enter +1000 x y +1000 Esc",
                  Start + "clear@1000 fig*1 clear@1125 fig*7 close@2000", 3000},
        CycleCase{"CtrlBreakIsAnOrdinaryKey", "Enter +1000 Ctrl+Break +1000 Esc",
                  Start + "clear@1000 fig*8 close@2000", 3000},
        // Extended keys: 0 first (any other key), then the scan code, one figure later.
        CycleCase{"DownActsAsP", "Enter +1000 Down +1000 Esc",
                  Start + "clear@1000 fig*1 clear@1125 poly@1125 close@2000", 3000},
        CycleCase{"AltF9ActsAsP", "Enter +1000 Alt+F9 +1000 Esc",
                  Start + "clear@1000 fig*1 clear@1125 poly@1125 close@2000", 3000},
        CycleCase{"UpActsAsH", "Enter +1000 Up +1000 x +1000 Esc",
                  Start + "clear@1000 fig*1 help@1125 back@2000 clear@2000 fig*8 close@3000", 4000},
        CycleCase{"AltF1ActsAsH", "Enter +1000 Alt+F1 +1000 x +1000 Esc",
                  Start + "clear@1000 fig*1 help@1125 back@2000 clear@2000 fig*8 close@3000", 4000},
        CycleCase{"F1ClearsTwice", "Enter +1000 F1 +1000 Esc",
                  Start + "clear@1000 fig*1 clear@1125 fig*7 close@2000", 3000},
        CycleCase{"UpOnFirstHelp", "Up +1000 Esc", "help@0 back@0 clear@0 fig*1 help@125", 2000,
                  EndScreen::BannerOnly},
        CycleCase{"DownOnHelpFromRandom", "Enter +1000 H +500 Down +1000 Esc",
                  Start + "help@1000 back@1500 clear@1500 fig*1 clear@1625 poly@1625 close@2500", 3500},
        CycleCase{"UpInPolygon", "Enter +1000 P +1000 Up +1000 x +1000 Esc",
                  Start + "clear@1000 poly@1000 clear@2000 fig*1 help@2125 back@3000 clear@3000 fig*8 close@4000",
                  5000},
        CycleCase{"DownInPolygon", "Enter +1000 P +1000 Down +1000 Esc",
                  Start + "clear@1000 poly@1000 clear@2000 fig*1 clear@2125 poly@2125 close@3000", 4000},
        CycleCase{"UpOnHelpFromPolygon", "Enter +1000 P +1000 H +500 Up +500 x +1000 Esc",
                  Start +
                      "clear@1000 poly@1000 help@2000 back@2500 clear@2500 poly@2500 help@2501 back@3000 clear@3000 "
                      "poly@3000 close@4000",
                  5000},
        CycleCase{"DownOnHelpFromPolygon", "Enter +1000 P +1000 H +500 Down +1000 Esc",
                  Start + "clear@1000 poly@1000 help@2000 back@2500 clear@2500 poly@2500 clear@2501 fig*8 close@3501",
                  4501},
        // 300 figures, then a fresh screen when no key is waiting.
        CycleCase{"ClearsAfter300Figures", "Enter +40000 Esc", "help@0 back@0 clear@0 fig*300 clear@37500 fig*20 close@40000",
                  41000},
        // A key waiting at the 300th figure is handled before any clear.
        CycleCase{"KeyAtThe300thFigure", "Enter +37500 Esc", "help@0 back@0 clear@0 fig*300 close@37500", 38500},
        CycleCase{"KeyJustAfterThe300thFigure", "Enter +37501 Esc",
                  "help@0 back@0 clear@0 fig*300 clear@37500 fig*1 close@37625", 38625}),
    [](const testing::TestParamInfo<CycleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace demotest
