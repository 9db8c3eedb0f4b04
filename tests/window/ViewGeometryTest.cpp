// The window's choice of its own size: --scale times the text screen, else the text
// screen at a whole scale or up to 1024x768 where the desktop has room. (Where the picture
// goes inside it is the stage's rule, tested in tests/stage.)
#include <gtest/gtest.h>

#include "host/window/ViewGeometry.h"

namespace {

using host::window::Size;

TEST(ViewGeometryTest, ScaledSizeIsTheModes4By3PictureTimesTheScale) {
  EXPECT_EQ(host::window::ScaledSize(640, 1), (Size{640, 480}));
  EXPECT_EQ(host::window::ScaledSize(640, 2), (Size{1280, 960}));
  EXPECT_EQ(host::window::ScaledSize(720, 1), (Size{720, 540}));
}

TEST(ViewGeometryTest, FitScaleIsTheLargestWholeScaleThatFitsAndAtLeastOne) {
  EXPECT_EQ(host::window::FitScale(640, {1008, 720}), 1);
  EXPECT_EQ(host::window::FitScale(640, {1904, 1032}), 2);
  EXPECT_EQ(host::window::FitScale(320, {1904, 1032}), 4);  // the height is the limit
  EXPECT_EQ(host::window::FitScale(640, {600, 400}), 1);    // a desktop smaller than the picture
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
    const Size size = host::window::WindowSizeFor(c.area);
    EXPECT_EQ(size, c.expected) << c.area.width << "x" << c.area.height << " gave " << size.width << "x" << size.height;
    EXPECT_LE(size.width, c.area.width);
    EXPECT_LE(size.height, c.area.height);
  }
  EXPECT_EQ(host::window::Largest4By3({1000, 700}), (Size{933, 700}));
  EXPECT_EQ(host::window::Largest4By3({400, 600}), (Size{400, 300}));
}

}  // namespace
