// DrawCircle: small outlines by hand, then the geometry at every radius: distance from
// the centre, symmetry, closure, the aspect ratio and the thick ring.
#include <gtest/gtest.h>

#include <cmath>

#include "TestPicture.h"

namespace rastertest {
namespace {

TEST(DrawCircle, RadiusThree) {
  TestCanvas canvas(11, 9);
  DrawState state = canvas.State();
  state.color = 1;
  DrawCircle(canvas.Get(), state, 5, 4, 3);
  EXPECT_TRUE(Matches(canvas, {
      "...........",
      "....111....",
      "...1...1...",
      "..1.....1..",
      "..1.....1..",
      "..1.....1..",
      "...1...1...",
      "....111....",
      "...........",
  }));
}

TEST(DrawCircle, ThickRadiusThree) {
  TestCanvas canvas(11, 11);
  DrawState state = canvas.State();
  state.color = 5;
  state.thickness = 3;
  DrawCircle(canvas.Get(), state, 5, 5, 3);
  EXPECT_TRUE(Matches(canvas, {
      "...........",
      "...55555...",
      "..5555555..",
      ".555555555.",
      ".555...555.",
      ".555...555.",
      ".555...555.",
      ".555555555.",
      "..5555555..",
      "...55555...",
      "...........",
  }));
}

TEST(DrawCircle, RadiusZeroIsThePointAndNegativeIsNothing) {
  TestCanvas canvas(3, 3);
  DrawState state = canvas.State();
  state.color = 2;
  DrawCircle(canvas.Get(), state, 1, 1, 0);
  DrawCircle(canvas.Get(), state, 1, 1, -25536);  // 40000 seen as a 16-bit signed number
  EXPECT_TRUE(Matches(canvas, {"...", ".2.", "..."}));
}

// A picture of one circle centred on a canvas of 2 * reach + 1 pixels.
struct CircleCanvas {
  int reach;
  TestCanvas canvas;
  CircleCanvas(int radius, int thickness, int aspectX = 10000, int aspectY = 10000)
      : reach(radius + 3), canvas(2 * reach + 1, 2 * reach + 1) {
    DrawState state = canvas.State();
    state.color = 1;
    state.thickness = thickness;
    state.aspectX = aspectX;
    state.aspectY = aspectY;
    DrawCircle(canvas.Get(), state, reach, reach, radius);
  }
  bool Lit(int dx, int dy) const {
    const int x = reach + dx, y = reach + dy;
    return x >= 0 && y >= 0 && x < canvas.Width() && y < canvas.Height() && canvas.At(x, y) != 0;
  }
};

TEST(DrawCircle, OutlineLiesWithinOnePixelOfTheRadiusAndIsSymmetric) {
  for (int r = 1; r <= 60; ++r) {
    const CircleCanvas circle(r, 1);
    for (int dy = -circle.reach; dy <= circle.reach; ++dy)
      for (int dx = -circle.reach; dx <= circle.reach; ++dx) {
        if (!circle.Lit(dx, dy)) continue;
        ASSERT_LT(std::fabs(std::hypot(dx, dy) - r), 1.0) << "r " << r << " at " << dx << "," << dy;
        // All eight symmetries of the square.
        for (const auto& [sx, sy] : {std::pair{dx, -dy}, {-dx, dy}, {dy, dx}, {-dy, -dx}})
          ASSERT_TRUE(circle.Lit(sx, sy)) << "r " << r << ": " << dx << "," << dy << " but not " << sx << "," << sy;
      }
  }
}

// Every direction reaches the outline: the pixel nearest to the ideal point at angle t
// touches a lit pixel; and every lit pixel has two lit neighbours (a closed curve).
TEST(DrawCircle, OutlineIsClosedAndComplete) {
  for (int r = 2; r <= 60; ++r) {
    const CircleCanvas circle(r, 1);
    for (int degree = 0; degree < 360; ++degree) {
      const double t = degree * 3.14159265358979 / 180;
      const int px = static_cast<int>(std::lround(r * std::cos(t))), py = static_cast<int>(std::lround(r * std::sin(t)));
      bool near = false;
      for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox) near = near || circle.Lit(px + ox, py + oy);
      ASSERT_TRUE(near) << "r " << r << " misses angle " << degree;
    }
    for (int dy = -circle.reach; dy <= circle.reach; ++dy)
      for (int dx = -circle.reach; dx <= circle.reach; ++dx) {
        if (!circle.Lit(dx, dy)) continue;
        int neighbours = 0;
        for (int oy = -1; oy <= 1; ++oy)
          for (int ox = -1; ox <= 1; ++ox) neighbours += (ox || oy) && circle.Lit(dx + ox, dy + oy);
        ASSERT_GE(neighbours, 2) << "r " << r << " loose end at " << dx << "," << dy;
      }
  }
}

TEST(DrawCircle, AspectRatioSquashesTheVerticalRadius) {
  struct Case {
    int radius, aspectX, aspectY, expectedVertical;
  };
  for (const Case c : {Case{50, 7292, 10000, 36}, Case{3, 7292, 10000, 2}, Case{76, 7292, 10000, 55},
                       Case{40, 8333, 10000, 33}, Case{20, 10000, 10000, 20}, Case{7, 10000, 0, 7}}) {
    const CircleCanvas circle(c.radius, 1, c.aspectX, c.aspectY);
    EXPECT_TRUE(circle.Lit(0, -c.expectedVertical) && circle.Lit(0, c.expectedVertical)) << c.radius;
    EXPECT_FALSE(circle.Lit(0, -c.expectedVertical - 1) || circle.Lit(0, c.expectedVertical + 1)) << c.radius;
    EXPECT_TRUE(circle.Lit(-c.radius, 0) && circle.Lit(c.radius, 0)) << c.radius;
    EXPECT_FALSE(circle.Lit(-c.radius - 1, 0) || circle.Lit(c.radius + 1, 0)) << c.radius;
    // On the squashed circle, each lit pixel lies near the ideal ellipse.
    const double ry = c.expectedVertical;
    for (int dy = -circle.reach; dy <= circle.reach; ++dy)
      for (int dx = -circle.reach; dx <= circle.reach; ++dx)
        if (circle.Lit(dx, dy)) {
          const double e = std::hypot(dx / (c.radius + 0.5), dy / (ry + 0.5));
          ASSERT_LE(e, 1.0) << c.radius << " at " << dx << "," << dy;
          ASSERT_GT(std::hypot((std::abs(dx) + 1) / (c.radius + 0.5), (std::abs(dy) + 1) / (ry + 0.5)), 1.0);
        }
  }
}

// The thick ring holds every pixel within one of the radius and none beyond one and a
// half: three pixels wide and without holes.
TEST(DrawCircle, ThickRingIsThreeWideWithoutHoles) {
  for (int r = 2; r <= 60; ++r) {
    const CircleCanvas circle(r, 3);
    for (int dy = -circle.reach; dy <= circle.reach; ++dy)
      for (int dx = -circle.reach; dx <= circle.reach; ++dx) {
        const double d = std::hypot(dx, dy);
        if (std::fabs(d - r) <= 1.0) {
          ASSERT_TRUE(circle.Lit(dx, dy)) << "hole in r " << r << " at " << dx << "," << dy;
        }
        if (circle.Lit(dx, dy)) {
          ASSERT_LE(std::fabs(d - r), 1.5) << "r " << r << " at " << dx << "," << dy;
        }
      }
    EXPECT_TRUE(circle.Lit(r - 1, 0) && circle.Lit(r + 1, 0) && !circle.Lit(r - 2, 0) && !circle.Lit(r + 2, 0));
  }
}

TEST(DrawCircle, HugeRadiusAndFarCentreStayInside) {
  TestCanvas canvas(17, 11);
  DrawState state = canvas.State();
  state.color = 3;
  DrawCircle(canvas.Get(), state, 8, 5, 2147483647);
  DrawCircle(canvas.Get(), state, -2147483647, 5, 2147483647);
  state.aspectX = 2147483647;
  state.aspectY = 1;
  DrawCircle(canvas.Get(), state, 8, -2147483647 - 1, 65535);
  EXPECT_TRUE(canvas.GuardsIntact());
  // The circle of radius 65535 centred at the origin's neighbour passes through the
  // screen as a nearly straight column.
  TestCanvas column(17, 11);
  DrawState plain = column.State();
  plain.color = 1;
  DrawCircle(column.Get(), plain, 65535 + 8, 5, 65535);
  for (int y = 0; y < 11; ++y) EXPECT_EQ(column.At(8, y), 1) << y;
}

}  // namespace
}  // namespace rastertest
