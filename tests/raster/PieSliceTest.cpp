// DrawPieSlice: angles, wrapping, the whole turn, the empty sweep and the aspect ratio.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "TestPicture.h"

namespace rastertest {
namespace {

TEST(DrawPieSlice, ZeroToNinetyIsTheUpperRightQuarter) {
  TestCanvas canvas(12, 7);
  DrawState state = canvas.State();
  state.color = 1;
  state.fillColor = 2;
  DrawPieSlice(canvas.Get(), state, 3, 5, 0, 90, 4);
  EXPECT_TRUE(Matches(canvas, {
      "............",
      "...111......",
      "...1221.....",
      "...12221....",
      "...12221....",
      "...11111....",
      "............",
  }));
}

// The slice of the demo: from 3 o'clock round to 270 degrees leaves the lower right
// quarter out and everything else of the disc in.
TEST(DrawPieSlice, ThreeQuartersLeaveTheLowerRightQuarter) {
  const int r = 30, c = 35;
  TestCanvas canvas(71, 71), disc(71, 71);
  DrawState state = canvas.State();
  state.color = 1;
  state.fillColor = 2;
  DrawPieSlice(canvas.Get(), state, c, c, 0, 270, r);
  FillEllipseShape(disc.Get(), state, c, c, r, r);
  for (int y = 0; y < 71; ++y)
    for (int x = 0; x < 71; ++x) {
      const int dx = x - c, dy = y - c;
      const bool lowerRight = dx > 0 && dy > 0;
      ASSERT_EQ(canvas.At(x, y) != 0, disc.At(x, y) != 0 && !lowerRight) << dx << "," << dy;
    }
}

// For random sweeps and either aspect ratio: a pixel well inside the sector (by angle)
// and inside the disc is filled, one well outside is untouched.
TEST(DrawPieSlice, FillFollowsTheAngles) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int> angle(0, 359), span(1, 359), radius(10, 60);
  for (int n = 0; n < 150; ++n) {
    const int start = angle(random), sweep = span(random), r = radius(random);
    const int aspectX = n % 2 ? 7292 : 10000;
    const int end = (start + sweep) % 360;  // often below the start: the slice wraps
    TestCanvas canvas(131, 131);
    DrawState state = canvas.State();
    state.color = 1;
    state.fillColor = 2;
    state.aspectX = aspectX;
    DrawPieSlice(canvas.Get(), state, 65, 65, start, end, r);
    const double ry = std::lround(r * aspectX / 10000.0);
    for (int y = 0; y < 131; ++y)
      for (int x = 0; x < 131; ++x) {
        const double dx = x - 65, dy = y - 65;
        const double e = std::hypot(dx / (r + 0.5), dy / (ry + 0.5));
        // The angle of the ellipse's parameter, counter-clockwise from 3 o'clock.
        double t = std::atan2(-dy / (ry + 0.5), dx / (r + 0.5)) * 180 / 3.14159265358979;
        const double into = std::fmod(t - start + 720, 360);  // degrees past the start
        if (std::hypot(dx, dy) < 2) continue;  // both radii start at the centre
        const double margin = 2 + 120 / std::hypot(dx, dy);  // degrees
        // The outline lies within a pixel inside the ellipse's edge, the radii's ends
        // within a pixel of it.
        const bool wellIn = e < 1 - 2.0 / (ry + 0.5) && into > margin && into < sweep - margin;
        const bool wellOut = e > 1 + 1.5 / (ry + 0.5) || (into > sweep + margin && into < 360 - margin);
        if (wellIn) {
          ASSERT_EQ(canvas.At(x, y), 2) << dx << "," << dy << " slice " << start << "-" << end << " r " << r;
        }
        if (wellOut) {
          ASSERT_EQ(canvas.At(x, y), 0) << dx << "," << dy << " slice " << start << "-" << end << " r " << r;
        }
      }
  }
}

TEST(DrawPieSlice, WholeTurnIsTheFilledEllipseWithItsRadius) {
  for (const int aspectX : {10000, 7292}) {
    for (const auto& [start, end] : {std::pair{0, 360}, {90, 450}, {450, 90}}) {
      TestCanvas slice(61, 61), expected(61, 61);
      DrawState state = slice.State();
      state.color = 1;
      state.fillColor = 2;
      state.aspectX = aspectX;
      DrawPieSlice(slice.Get(), state, 30, 30, start, end, 25);
      const int ry = aspectX == 10000 ? 25 : 18;  // 25 * 0.7292 = 18.23
      FillEllipseShape(expected.Get(), state, 30, 30, 25, ry);
      if (start % 360 == 0) DrawLine(expected.Get(), state, 30, 30, 55, 30);
      else DrawLine(expected.Get(), state, 30, 30, 30, 30 - ry);
      ASSERT_TRUE(SameAs(slice, expected)) << start << "-" << end << " aspect " << aspectX;
    }
  }
}

TEST(DrawPieSlice, EqualAnglesDrawTheRadiusAlone) {
  TestCanvas canvas(9, 9);
  DrawState state = canvas.State();
  state.color = 3;
  DrawPieSlice(canvas.Get(), state, 4, 4, 180, 180, 3);
  EXPECT_TRUE(Matches(canvas, {
      ".........",
      ".........",
      ".........",
      ".........",
      ".3333....",
      ".........",
      ".........",
      ".........",
      ".........",
  }));
}

TEST(DrawPieSlice, ThickOutlineAndClippedAtTheEdge) {
  TestCanvas canvas(23, 17);
  DrawState state = canvas.State();
  state.view = {3, 2, 19, 14, true};
  state.color = 1;
  state.fillColor = 2;
  state.thickness = 3;
  DrawPieSlice(canvas.Get(), state, 0, 0, 0, 314, 39);  // the demo's widest slice, at the corner
  EXPECT_TRUE(canvas.GuardsIntact());
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 23; ++x) {
      const bool inView = x >= 3 && x <= 19 && y >= 2 && y <= 14;
      if (!inView) {
        ASSERT_EQ(canvas.At(x, y), 0) << x << "," << y;
      }
    }
  // Only the lower right quarter (270 to 360 degrees) is in view; the slice covers
  // 270 to 314 of it and the thick radius along 3 o'clock.
  EXPECT_NE(canvas.At(3, 14), 0);   // straight down: 270 degrees
  EXPECT_EQ(canvas.At(8, 14), 2);   // 293 degrees
  EXPECT_EQ(canvas.At(19, 14), 0);  // 323 degrees
  EXPECT_EQ(canvas.At(19, 4), 0);   // 353 degrees
  EXPECT_EQ(canvas.At(19, 2), 1);
  EXPECT_EQ(canvas.At(19, 3), 1);
}

}  // namespace
}  // namespace rastertest
