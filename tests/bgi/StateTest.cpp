// The library's state: the defaults that InitGraph and SetGraphMode set, the settings
// and their refusals, colours above GetMaxColor, the current point, the text mode in
// between, CloseGraph, and calls made before there is anything to draw on.
#include <gtest/gtest.h>

#include <bit>

#include "TestPc.h"
#include "platform/bgi/DriverImages.h"
#include "platform/bgi/Styles.h"

namespace bgitest {
namespace {

using bgi::AdapterKind;

// Takes sizes, not last coordinates: the viewport's right and bottom are inclusive, so a width of
// 640 must give 639. The aspect ratio is left to the callers because it varies with the mode.
void ExpectDefaults(TestPc& pc, int width, int height, int maxColor) {
  const bgi::raster::DrawState& s = pc.Library().DrawingState();
  EXPECT_EQ(s.view.left, 0);
  EXPECT_EQ(s.view.top, 0);
  EXPECT_EQ(s.view.right, width - 1);
  EXPECT_EQ(s.view.bottom, height - 1);
  EXPECT_TRUE(s.view.clip);
  EXPECT_EQ(s.color, maxColor);
  EXPECT_EQ(s.fillColor, maxColor);
  // Pattern 1 is the solid one, with all eight rows 0xFF.
  EXPECT_EQ(s.fillPattern, *bgi::PredefinedFillPattern(1));
  EXPECT_EQ(s.linePattern, 0xFFFF);
  EXPECT_EQ(s.thickness, 1);
  EXPECT_EQ(s.writeMode, bgi::raster::WriteMode::Copy);
  const bgi::TextSettings& t = pc.Library().TextState();
  EXPECT_EQ(t.font, 0);
  EXPECT_EQ(t.direction, bgi::TextDirection::Horizontal);
  EXPECT_EQ(t.size, 1);
  EXPECT_EQ(t.horizontal, bgi::HorizontalJustify::Left);
  EXPECT_EQ(t.vertical, bgi::VerticalJustify::Top);
  EXPECT_EQ(pc.Library().CurrentPoint().x, 0);
  EXPECT_EQ(pc.Library().CurrentPoint().y, 0);
}

// Moves the settings that ExpectDefaults checks off their defaults and leaves pixels behind, so
// that a later reset or clear has something to undo. LineTo has to follow SetViewPort, which sends
// the current point back to the origin.
void ChangeEverything() {
  SetTextStyle(0, 1, 4);
  SetTextJustify(2, 0);
  SetWriteMode(1);
  SetViewPort(10, 10, 100, 90, false);
  SetColor(3);
  SetFillStyle(7, 2);
  SetLineStyle(3, 0, 3);
  LineTo(20, 20);
  Bar(0, 0, 5, 5);
}

TEST(DefaultsTest, InitGraphSetsThem) {
  TestPc pc;
  pc.RegisterImages();
  ASSERT_EQ(pc.Init(VGA, 2), grOk);
  ExpectDefaults(pc, 640, 480, 15);
  EXPECT_EQ(pc.Library().DrawingState().aspectX, 10000);
  EXPECT_EQ(pc.Library().DrawingState().aspectY, 10000);
}

TEST(DefaultsTest, SetGraphModePutsThemBackAndClearsTheScreen) {
  TestPc pc({AdapterKind::Ega, 1024});
  pc.RegisterImages();
  ASSERT_EQ(pc.Init(EGA, 1), grOk);
  ChangeEverything();
  // Goes through text mode first, so SetGraphMode has to bring graphics back as well as reset the
  // settings.
  RestoreCrtMode();
  EXPECT_FALSE(pc.Video().Graphics());
  SetGraphMode(1);
  EXPECT_EQ(GraphResult(), grOk);
  ASSERT_TRUE(pc.Video().Graphics());
  ExpectDefaults(pc, 640, 350, 15);
  // The ratio is in ten-thousandths: 7292 makes a circle of radius 100 about 73 rows high from its
  // centre.
  EXPECT_EQ(pc.Library().DrawingState().aspectX, 7292);
  // The area to leave out has no size, so non-zero pixels are counted over the whole screen.
  EXPECT_EQ(NonZeroOutside(pc.Video(), 0, 0, 0, 0), 0) << "the screen is cleared";

  // Also straight from graphics, and into another mode of the same driver.
  ChangeEverything();
  SetGraphMode(0);
  ExpectDefaults(pc, 640, 200, 15);
  EXPECT_EQ(pc.Video().Mode().mode, 0);
  EXPECT_EQ(NonZeroOutside(pc.Video(), 0, 0, 0, 0), 0);
}

TEST(DefaultsTest, SetGraphModeRefusesWhatTheDriverCannotSet) {
  TestPc pc;
  pc.RegisterImages();
  ASSERT_EQ(pc.Init(VGA, 2), grOk);
  // Mode 3 is refused for this driver, and the refusal must not disturb the mode already set: the
  // height stays 480.
  SetGraphMode(3);
  EXPECT_EQ(GraphResult(), grInvalidMode);
  EXPECT_EQ(pc.Video().Height(), 480);
}

TEST(SettingsTest, RefusedSettingsLeaveTheOldOnes) {
  TestPc pc;
  pc.RegisterImages();
  ASSERT_EQ(pc.Init(VGA, 2), grOk);
  // These values differ from the defaults, so a refused call that reset a setting instead of
  // keeping it would be noticed too. Thickness, for one, is 3 here and 1 by default.
  SetViewPort(1, 2, 30, 40, true);
  SetLineStyle(1, 0, 3);
  SetFillStyle(4, 6);
  SetTextJustify(1, 1);
  // Copies, not references, so they keep the old values while the library's own state is exposed
  // to the calls below.
  const bgi::raster::DrawState before = pc.Library().DrawingState();
  const bgi::TextSettings textBefore = pc.Library().TextState();

  struct Refusal {
    const char* call;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing.
    void (*run)();
    int16_t code;
  };
  // Several rows sit just past a limit: 640 is one column beyond the last, 639, and line style 5
  // is one beyond style 4, which takes the caller's pattern. Fill style 12 has no predefined
  // pattern.
  const Refusal refusals[] = {
      {"SetViewPort beyond the screen", [] { SetViewPort(0, 0, 640, 479, true); }, grError},
      {"SetViewPort negative", [] { SetViewPort(-1, 0, 10, 10, true); }, grError},
      {"SetViewPort inverted", [] { SetViewPort(20, 0, 10, 10, true); }, grError},
      {"SetFillStyle user pattern", [] { SetFillStyle(12, 1); }, grError},
      {"SetLineStyle style 5", [] { SetLineStyle(5, 0, 1); }, grError},
      {"SetLineStyle thickness 2", [] { SetLineStyle(0, 0, 2); }, grError},
      {"SetWriteMode 2", [] { SetWriteMode(2); }, grError},
      {"SetTextJustify 3", [] { SetTextJustify(3, 0); }, grError},
      {"SetTextJustify vertical 3", [] { SetTextJustify(0, 3); }, grError},
      {"SetTextStyle font 11", [] { SetTextStyle(11, 0, 1); }, grInvalidFontNum},
      {"SetTextStyle stroked font", [] { SetTextStyle(1, 0, 1); }, grFontNotFound},
  };
  for (const Refusal& r : refusals) {
    r.run();
    EXPECT_EQ(GraphResult(), r.code) << r.call;
    const bgi::raster::DrawState& after = pc.Library().DrawingState();
    EXPECT_EQ(after.view.right, before.view.right) << r.call;
    EXPECT_EQ(after.view.left, before.view.left) << r.call;
    EXPECT_EQ(after.linePattern, before.linePattern) << r.call;
    EXPECT_EQ(after.thickness, before.thickness) << r.call;
    EXPECT_EQ(after.fillPattern, before.fillPattern) << r.call;
    EXPECT_EQ(after.fillColor, before.fillColor) << r.call;
    EXPECT_EQ(after.writeMode, before.writeMode) << r.call;
    EXPECT_EQ(pc.Library().TextState().horizontal, textBefore.horizontal) << r.call;
    EXPECT_EQ(pc.Library().TextState().vertical, textBefore.vertical) << r.call;
    EXPECT_EQ(pc.Library().TextState().size, textBefore.size) << r.call;
  }
  // The message names the font file last looked for, so this depends on the stroked font row
  // having run in the loop above.
  EXPECT_EQ(GraphErrorMsg(grFontNotFound), "Font file not found (TRIP.CHR)");
}

TEST(SettingsTest, TextSizeIsKeptBetweenOneAndTen) {
  TestPc pc;
  pc.RegisterImages();
  ASSERT_EQ(pc.Init(VGA, 2), grOk);
  // Sizes out of range are clamped, not refused: 0 becomes 1, while 11 and 999 become 10.
  for (auto [asked, kept] : std::vector<std::pair<uint16_t, int>>{{0, 1}, {1, 1}, {7, 7}, {10, 10}, {11, 10}, {999, 10}}) {
    SetTextStyle(0, 0, asked);
    EXPECT_EQ(pc.Library().TextState().size, kept) << asked;
  }
  SetTextStyle(0, 1, 2);
  EXPECT_EQ(pc.Library().TextState().direction, bgi::TextDirection::Vertical);
}

// Colour numbers above GetMaxColor are drawn as GetMaxColor.
TEST(ColourTest, AboveTheMaximumDrawsTheMaximum) {
  TestPc pc({AdapterKind::Cga, 1024});
  pc.RegisterImages();
  // This mode has two colours, 0 and 1, so 14 and 200 below both come down to 1.
  ASSERT_EQ(pc.Init(CGA, 4), grOk);
  ASSERT_EQ(GetMaxColor(), 1);
  SetColor(14);
  EXPECT_EQ(pc.Library().DrawingState().color, 1);
  SetFillStyle(1, 200);
  EXPECT_EQ(pc.Library().DrawingState().fillColor, 1);
  // Both corners belong to the bar: columns 2 to 4 and rows 1 to 2 give the two rows of three
  // pixels in the picture below, where a dot stands for 0.
  Bar(2, 1, 4, 2);
  EXPECT_EQ(CompareRegion(pc.Video(), 0, 0, {"......", "..111.", "..111.", "......"}), "");

  // The flood fill's border too: a circle in "14" holds a fill bounded by "14".
  SetFillStyle(1, 9);
  Circle(100, 100, 10);
  // The circle was drawn in 1, so the border 14 has to be reduced to 1 as well. Otherwise the fill
  // would find no border pixel and spread over the screen.
  FloodFill(100, 100, 14);
  // Pixels are stored row by row, one element each: (100, 100) is at 100 * 640 + 100 = 64100.
  const auto at = [&](int x, int y) { return pc.Video().Pixels()[y * 640 + x]; };
  EXPECT_EQ(at(100, 100), 1);
  EXPECT_EQ(at(100, 120), 0) << "the fill stayed inside the circle";
  EXPECT_EQ(at(300, 150), 0);
}

TEST(ColourTest, SixteenColourModesKeepTheirColours) {
  TestPc pc;
  pc.RegisterImages();
  // This mode has four colours, so 2 is kept as it is and 15 becomes 3.
  ASSERT_EQ(pc.Init(EGA64, 1), grOk);
  EXPECT_EQ(GetMaxColor(), 3);
  SetColor(2);
  EXPECT_EQ(pc.Library().DrawingState().color, 2);
  SetColor(15);
  EXPECT_EQ(pc.Library().DrawingState().color, 3);
}

// Bars go through the viewport: relative to its corner, clipped to it.
TEST(ViewPortTest, DrawingIsRelativeAndClipped) {
  TestPc pc;
  pc.RegisterImages();
  ASSERT_EQ(pc.Init(VGA, 2), grOk);
  SetViewPort(3, 2, 12, 9, true);
  SetFillStyle(1, 5);
  // With the corner at (3, 2), this covers columns 4 to 7 and rows 3 to 5 of the screen.
  Bar(1, 1, 4, 3);
  // Starts at screen position (11, 8) and would run far past the window, but the clip at (12, 9)
  // leaves two pixels by two.
  Bar(8, 6, 20, 20);
  const std::vector<std::string> expected = {
      "...............", "...............", "...............", "....5555.......",
      "....5555.......", "....5555.......", "...............", "...............",
      "...........55..", "...........55..", "...............",
  };
  EXPECT_EQ(CompareRegion(pc.Video(), 0, 0, expected), "");
  EXPECT_EQ(NonZeroOutside(pc.Video(), 0, 0, 15, 11), 0);

  // Clipping off: the same bar runs on to the screen's edge.
  SetViewPort(3, 2, 12, 9, false);
  // The far corner is now (3 + 20, 2 + 9) = (23, 11), outside the window. That is the pixel
  // checked below.
  Bar(8, 6, 20, 9);
  EXPECT_EQ(pc.Video().Pixels()[11 * 640 + 23], 5);
}

TEST(CurrentPointTest, MovesAsEachCallSays) {
  TestPc pc;
  pc.RegisterImages();
  ASSERT_EQ(pc.Init(VGA, 2), grOk);
  // Turns the point into a pair of ints, so that it can be compared directly with the expected
  // positions.
  const auto point = [&] {
    const bgi::raster::Point p = pc.Library().CurrentPoint();
    return std::pair<int, int>(p.x, p.y);
  };
  Circle(50, 40, 5);
  EXPECT_EQ(point(), std::pair(50, 40)) << "Circle: to the centre";
  FloodFill(50, 40, 15);
  SetLineStyle(1, 0, 3);
  EXPECT_EQ(point(), std::pair(50, 40)) << "FloodFill and SetLineStyle leave it";
  Line(1, 2, 3, 4);
  Bar(5, 5, 9, 9);
  EXPECT_EQ(point(), std::pair(50, 40)) << "Line and Bar leave it";
  LineTo(70, 60);
  EXPECT_EQ(point(), std::pair(70, 60));
  SetViewPort(100, 100, 200, 200, true);
  EXPECT_EQ(point(), std::pair(0, 0)) << "SetViewPort: the window's origin";
  // Moves off the origin first, since ClearDevice could not otherwise be seen to put the point
  // back.
  LineTo(5, 5);
  ClearDevice();
  EXPECT_EQ(point(), std::pair(0, 0));
}

TEST(CurrentPointTest, LineToStartsThere) {
  TestPc pc;
  pc.RegisterImages();
  ASSERT_EQ(pc.Init(VGA, 2), grOk);
  // Setting the window also puts the current point at its corner, screen position (2, 1). The line
  // to (5, 0) then covers columns 2 to 7, six pixels with both ends included.
  SetViewPort(2, 1, 30, 20, true);
  SetColor(7);
  LineTo(5, 0);  // from the window's origin
  EXPECT_EQ(CompareRegion(pc.Video(), 0, 0, {"........", "..777777", "........"}), "");
}

TEST(ClearDeviceTest, ClearsTheWholeScreenNotJustTheViewport) {
  TestPc pc;
  pc.RegisterImages();
  ASSERT_EQ(pc.Init(VGA, 2), grOk);
  // Lights the whole screen while the viewport still covers it. Had ClearDevice cleared just the
  // small window set next, the rest would stay lit.
  Bar(0, 0, 639, 479);
  SetViewPort(10, 10, 20, 20, true);
  ClearDevice();
  EXPECT_EQ(NonZeroOutside(pc.Video(), 0, 0, 0, 0), 0);
}

// Every drawing call, for the tests of calls where nothing may be drawn.
void DrawEverything() {
  // File-wide shape data for FillPoly, whose first argument must match the three points. The list
  // of calls ends with ClearDevice, which would wipe the earlier shapes in graphics mode, so
  // callers compare the video's version instead of looking for pixels.
  static const PointType triangle[3] = {{1, 1}, {30, 5}, {10, 20}};
  Circle(10, 10, 5);
  Line(0, 0, 50, 50);
  LineTo(30, 30);
  Bar(1, 1, 20, 20);
  FillEllipse(40, 40, 10, 5);
  PieSlice(40, 40, 0, 90, 10);
  FillPoly(3, triangle);
  FloodFill(5, 5, 15);
  OutTextXY(5, 5, "text");
  ClearDevice();
}

TEST(TextModeTest, RestoreCrtModeBlanksTheTextAndStopsDrawing) {
  TestPc pc;
  pc.RegisterImages();
  ASSERT_EQ(pc.Init(VGA, 2), grOk);
  // Put there while graphics is on, so the blank found after RestoreCrtMode shows that the old
  // text was wiped on the way back.
  pc.Video().Cell(3, 4).ch = 'X';
  RestoreCrtMode();
  ASSERT_FALSE(pc.Video().Graphics());
  EXPECT_EQ(pc.Video().Cell(3, 4).ch, ' ');
  // 3 is the BIOS number of the 80-column colour text mode.
  EXPECT_EQ(pc.Video().BiosMode(), 3);
  pc.Video().Cell(1, 1).ch = 'T';  // the program's text screen
  // Read after the 'T' is written, so the drawing calls are the only thing between the two
  // readings.
  const uint64_t version = pc.Video().Version();
  DrawEverything();
  EXPECT_EQ(pc.Video().Version(), version) << "nothing is drawn in text mode";
  EXPECT_EQ(pc.Video().Cell(1, 1).ch, 'T');
  // Drawing in text mode is ignored without an error, unlike drawing after CloseGraph, which
  // reports grNoInitGraph.
  EXPECT_EQ(GraphResult(), grOk);
  // The mode's figures stay readable.
  EXPECT_EQ(GetMaxX(), 639);
  RestoreCrtMode();
  EXPECT_EQ(pc.Video().Cell(1, 1).ch, 'T') << "a second RestoreCrtMode leaves the text alone";
}

TEST(TextModeTest, MonochromeTextDisplayComesBackAsModeSeven) {
  // Built by hand because the machine needs its own configuration. The order matters: the library
  // refers to the machine, and the two scopes come last so that they end before the objects they
  // make current.
  dos::MachineConfig config;
  config.monoText = true;
  host::HeadlessHost headless;
  dos::Machine machine(config, headless.Host());
  bgi::Library library(machine, {AdapterKind::Herc, 1024});
  dos::MachineScope machineScope(machine);
  bgi::LibraryScope libraryScope(library);
  // Needs the library scope above, as the routine works on the current library. A negative result
  // is an error code.
  ASSERT_GE(RegisterBGIdriver(HercDriverImage()), 0);
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  ASSERT_EQ(GraphResult(), grOk);
  RestoreCrtMode();
  // 7 is the BIOS number of the monochrome text mode, in place of 3 on a colour display.
  EXPECT_EQ(machine.GetVideo().BiosMode(), 7);
}

TEST(CloseGraphTest, BackToTextAndUninstalled) {
  TestPc pc;
  pc.RegisterImages();
  ASSERT_EQ(pc.Init(VGA, 2), grOk);
  CloseGraph();
  EXPECT_FALSE(pc.Video().Graphics());
  EXPECT_FALSE(pc.Library().Initialised());
  // CloseGraph drops the mode's figures, whereas RestoreCrtMode keeps them and GetMaxX still gives
  // 639.
  EXPECT_EQ(GetMaxX(), 0);
  const uint64_t version = pc.Video().Version();
  DrawEverything();
  EXPECT_EQ(GraphResult(), grNoInitGraph);
  SetColor(3);
  EXPECT_EQ(GraphResult(), grNoInitGraph);
  // SetGraphMode can return from RestoreCrtMode but not from CloseGraph; after that it takes a new
  // InitGraph.
  SetGraphMode(2);
  EXPECT_EQ(GraphResult(), grNoInitGraph);
  EXPECT_FALSE(pc.Video().Graphics());
  EXPECT_EQ(pc.Video().Version(), version);
  EXPECT_EQ(GraphErrorMsg(grNoInitGraph), "(BGI) graphics not installed");
  // The driver table outlives it: InitGraph works again with the registered images.
  EXPECT_EQ(pc.Init(Detect, 0), grOk);
}

TEST(BeforeInitGraphTest, NothingHappensAndTheStatusSaysNotInstalled) {
  TestPc pc;
  // Taken before any call, so it also covers RestoreCrtMode, SetGraphMode and CloseGraph, which
  // must leave the screen alone when no graphics was started.
  const uint64_t version = pc.Video().Version();
  DrawEverything();
  ChangeEverything();
  RestoreCrtMode();
  SetGraphMode(0);
  CloseGraph();
  EXPECT_EQ(GraphResult(), grNoInitGraph);
  EXPECT_EQ(pc.Video().Version(), version);
  EXPECT_FALSE(pc.Video().Graphics());
  EXPECT_EQ(GetMaxX(), 0);
  EXPECT_EQ(GetMaxY(), 0);
  EXPECT_EQ(GetMaxColor(), 0);
}

TEST(BeforeInitGraphTest, WithoutAnyLibraryTheRoutinesAreHarmless) {
  // Holds only if the earlier tests have given up their libraries; with one still current, the
  // calls below would reach it.
  ASSERT_FALSE(bgi::HasCurrentLibrary());
  DrawEverything();
  ChangeEverything();
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  // InitGraph reports failure through its driver argument too: the Detect passed in is overwritten
  // with the error code.
  EXPECT_EQ(driver, grNoInitGraph);
  EXPECT_EQ(GraphResult(), grNoInitGraph);
  // The lack of a library is reported ahead of anything about the empty image.
  EXPECT_EQ(RegisterBGIdriver({}), grNoInitGraph);
  EXPECT_EQ(GetMaxX(), 0);
  // The brackets are empty because there is no library to remember a file name.
  EXPECT_EQ(GraphErrorMsg(grFileNotFound), "Device driver file not found ()");
  EXPECT_THROW(bgi::CurrentLibrary(), std::logic_error);
}

// The predefined patterns are what their names say.
TEST(PatternTest, NamesMatchTheBitmaps) {
  // Dereferences the optional result, so it may be called only with numbers that have a predefined
  // pattern; 12 has none.
  const auto pattern = [](uint16_t n) { return *bgi::PredefinedFillPattern(n); };
  for (uint8_t row : pattern(0)) EXPECT_EQ(row, 0x00);
  for (uint8_t row : pattern(1)) EXPECT_EQ(row, 0xFF);
  for (uint8_t row : pattern(2)) EXPECT_TRUE(row == 0x00 || row == 0xFF) << "lines are horizontal";
  // Going down a row, "/" moves left (towards bit 7), "\" right.
  for (uint16_t n : {3, 4}) {
    // Bit 7 is the leftmost pixel, so rotating left by one moves a row one pixel left: 0x01
    // becomes 0x02, then 0x04, and 0x80 wraps round to 0x01. Stops at row 6 because each row is
    // compared with the next.
    for (int y = 0; y < 7; ++y) EXPECT_EQ(pattern(n)[y + 1], std::rotl(pattern(n)[y], 1)) << n << " row " << y;
  }
  for (uint16_t n : {5, 6}) {
    for (int y = 0; y < 7; ++y) EXPECT_EQ(pattern(n)[y + 1], std::rotr(pattern(n)[y], 1)) << n << " row " << y;
  }
  // Counts the lit pixels of the 8 by 8 pattern: 0 for the empty one and 64 for the solid one.
  const auto ones = [&](uint16_t n) {
    int count = 0;
    for (uint8_t row : pattern(n)) count += std::popcount(row);
    return count;
  };
  EXPECT_LT(ones(3), ones(4)) << "light slashes are lighter";
  EXPECT_LT(ones(6), ones(5)) << "light backslashes are lighter";
  EXPECT_LT(ones(10), ones(11)) << "wide dots are sparser than close dots";
  for (uint16_t a = 0; a < bgi::FillStyleCount; ++a) {
    // Starting at a + 1 compares each pair once and never a pattern with itself.
    for (uint16_t b = a + 1; b < bgi::FillStyleCount; ++b) EXPECT_NE(pattern(a), pattern(b)) << a << " " << b;
  }
  EXPECT_FALSE(bgi::PredefinedFillPattern(12));
}

TEST(PatternTest, LineStylesAreDistinctBrokenLines) {
  // Style 0 ignores the caller's pattern and stays solid.
  EXPECT_EQ(*bgi::LineStylePattern(0, 0x1234), 0xFFFF);
  EXPECT_EQ(*bgi::LineStylePattern(4, 0x1234), 0x1234) << "style 4 takes the pattern given";
  // Starts with the solid line, so styles 1 to 3 have to differ from it as well as from one
  // another.
  std::vector<uint16_t> seen{0xFFFF};
  for (uint16_t style : {1, 2, 3}) {
    // The pattern passed is 0, so the non-zero bits must come from the style itself.
    const uint16_t bits = *bgi::LineStylePattern(style, 0);
    EXPECT_NE(bits, 0);
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), bits) == seen.end()) << style;
    seen.push_back(bits);
  }
  // An empty result marks a style that does not exist, the same number SetLineStyle refuses.
  EXPECT_FALSE(bgi::LineStylePattern(5, 0));
}

}  // namespace
}  // namespace bgitest

