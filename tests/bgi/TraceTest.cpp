// The trace: one line per call that changes or draws something, exactly in the
// command's trace format, with the PC's clock; no lines for queries or for the
// library's calls of itself.
#include <gtest/gtest.h>

#include "TestPc.h"
#include "platform/bgi/DriverImages.h"
#include "platform/bgi/Trace.h"

namespace bgitest {
namespace {

// Pins the text of the library's trace by making graphics calls while a TestPc is alive and
// comparing the lines they leave. This first test compares the raw text, clock included; most
// others use TakeTrace, which drops the clock, and call it once after start-up to throw away the
// set-up lines. An InitGraph line shows the driver, mode and path passed in, then the driver and
// mode left in the variables, then the result.
TEST(TraceTest, WritesTheDocumentedLinesWithTheClock) {
  TestPc pc;
  pc.RegisterImages();
  InstallUserDriver("BGI256", nullptr);
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  SetTextJustify(1, 2);
  SetViewPort(0, 0, 639, 479, true);
  // Only the delays move the clock here; the calls themselves take no time. So the lines that
  // follow carry 1000, then 1125 and 1250 after the two delays of 125.
  pc.Machine().DelayMs(1000);
  SetColor(5);
  SetFillStyle(7, 5);
  Bar(211, 87, 300, 97);
  pc.Machine().DelayMs(125);
  SetLineStyle(3, 0, 3);
  pc.Machine().DelayMs(125);
  const PointType points[3] = {{10, 20}, {300, 40}, {150, 400}};
  FillPoly(3, points);
  EXPECT_EQ(pc.RawTrace(),
            "0 RegisterBGIdriver \"CGA\" -> 0\n"
            "0 RegisterBGIdriver \"EGAVGA\" -> 2\n"
            "0 RegisterBGIdriver \"HERC\" -> 6\n"
            "0 RegisterBGIdriver \"ATT\" -> 7\n"
            "0 RegisterBGIdriver \"PC3270\" -> 9\n"
            "0 InstallUserDriver \"BGI256\" -> 16\n"
            "0 InitGraph 0 0 \"\" -> 9 2 0\n"
            "0 SetTextJustify 1 2\n"
            "0 SetViewPort 0 0 639 479 1\n"
            "1000 SetColor 5\n"
            "1000 SetFillStyle 7 5\n"
            "1000 Bar 211 87 300 97\n"
            "1125 SetLineStyle 3 0 3\n"
            "1250 FillPoly 3 10 20 300 40 150 400\n");
}

TEST(TraceTest, EveryOtherOperationInItsOwnOrder) {
  TestPc pc;
  pc.RegisterImages();
  ASSERT_EQ(pc.Init(VGA, 2), grOk);
  pc.TakeTrace();
  SetTextStyle(0, 1, 2);
  SetWriteMode(1);
  SetViewPort(1, 2, 300, 200, false);
  Circle(50, 60, 7);
  Line(1, 2, 3, 4);
  LineTo(-5, 6);
  FillEllipse(40, 30, 25, 9);
  PieSlice(70, 80, 0, 314, 39);
  FloodFill(50, 60, 14);
  OutTextXY(319, 469, "17 pts");
  ClearDevice();
  RestoreCrtMode();
  SetGraphMode(2);
  CloseGraph();
  const std::vector<std::string> expected = {
      "SetTextStyle 0 1 2", "SetWriteMode 1",  "SetViewPort 1 2 300 200 0", "Circle 50 60 7",
      "Line 1 2 3 4",       "LineTo -5 6",     "FillEllipse 40 30 25 9",    "PieSlice 70 80 0 314 39",
      "FloodFill 50 60 14", "OutTextXY 319 469 \"17 pts\"", "ClearDevice", "RestoreCrtMode",
      "SetGraphMode 2",     "CloseGraph",
  };
  EXPECT_EQ(pc.TakeTrace(), expected);
}

TEST(TraceTest, QueriesAndTheLibrarysOwnCallsWriteNothing) {
  TestPc pc;
  pc.RegisterImages();
  ASSERT_EQ(pc.Init(VGA, 2), grOk);
  pc.TakeTrace();
  uint16_t x = 0, y = 0;
  GetMaxX();
  GetMaxY();
  GetMaxColor();
  GetAspectRatio(x, y);
  GraphResult();
  GraphErrorMsg(-3);
  EXPECT_TRUE(pc.TakeTrace().empty());
  // SetGraphMode resets every setting without a line for each.
  SetGraphMode(1);
  // The list must hold exactly this one line, so any setting traced during the reset would fail
  // the test.
  EXPECT_EQ(pc.TakeTrace(), std::vector<std::string>{"SetGraphMode 1"});
}

TEST(TraceTest, FailuresAndResults) {
  TestPc pc;
  RegisterBGIdriver(std::vector<uint8_t>{1, 2, 3});
  int16_t driver = 16, mode = 4;
  InitGraph(driver, mode, "/no/such/dir");
  InstallUserDriver("BGI256", nullptr);
  // The failed call left -4 in the variable, so 16 is set again, now that InstallUserDriver has
  // given that number to BGI256.
  driver = 16;
  InitGraph(driver, mode, "/no/such/dir");
  // Here the variable is not set again: it still holds the -3 of the call before, and starting
  // with that gives -4.
  InitGraph(driver, mode, "/no/such/dir");
  SetColor(3);  // before graphics: traced all the same
  EXPECT_EQ(pc.TakeTrace(), (std::vector<std::string>{
                                "RegisterBGIdriver \"\" -> -4",
                                "InitGraph 16 4 \"/no/such/dir\" -> -4 4 -4",
                                "InstallUserDriver \"BGI256\" -> 16",
                                "InitGraph 16 4 \"/no/such/dir\" -> -3 4 -3",
                                "InitGraph -3 4 \"/no/such/dir\" -> -4 4 -4",
                                "SetColor 3",
                            }));
}

TEST(TraceTest, TextsAreQuotedAndEscaped) {
  EXPECT_EQ(bgi::QuoteTraceText(""), "\"\"");
  EXPECT_EQ(bgi::QuoteTraceText("a \"b\" \\c"), "\"a \\\"b\\\" \\\\c\"");
  EXPECT_EQ(bgi::QuoteTraceText("line\nbreak\x7F"), "\"line\\x0Abreak\\x7F\"");
  // The control code 03 is escaped, but the byte DB goes through unchanged.
  EXPECT_EQ(bgi::QuoteTraceText("\x03\xDB"), "\"\\x03\xDB\"");
  TestPc pc;
  OutTextXY(1, 2, "say \"hi\"");
  EXPECT_EQ(pc.TakeTrace(), std::vector<std::string>{"OutTextXY 1 2 \"say \\\"hi\\\"\""});
}

TEST(TraceTest, NoStreamNoTrace) {
  TestPc pc;
  // TestPc has already attached its stream, so it must be taken off before the first traced call.
  pc.Library().SetTrace(nullptr);
  pc.RegisterImages();
  EXPECT_EQ(pc.Init(VGA, 2), grOk);
  EXPECT_EQ(pc.RawTrace(), "");
}

}  // namespace
}  // namespace bgitest
