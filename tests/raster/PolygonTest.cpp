// FillPolygon and its scanline fill: shape, the top-left rule, even-odd, agreement with
// a point-in-polygon test, and degenerate polygons.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "TestPicture.h"
#include "platform/bgi/raster/PolygonFill.h"

namespace rastertest {
namespace {

const FillPattern Solid{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

ClipBox Whole(const TestCanvas& canvas) { return {0, 0, canvas.Width() - 1, canvas.Height() - 1}; }

TEST(FillPolygon, TriangleFilledThenOutlined) {
  TestCanvas canvas(11, 9);
  DrawState state = canvas.State();
  state.color = 1;
  state.fillColor = 2;
  const std::vector<Point> points{{1, 1}, {9, 1}, {1, 7}};
  FillPolygon(canvas.Get(), state, points);
  EXPECT_TRUE(Matches(canvas, {
      "...........",
      ".111111111.",
      ".12222211..",
      ".122221....",
      ".12221.....",
      ".1211......",
      ".11........",
      ".1.........",
      "...........",
  }));
}

// Polygons that share an edge fill each pixel once between them, and together fill
// what their union fills.
TEST(ScanFillPolygon, SharedEdgesAreFilledOnce) {
  struct Case {
    const char* name;
    std::vector<ScreenPoint> first, second, whole;
  };
  const std::vector<Case> cases = {
      {"diagonal", {{0, 0}, {16, 0}, {16, 11}}, {{0, 0}, {16, 11}, {0, 11}}, {{0, 0}, {16, 0}, {16, 11}, {0, 11}}},
      {"upright", {{1, 1}, {7, 1}, {7, 10}, {1, 10}}, {{7, 1}, {15, 1}, {15, 10}, {7, 10}},
       {{1, 1}, {15, 1}, {15, 10}, {1, 10}}},
      {"flat", {{2, 0}, {14, 0}, {14, 5}, {2, 5}}, {{2, 5}, {14, 5}, {14, 12}, {2, 12}},
       {{2, 0}, {14, 0}, {14, 12}, {2, 12}}},
      {"fan", {{8, 6}, {17, 2}, {15, 12}}, {{8, 6}, {15, 12}, {1, 11}}, {{8, 6}, {17, 2}, {15, 12}, {1, 11}}},
  };
  for (const Case& c : cases) {
    TestCanvas a(19, 13), b(19, 13), whole(19, 13);
    ScanFillPolygon(a.Get(), Whole(a), c.first, Solid, 1);
    ScanFillPolygon(b.Get(), Whole(b), c.second, Solid, 1);
    ScanFillPolygon(whole.Get(), Whole(whole), c.whole, Solid, 1);
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 19; ++x) {
        ASSERT_FALSE(a.At(x, y) && b.At(x, y)) << c.name << ": both fill " << x << "," << y;
        ASSERT_EQ(a.At(x, y) || b.At(x, y), whole.At(x, y) != 0) << c.name << " at " << x << "," << y;
      }
  }
}

TEST(ScanFillPolygon, EvenOddLeavesTheStarsMiddleOpen) {
  TestCanvas canvas(21, 20);
  const std::vector<ScreenPoint> star{{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  ScanFillPolygon(canvas.Get(), Whole(canvas), star, Solid, 1);
  EXPECT_EQ(canvas.At(10, 3), 1) << Render(canvas);   // top point
  EXPECT_EQ(canvas.At(3, 8), 1) << Render(canvas);    // left arm
  EXPECT_EQ(canvas.At(17, 8), 1) << Render(canvas);   // right arm
  EXPECT_EQ(canvas.At(5, 17), 1) << Render(canvas);   // lower left point
  EXPECT_EQ(canvas.At(10, 10), 0) << Render(canvas);  // the middle, crossed twice
  EXPECT_EQ(canvas.At(10, 8), 0) << Render(canvas);
}

// The fill against an independent rule: pixel (x, y) is in when an odd number of edges
// that cover row y (upper end in, lower end out) cross it at or left of x.
TEST(ScanFillPolygon, AgreesWithAPointInPolygonTest) {
  std::mt19937 random(23);
  for (int n = 0; n < 300; ++n) {
    const int count = 3 + static_cast<int>(random() % 34);
    std::vector<ScreenPoint> points;
    for (int i = 0; i < count; ++i) points.push_back({int64_t(random() % 90) - 15, int64_t(random() % 70) - 10});
    TestCanvas canvas(61, 47);
    const ClipBox clip{4, 3, 55, 40};
    ScanFillPolygon(canvas.Get(), clip, points, Solid, 1);
    for (int y = 0; y < 47; ++y)
      for (int x = 0; x < 61; ++x) {
        bool in = false;
        for (int i = 0; i < count; ++i) {
          ScreenPoint top = points[i], bottom = points[(i + 1) % count];
          if (top.y > bottom.y) std::swap(top, bottom);
          if (top.y == bottom.y || y < top.y || y >= bottom.y) continue;
          // crossing <= x  <=>  (y - yt) dx <= (x - xt) dy
          if ((y - top.y) * (bottom.x - top.x) <= (x - top.x) * (bottom.y - top.y)) in = !in;
        }
        in = in && clip.Contains(x, y);
        ASSERT_EQ(canvas.At(x, y), in ? 1 : 0) << "polygon " << n << " at " << x << "," << y;
      }
    ASSERT_TRUE(canvas.GuardsIntact());
  }
}

TEST(FillPolygon, DegeneratePolygonsAreTheirOutlines) {
  TestCanvas dot(7, 5), expectedDot(7, 5), flat(13, 9), expectedFlat(13, 9), empty(4, 4);
  DrawState state = dot.State();
  state.color = 3;
  state.fillColor = 5;
  const std::vector<Point> same(5, Point{4, 2});
  FillPolygon(dot.Get(), state, same);
  EXPECT_TRUE(Matches(dot, {".......", ".......", "....3..", ".......", "......."}));

  DrawState flatState = flat.State();
  flatState.color = 3;
  flatState.fillColor = 5;
  const std::vector<Point> collinear{{1, 1}, {5, 3}, {11, 6}, {3, 2}};
  FillPolygon(flat.Get(), flatState, collinear);
  for (size_t i = 0; i < collinear.size(); ++i) {
    const Point a = collinear[i], b = collinear[(i + 1) % collinear.size()];
    DrawLine(expectedFlat.Get(), flatState, a.x, a.y, b.x, b.y);
  }
  EXPECT_TRUE(SameAs(flat, expectedFlat));
  FillPolygon(empty.Get(), state, std::span<const Point>());
  EXPECT_TRUE(Matches(empty, {"....", "....", "....", "...."}));
}

TEST(FillPolygon, OutlineUsesTheLineStyleAndClosesTheLastEdge) {
  TestCanvas canvas(13, 9);
  DrawState state = canvas.State();
  state.color = 1;
  state.fillColor = 0;
  state.linePattern = 0xCCCC;  // two on, two off, counted from each edge's start
  const std::vector<Point> box{{1, 1}, {11, 1}, {11, 7}, {1, 7}};
  FillPolygon(canvas.Get(), state, box);
  EXPECT_TRUE(Matches(canvas, {
      ".............",
      ".11..11..111.",
      ".1.........1.",
      ".1...........",
      ".............",
      "...........1.",
      ".1.........1.",
      ".111..11..11.",
      ".............",
  }));
}

}  // namespace
}  // namespace rastertest