namespace bgitest {
namespace {

// The extent of the non-zero pixels around (cx, cy) along its row and column.
struct Extent {
  // Distances from the centre in pixels, not coordinates; 0 where nothing is lit on that side.
  int left, right, up, down;
};

// Scans the whole row and column and keeps the farthest lit pixel each way, so gaps don't matter,
// but any other drawing on those two lines would be measured too.
Extent ExtentAround(const dos::Video& video, int cx, int cy) {
  const auto lit = [&](int x, int y) { return video.Pixels()[y * video.Width() + x] != 0; };
  Extent e{0, 0, 0, 0};
  for (int x = 0; x < video.Width(); ++x) {
    // A pixel on the other side gives a negative distance, which the maximum discards: with cx
    // 320, a lit pixel at 220 makes left 100 and leaves right at 0.
    if (lit(x, cy)) e.left = std::max(e.left, cx - x), e.right = std::max(e.right, x - cx);
  }
  for (int y = 0; y < video.Height(); ++y) {
    if (lit(cx, y)) e.up = std::max(e.up, cy - y), e.down = std::max(e.down, y - cy);
  }
  return e;
}

// The mode's aspect ratio reaches the circle: round on VGAHI, squashed on EGAHI.
TEST(CircleAspectTest, VerticalRadiusFollowsTheMode) {
  const struct {
    bgi::AdapterKind adapter;
    int16_t driver, mode;
    // For EGA mode 1 the ratio is 7292, and 100 * 7292 / 10000 = 72.92, rounded to 73.
    int vertical;  // 100 * xAspect / 10000
  } cases[] = {{bgi::AdapterKind::Vga, VGA, 2, 100}, {bgi::AdapterKind::Ega, EGA, 1, 73}, {bgi::AdapterKind::Cga, CGA, 4, 42}};
  for (const auto& c : cases) {
    TestPc pc({c.adapter, 1024});
    pc.RegisterImages();
    ASSERT_EQ(pc.Init(c.driver, c.mode), grOk);
    // Placed to fit all three screens: columns 220 to 420, and rows 0 to 200 at the tallest, on
    // VGA. On CGA's 200 rows the circle takes about 58 to 142.
    Circle(320, 100, 100);
    const Extent e = ExtentAround(pc.Video(), 320, 100);
    // One pixel of slack allows for rounding in the circle's outline.
    EXPECT_NEAR(e.left, 100, 1) << c.driver;
    EXPECT_NEAR(e.right, 100, 1) << c.driver;
    EXPECT_NEAR(e.up, c.vertical, 1) << c.driver;
    EXPECT_NEAR(e.down, c.vertical, 1) << c.driver;
  }
}

}  // namespace
}  // namespace bgitest

