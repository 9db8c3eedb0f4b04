// FillPolygon and its scanline fill: shape, the top-left rule, even-odd, agreement with
// a point-in-polygon test, and degenerate polygons.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ReferencePolygonFill.h"
#include "TestPicture.h"
#include "platform/bgi/raster/Cpu.h"
#include "platform/bgi/raster/Lines.h"
#include "platform/bgi/raster/PolygonFill.h"

namespace rastertest {
namespace {

const FillPattern Solid{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

ClipBox Whole(const TestCanvas& canvas) { return {0, 0, canvas.Width() - 1, canvas.Height() - 1}; }

// The n-th case's fill pattern for the randomised comparisons: random bits, solid every
// third case.
FillPattern RandomPattern(std::mt19937_64& random, int n) {
  FillPattern pattern;
  for (uint8_t& bits : pattern) bits = static_cast<uint8_t>(random());
  if (n % 3 == 0) pattern.fill(0xFF);
  return pattern;
}

// The n-th case's clip box on a canvas of width x height: the whole canvas, or every
// second case a random box within it.
ClipBox RandomClip(std::mt19937_64& random, int n, int width, int height) {
  ClipBox clip{0, 0, width - 1, height - 1};
  if (n % 2 == 0) {
    clip.left = static_cast<int>(random() % width);
    clip.right = clip.left + static_cast<int>(random() % (width - clip.left));
    clip.top = static_cast<int>(random() % height);
    clip.bottom = clip.top + static_cast<int>(random() % (height - clip.top));
  }
  return clip;
}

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

// The fill against the plain reference fill, pixel for pixel, on random polygons of the
// kinds that take the odd paths: points far outside the clip box, many vertices on the
// same rows (flat edges, peaks and valleys), repeated points and collinear points,
// coordinates near and beyond the limit of the 32-bit lanes, rows wider than the long
// runs that go to memset, patterns and colour 0, and clip boxes anywhere.
TEST(ScanFillPolygon, AgreesWithTheReferenceFill) {
  struct Kind {
    const char* name;
    int width, height;
    int64_t xFrom, xSpread, yFrom, ySpread;  // coordinates in from .. from + spread - 1
    int rows;                                // 0: any row; else y comes from this many rows only
  };
  constexpr int64_t Far = int64_t{1} << 28;  // the edge of the 32-bit lanes' coordinates
  const std::vector<Kind> kinds = {
      {"small, clipped", 37, 29, -12, 60, -12, 60, 0},
      {"few rows", 41, 23, -15, 70, -15, 70, 5},
      {"single row", 19, 9, -5, 30, -5, 30, 1},
      {"wide rows", 700, 14, -100, 900, -5, 25, 0},
      {"far outside", 33, 27, -Far / 4, Far / 2, -Far / 4, Far / 2, 0},
      {"near the lanes' limit", 31, 21, -Far + 1, 2 * Far - 2, -Far + 1, 2 * Far - 2, 0},
      {"beyond it, rows too", 29, 23, -4 * Far, 8 * Far, -4 * Far, 8 * Far, 0},
      {"far beyond it", 29, 23, -(int64_t{1} << 40), int64_t{1} << 41, -40, 100, 0},
  };
  std::mt19937_64 random(7);
  for (const Kind& kind : kinds) {
    for (int n = 0; n < 400; ++n) {
      const int count = 3 + static_cast<int>(random() % (n % 4 == 0 ? 4 : 40));
      std::vector<int64_t> rowSet;
      for (int r = 0; r < kind.rows; ++r) rowSet.push_back(kind.yFrom + static_cast<int64_t>(random() % kind.ySpread));
      std::vector<ScreenPoint> points;
      for (int i = 0; i < count; ++i) {
        if (i > 0 && random() % 8 == 0) {  // a repeated point
          points.push_back(points[random() % points.size()]);
          continue;
        }
        ScreenPoint p;
        p.x = kind.xFrom + static_cast<int64_t>(random() % kind.xSpread);
        p.y = kind.rows ? rowSet[random() % rowSet.size()] : kind.yFrom + static_cast<int64_t>(random() % kind.ySpread);
        // Now and then a point on the canvas's rows, so that wide spreads still draw.
        if (kind.ySpread > 1000 && random() % 2 == 0) p.y = static_cast<int64_t>(random() % kind.height);
        points.push_back(p);
      }
      if (n % 16 == 1) {  // every point on one line
        for (size_t i = 0; i < points.size(); ++i) points[i] = {points[0].x + 3 * int64_t(i), points[0].y + 2 * int64_t(i)};
      }
      const FillPattern pattern = RandomPattern(random, n);
      const uint8_t color = static_cast<uint8_t>(random() % 5 == 0 ? 0 : 1 + random() % 15);
      const ClipBox clip = RandomClip(random, n, kind.width, kind.height);
      TestCanvas reference(kind.width, kind.height, 9);
      ReferenceScanFillPolygon(reference.Get(), clip, points, pattern, color);
      // The rows built for every processor, and for AVX2 where this one has it.
      for (const bool avx2 : {false, true}) {
        if (avx2 && !HasAvx2()) continue;
        TestCanvas ours(kind.width, kind.height, 9);
        ScanFillPolygonBuiltFor(avx2, ours.Get(), clip, points, pattern, color);
        ASSERT_TRUE(SameAs(ours, reference)) << kind.name << ", polygon " << n << (avx2 ? ", AVX2" : "");
        ASSERT_TRUE(ours.GuardsIntact()) << kind.name << ", polygon " << n << (avx2 ? ", AVX2" : "");
      }
    }
  }
}

// The upright edges drawn by the fill row by row, against the plain order: the reference
// fill, then every edge by DrawLine, solid and one pixel wide. Random polygons of the
// kinds that take the odd paths: mostly upright or mostly flat edges, vertices on the
// canvas's first and last rows and outside it, clip boxes anywhere, patterns, colour 0
// and a line in the fill's own colour. With fewer than three points or coordinates past
// the 32-bit lanes the fill draws no outline and says so.
TEST(ScanFillPolygon, UprightEdgesDrawnWithTheRowsAreTheLinesOverTheFill) {
  struct Kind {
    const char* name;
    int width, height;
    int64_t xFrom, xSpread, yFrom, ySpread;  // coordinates in from .. from + spread - 1
    int minPoints, pointSpread;
    int64_t firstFurther;  // the first point moved on by this
    bool drawn;            // whether the fill draws the upright edges
  };
  constexpr int64_t Far = int64_t{1} << 28;
  const std::vector<Kind> kinds = {
      {"small, clipped", 37, 29, -12, 60, -12, 60, 3, 30, 0, true},
      {"tall and thin", 23, 61, -3, 29, -8, 77, 3, 12, 0, true},
      {"wide and flat", 71, 13, -8, 87, -3, 19, 3, 12, 0, true},
      {"on the canvas's edges", 40, 24, 0, 40, 0, 24, 3, 8, 0, true},
      {"two points", 29, 23, -5, 39, -5, 33, 1, 2, 0, false},
      {"past the lanes", 29, 23, -5, 39, -5, 33, 3, 10, 2 * Far, false},
  };
  std::mt19937_64 random(11);
  for (const Kind& kind : kinds) {
    for (int n = 0; n < 300; ++n) {
      const int count = kind.minPoints + static_cast<int>(random() % kind.pointSpread);
      std::vector<ScreenPoint> points;
      for (int i = 0; i < count; ++i) {
        ScreenPoint p{kind.xFrom + static_cast<int64_t>(random() % kind.xSpread),
                      kind.yFrom + static_cast<int64_t>(random() % kind.ySpread)};
        if (n % 5 == 0 && random() % 3 == 0) p.y = random() % 2 ? 0 : kind.height - 1;  // the first or last row
        points.push_back(p);
      }
      points[0].x += kind.firstFurther;
      const FillPattern pattern = RandomPattern(random, n);
      const uint8_t color = static_cast<uint8_t>(random() % 5 == 0 ? 0 : 1 + random() % 15);
      const uint8_t lineColor = n % 7 == 0 ? color : static_cast<uint8_t>(random() % 16);
      const ClipBox clip = RandomClip(random, n, kind.width, kind.height);
      TestCanvas reference(kind.width, kind.height, 9);
      DrawState line = reference.State();
      line.color = lineColor;
      ReferenceScanFillPolygon(reference.Get(), clip, points, pattern, color);
      for (size_t i = 0; i < points.size(); ++i) {
        const ScreenPoint a = points[i], b = points[(i + 1) % points.size()];
        DrawScreenLine(reference.Get(), line, clip, a.x, a.y, b.x, b.y);
      }
      for (const bool avx2 : {false, true}) {
        if (avx2 && !HasAvx2()) continue;
        const std::string where = std::string(kind.name) + ", polygon " + std::to_string(n) + (avx2 ? ", AVX2" : "");
        TestCanvas ours(kind.width, kind.height, 9);
        const bool drawn = ScanFillPolygonBuiltFor(avx2, ours.Get(), clip, points, pattern, color, &lineColor);
        ASSERT_EQ(drawn, kind.drawn) << where;
        for (size_t i = 0; i < points.size(); ++i) {
          const ScreenPoint a = points[i], b = points[(i + 1) % points.size()];
          if (!drawn || !UprightEdge(a, b)) DrawScreenLine(ours.Get(), line, clip, a.x, a.y, b.x, b.y);
        }
        ASSERT_TRUE(SameAs(ours, reference)) << where;
        ASSERT_TRUE(ours.GuardsIntact()) << where;
      }
    }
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
