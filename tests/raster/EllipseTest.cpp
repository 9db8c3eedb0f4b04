// FillEllipseShape: fill and outline, thick outline, and agreement with DrawCircle.
#include <gtest/gtest.h>

#include "TestPicture.h"

namespace rastertest {
namespace {

TEST(FillEllipseShape, FilledThenOutlined) {
  TestCanvas canvas(11, 7);
  DrawState state = canvas.State();
  state.color = 1;
  state.fillColor = 2;
  FillEllipseShape(canvas.Get(), state, 5, 3, 3, 2);
  EXPECT_TRUE(Matches(canvas, {
      "...........",
      "...11111...",
      "..1222221..",
      "..1222221..",
      "..1222221..",
      "...11111...",
      "...........",
  }));
}

TEST(FillEllipseShape, PatternZeroBitsPaintColourZero) {
  TestCanvas canvas(11, 7, 8);
  DrawState state = canvas.State();
  state.color = 1;
  state.fillColor = 2;
  state.fillPattern = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  FillEllipseShape(canvas.Get(), state, 5, 3, 3, 2);
  EXPECT_TRUE(Matches(canvas, {
      "88888888888",
      "88811111888",
      "881.2.2.188",
      "8812.2.2188",
      "881.2.2.188",
      "88811111888",
      "88888888888",
  }));
}

// An ellipse with equal radii is the circle of that radius, outline for outline, and its
// fill reaches exactly to the outline.
TEST(FillEllipseShape, EqualRadiiMatchTheCircle) {
  for (int r = 0; r <= 30; ++r) {
    for (const int thickness : {1, 3}) {
      TestCanvas ellipse(71, 71), circle(71, 71);
      DrawState state = ellipse.State();
      state.thickness = thickness;
      state.color = 4;
      state.fillColor = 0;  // a fill in colour 0 leaves only the outline
      FillEllipseShape(ellipse.Get(), state, 35, 35, r, r);
      DrawCircle(circle.Get(), state, 35, 35, r);
      ASSERT_TRUE(SameAs(ellipse, circle)) << "r " << r << " thickness " << thickness;
    }
  }
}

TEST(FillEllipseShape, ThickOutlineAndFlatEllipses) {
  TestCanvas canvas(15, 9);
  DrawState state = canvas.State();
  state.color = 1;
  state.fillColor = 2;
  state.thickness = 3;
  FillEllipseShape(canvas.Get(), state, 7, 4, 5, 2);
  // The ring is D(6, 3) less D(3, 0): the fill shows only in the middle row.
  EXPECT_TRUE(Matches(canvas, {
      "...............",
      "....1111111....",
      "..11111111111..",
      ".1111111111111.",
      ".1112222222111.",
      ".1111111111111.",
      "..11111111111..",
      "....1111111....",
      "...............",
  }));
  TestCanvas line(9, 3);
  DrawState lineState = line.State();
  lineState.color = 6;
  lineState.fillColor = 2;
  FillEllipseShape(line.Get(), lineState, 4, 1, 3, 0);
  EXPECT_TRUE(Matches(line, {".........", ".6666666.", "........."}));
}

}  // namespace
}  // namespace rastertest
