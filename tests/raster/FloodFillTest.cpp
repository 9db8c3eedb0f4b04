// FloodFillArea: exactly the inside of its walls, whatever the pattern and colours, and
// nothing when the seed is on a wall or outside the viewport.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <random>
#include <vector>

#include "TestPicture.h"
#include "platform/bgi/raster/Clip.h"

namespace rastertest {
namespace {

TEST(FloodFillArea, FillsTheRoomAndNotThroughDiagonalGaps) {
  TestCanvas canvas = FromPicture({
      "....1........",
      ".11111111111.",
      ".1.........1.",
      ".1..111....1.",
      ".1..1.1...1..",
      ".1..111..1...",
      ".1......1....",
      ".11111111....",
      ".............",
  });
  DrawState state = canvas.State();
  state.fillColor = 2;
  FloodFillArea(canvas.Get(), state, 3, 2, 1);
  EXPECT_TRUE(Matches(canvas, {
      "....1........",
      ".11111111111.",
      ".12222222221.",
      ".12211122221.",
      ".1221.12221..",
      ".122111221...",
      ".12222221....",
      ".11111111....",
      ".............",
  }));
}

// The region by a plain breadth-first search, 4-connected, inside the area.
std::vector<bool> Region(const TestCanvas& canvas, const ClipBox& area, int sx, int sy, uint8_t border) {
  std::vector<bool> in(static_cast<size_t>(canvas.Width()) * canvas.Height(), false);
  if (!area.Contains(sx, sy) || canvas.At(sx, sy) == border) return in;
  std::deque<std::pair<int, int>> queue{{sx, sy}};
  in[sy * canvas.Width() + sx] = true;
  while (!queue.empty()) {
    const auto [x, y] = queue.front();
    queue.pop_front();
    for (const auto& [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
      if (!area.Contains(nx, ny) || in[ny * canvas.Width() + nx] || canvas.At(nx, ny) == border) continue;
      in[ny * canvas.Width() + nx] = true;
      queue.push_back({nx, ny});
    }
  }
  return in;
}

// Random walls (bars, rings and specks of the border colour, and other colours that do
// not stop the flood), random seeds, and the cases that defeat a fill that reads its own
// paint back: fill colour equal to the border, holey patterns, colour 0.
TEST(FloodFillArea, FillsExactlyTheRegionOfARandomRoom) {
  struct Paint {
    const char* name;
    uint8_t fillColor;
    FillPattern pattern;
  };
  const uint8_t border = 4;
  const std::vector<Paint> paints = {
      {"solid", 2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"border colour", border, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"holey in the border colour", border, {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},
      {"holey", 7, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
      {"colour 0", 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  std::mt19937 random(29);
  int width = 0, height = 0;
  for (int n = 0; n < 200; ++n) {
    const Paint& paint = paints[n % paints.size()];
    // Canvas sizes change every few calls, wider and narrower than 64 pixels, and now
    // and then many blocks of 64 wide; the calls between keep what the fill remembers of
    // the rows from one call to the next.
    if (n % 4 == 0) {
      width = n % 20 == 0 ? 200 + static_cast<int>(random() % 600) : 20 + static_cast<int>(random() % 130);
      height = 10 + static_cast<int>(random() % 60);
    }
    TestCanvas canvas(width, height);
    DrawState walls = canvas.State();
    for (int i = 0; i < 12; ++i) {
      walls.color = i % 3 ? border : 1 + static_cast<uint8_t>(random() % 3);
      walls.fillColor = walls.color;
      const int x = static_cast<int>(random() % width), y = static_cast<int>(random() % height);
      switch (random() % 4) {
        case 0: DrawCircle(canvas.Get(), walls, x, y, static_cast<int>(random() % 30)); break;
        case 1: DrawLine(canvas.Get(), walls, x, y, static_cast<int>(random() % width), static_cast<int>(random() % height)); break;
        case 2: FillBar(canvas.Get(), walls, x, y, x + static_cast<int>(random() % 4), y + static_cast<int>(random() % 4)); break;
        default: canvas.Set(x, y, walls.color);
      }
    }
    DrawState state = canvas.State();
    if (n % 3 == 0) state.view = {3, 2, width - 5, height - 3, n % 2 == 0};
    state.fillColor = paint.fillColor;
    state.fillPattern = paint.pattern;
    const int sx = static_cast<int>(random() % width), sy = static_cast<int>(random() % height);
    const ClipBox area{std::max(0, state.view.left), std::max(0, state.view.top), std::min(width - 1, state.view.right),
                       std::min(height - 1, state.view.bottom)};
    const std::vector<bool> region = Region(canvas, area, sx, sy, border);
    const TestCanvas before(canvas);
    FloodFillArea(canvas.Get(), state, sx - state.view.left, sy - state.view.top, border);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t painted = ((paint.pattern[y & 7] >> (7 - (x & 7))) & 1) ? paint.fillColor : 0;
        ASSERT_EQ(canvas.At(x, y), region[y * width + x] ? painted : before.At(x, y))
            << paint.name << ", case " << n << ", seed " << sx << "," << sy << ", at " << x << "," << y;
      }
    ASSERT_TRUE(canvas.GuardsIntact());
  }
}

TEST(FloodFillArea, SeedOnTheBorderOrOutsideTheViewportDoesNothing) {
  const std::vector<std::string> room = {
      ".........",
      ".3333333.",
      ".3.....3.",
      ".3333333.",
      ".........",
  };
  TestCanvas canvas = FromPicture(room);
  DrawState state = canvas.State();
  state.fillColor = 5;
  FloodFillArea(canvas.Get(), state, 1, 1, 3);  // on the wall
  state.view = {2, 2, 6, 2, true};
  FloodFillArea(canvas.Get(), state, -1, 0, 3);  // left of the viewport
  FloodFillArea(canvas.Get(), state, 0, 1, 3);   // below it
  state.view.clip = false;
  FloodFillArea(canvas.Get(), state, 5, 0, 3);   // right of it, clipping off
  state.view = {0, 0, 8, 4, true};
  FloodFillArea(canvas.Get(), state, 100000, -2147483647, 3);
  EXPECT_TRUE(Matches(canvas, room));
}

// Without walls the flood stops at the viewport, clipped or not.
TEST(FloodFillArea, StaysInsideTheViewport) {
  for (const bool clip : {true, false}) {
    TestCanvas canvas(11, 7);
    DrawState state = canvas.State();
    state.view = {2, 1, 8, 4, clip};
    state.fillColor = 6;
    FloodFillArea(canvas.Get(), state, 3, 2, 15);
    EXPECT_TRUE(Matches(canvas, {
        "...........",
        "..6666666..",
        "..6666666..",
        "..6666666..",
        "..6666666..",
        "...........",
        "...........",
    })) << "clip " << clip;
  }
}

// Open areas as wide as the canvas, where whole rows go as one run: walls that stop the
// run part way through a row (at its start, its middle, its end, and rows not a whole
// number of 64-pixel blocks wide), going down and up from the seed, rows the flood has
// already been through when it comes round a wall, and the paints that must not go that
// way (a pattern, the border's own colour) beside those that may (one colour, colour 0).
TEST(FloodFillArea, WholeRowsOfOpenAreasFillExactly) {
  struct Layout {
    const char* name;
    int width, height;
    std::vector<std::array<int, 4>> walls;  // lines x1, y1, x2, y2 in the border colour
  };
  const std::vector<Layout> layouts = {
      {"open", 128, 40, {}},
      {"speck near the start", 100, 40, {{0, 30, 0, 30}, {3, 8, 3, 8}}},
      {"speck in the middle", 320, 24, {{160, 5, 160, 5}, {161, 19, 161, 19}}},
      {"speck at the end", 64, 40, {{63, 33, 63, 33}, {62, 2, 63, 2}}},
      {"shelf with a gap", 37, 40, {{0, 20, 30, 20}}},
      {"cup: round the wall into rows done", 96, 50, {{10, 10, 10, 40}, {10, 40, 80, 40}, {80, 40, 80, 10}}},
      {"stripes", 200, 30, {{0, 4, 198, 4}, {1, 9, 199, 9}, {0, 14, 150, 14}, {50, 22, 199, 22}}},
  };
  struct Paint {
    const char* name;
    uint8_t color;
    FillPattern pattern;
  };
  const uint8_t border = 4;
  const FillPattern solid{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const std::vector<Paint> paints = {
      {"one colour", 2, solid},
      {"colour 0", 0, solid},
      {"border colour", border, solid},
      {"pattern", 7, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
  };
  for (const Layout& layout : layouts) {
    for (const Paint& paint : paints) {
      for (const int seedY : {0, layout.height / 3, layout.height - 1}) {
        TestCanvas canvas(layout.width, layout.height, 1);
        DrawState walls = canvas.State();
        walls.color = border;
        for (const auto& w : layout.walls) DrawLine(canvas.Get(), walls, w[0], w[1], w[2], w[3]);
        const int seedX = layout.width / 2 + 1;
        if (canvas.At(seedX, seedY) == border) continue;
        const ClipBox area{0, 0, layout.width - 1, layout.height - 1};
        const std::vector<bool> region = Region(canvas, area, seedX, seedY, border);
        const TestCanvas before(canvas);
        DrawState state = canvas.State();
        state.fillColor = paint.color;
        state.fillPattern = paint.pattern;
        FloodFillArea(canvas.Get(), state, seedX, seedY, border);
        for (int y = 0; y < layout.height; ++y)
          for (int x = 0; x < layout.width; ++x) {
            const uint8_t painted = ((paint.pattern[y & 7] >> (7 - (x & 7))) & 1) ? paint.color : 0;
            ASSERT_EQ(canvas.At(x, y), region[y * layout.width + x] ? painted : before.At(x, y))
                << layout.name << ", " << paint.name << ", seed row " << seedY << ", at " << x << "," << y;
          }
        ASSERT_TRUE(canvas.GuardsIntact());
      }
    }
  }
}

// The demo's flooded circle: a circle, then a flood from its centre in its own colour,
// gives exactly the filled disc, every radius from 2 to 36, on either aspect ratio.
TEST(FloodFillArea, FloodedCircleIsTheFilledDisc) {
  for (const int aspectX : {10000, 7292}) {
    for (int r = 2; r <= 36; ++r) {
      TestCanvas flooded(81, 81), disc(81, 81);
      DrawState state = flooded.State();
      state.color = state.fillColor = 9;
      state.aspectX = aspectX;
      DrawCircle(flooded.Get(), state, 40, 40, r);
      FloodFillArea(flooded.Get(), state, 40, 40, 9);
      const int ry = static_cast<int>((static_cast<int64_t>(r) * aspectX * 2 + 10000) / 20000);
      FillEllipseShape(disc.Get(), state, 40, 40, r, ry);
      ASSERT_TRUE(SameAs(flooded, disc)) << "r " << r << " aspect " << aspectX;
    }
  }
}

}  // namespace
}  // namespace rastertest
