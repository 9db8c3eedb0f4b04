// The window's scaling rule: 4:3 on a PC monitor, whole-number scales where they fit,
// letter-boxed; and which source row and column each window pixel shows.
#include <gtest/gtest.h>

#include <vector>

#include "host/window/ViewGeometry.h"

namespace {

using window::PictureRect;
using window::Rect;
using window::Size;
using window::SourceRow;

TEST(ViewGeometryTest, EveryModeIsShownAt4By3) {
  EXPECT_EQ(window::MonitorHeight(640), 480);  // 640x480, 640x400 text, 640x350, 640x200
  EXPECT_EQ(window::MonitorHeight(720), 540);  // Hercules 720x348, PC 3270 720x350
  EXPECT_EQ(window::MonitorHeight(320), 240);
  EXPECT_EQ(window::MonitorHeight(1024), 768);
  EXPECT_EQ(window::ScaledSize(640, 2), (Size{1280, 960}));
  EXPECT_EQ(window::ScaledSize(720, 1), (Size{720, 540}));
}

TEST(ViewGeometryTest, FitScaleIsTheLargestWholeScaleThatFitsAndAtLeastOne) {
  EXPECT_EQ(window::FitScale(640, {1008, 720}), 1);
  EXPECT_EQ(window::FitScale(640, {1904, 1032}), 2);
  EXPECT_EQ(window::FitScale(320, {1904, 1032}), 4);  // the height is the limit
  EXPECT_EQ(window::FitScale(640, {600, 400}), 1);    // a desktop smaller than the picture
}

TEST(ViewGeometryTest, PictureIsScaledWholeWhereItFitsElseFittedAndCentred) {
  struct Case {
    int sourceWidth;
    Size output;
    Rect expected;
  } cases[] = {
      {640, {640, 480}, {0, 0, 640, 480}},
      {640, {1280, 960}, {0, 0, 1280, 960}},
      {640, {1000, 500}, {180, 10, 640, 480}},    // 1x, bars all round
      {640, {1920, 1080}, {320, 60, 1280, 960}},  // 2x: the height decides
      {720, {1600, 1200}, {80, 60, 1440, 1080}},
      {640, {1279, 959}, {319, 239, 640, 480}},   // one pixel short of 2x is 1x
      {640, {500, 300}, {50, 0, 400, 300}},       // below 1x: height-limited 4:3
      {640, {400, 600}, {0, 150, 400, 300}},      // below 1x: width-limited
      {1024, {1000, 700}, {33, 0, 933, 700}},
      {640, {0, 0}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PictureRect(c.sourceWidth, c.output), c.expected)
        << c.sourceWidth << " in " << c.output.width << "x" << c.output.height;
  }
}

TEST(ViewGeometryTest, SourceRowIsUnderTheCentreOfEachWindowRow) {
  // 640x200 on 480 rows: 2, 3, 2, 3, ... window rows per PC row, as a monitor drew them.
  const std::vector<int> first = {0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4};
  for (size_t row = 0; row < first.size(); ++row) {
    EXPECT_EQ(SourceRow(static_cast<int>(row), 200, 480), first[row]) << row;
  }
  for (const auto& [sourceRows, destRows] : std::vector<std::pair<int, int>>{{200, 480}, {350, 960}, {400, 480},
                                                                              {348, 540}, {480, 300}}) {
    std::vector<int> shownOn(static_cast<size_t>(sourceRows), 0);
    int previous = 0;
    for (int row = 0; row < destRows; ++row) {
      const int source = SourceRow(row, sourceRows, destRows);
      ASSERT_GE(source, previous) << sourceRows << "->" << destRows << " row " << row;
      ASSERT_LT(source, sourceRows);
      previous = source;
      ++shownOn[static_cast<size_t>(source)];
    }
    EXPECT_EQ(SourceRow(destRows - 1, sourceRows, destRows), sourceRows - 1);
    if (destRows >= sourceRows) {
      // Stretching: every row shows, on whole and near-equal numbers of window rows.
      const int least = destRows / sourceRows;
      for (int count : shownOn) {
        EXPECT_GE(count, least) << sourceRows << "->" << destRows;
        EXPECT_LE(count, least + 1) << sourceRows << "->" << destRows;
      }
    }
  }
  // A whole scale N shows column x on window columns N x .. N x + N - 1.
  for (int column = 0; column < 1280; ++column) ASSERT_EQ(window::SourceColumn(column, 640, 1280), column / 2);
  for (int row = 0; row < 480; ++row) ASSERT_EQ(SourceRow(row, 480, 480), row);
}

TEST(ViewGeometryTest, TheRunsWindowIsTheTextScreenWholeOrUpTo1024x768WhereTheDesktopHasRoom) {
  struct Case {
    Size area;  // the desktop's area for windows less the frame
    Size expected;
  } cases[] = {
      {{1920, 1050}, {1280, 960}},  // 2 x 640x480; 1024x768 shown once inside it
      {{1364, 743}, {990, 743}},    // 1366x768 under openbox: 1024x768 scaled to 97%
      {{1366, 768}, {1024, 768}},   // 1366x768 bare: the 1024x768 mode at 1x
      {{1278, 695}, {926, 695}},
      {{798, 545}, {726, 545}},     // 800x600 with frame and panel: still above 640x480
      {{800, 600}, {800, 600}},
      {{2560, 1400}, {1280, 960}},  // wider than 1024x768: the text screen twice
      {{3840, 2100}, {2560, 1920}},
      {{600, 400}, {533, 400}},     // below 640x480: the largest 4:3
      {{0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    const Size size = window::WindowSizeFor(c.area);
    EXPECT_EQ(size, c.expected) << c.area.width << "x" << c.area.height << " gave " << size.width << "x" << size.height;
    EXPECT_LE(size.width, c.area.width);
    EXPECT_LE(size.height, c.area.height);
  }
  EXPECT_EQ(window::Largest4By3({1000, 700}), (Size{933, 700}));
  EXPECT_EQ(window::Largest4By3({400, 600}), (Size{400, 300}));
}

}  // namespace