namespace bgitest {
namespace {

TEST(ErrorTextTest, EveryCodeHasItsText) {
  TestPc pc;
  int16_t driver = IBM8514, mode = 0;
  // Meant to fail, with no image registered and no such directory. The attempt leaves IBM8514.BGI
  // as the file name that the texts for -3 and -4 quote.
  InitGraph(driver, mode, "/no/such/dir");  // the last driver file looked for
  SetTextStyle(3, 0, 1);                   // not initialised: the font is not looked for
  // The brackets for -8 and -13 are empty because no font file has been looked for. Codes without
  // a text of their own, such as -15, 1 and both ends of the 16-bit range, fall back to "Graphics
  // error" with the number.
  const std::pair<int16_t, std::string> texts[] = {
      {0, "No error"},
      {-1, "(BGI) graphics not installed"},
      {-2, "Graphics hardware not detected"},
      {-3, "Device driver file not found (IBM8514.BGI)"},
      {-4, "Invalid device driver file (IBM8514.BGI)"},
      {-5, "Not enough memory to load driver"},
      {-6, "Out of memory in scan fill"},
      {-7, "Out of memory in flood fill"},
      {-8, "Font file not found ()"},
      {-9, "Not enough memory to load font"},
      {-10, "Invalid graphics mode for selected driver"},
      {-11, "Graphics error"},
      {-12, "Graphics I/O error"},
      {-13, "Invalid font file ()"},
      {-14, "Invalid font number"},
      {-15, "Graphics error (-15)"},
      {-18, "Invalid version number"},
      {-32768, "Graphics error (-32768)"},
      {1, "Graphics error (1)"},
      {9, "Graphics error (9)"},
      {32767, "Graphics error (32767)"},
  };
  for (const auto& [code, text] : texts) EXPECT_EQ(GraphErrorMsg(code), text) << code;
}

}  // namespace
}  // namespace bgitest
