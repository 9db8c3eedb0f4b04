// Every primitive, called with random and extreme arguments, writes nothing outside the
// viewport and nothing outside the framebuffer.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "TestPicture.h"

namespace rastertest {
namespace {

// Feeds the drawing primitives seeded random and extreme arguments, then looks for pixels changed
// where they must not be. The generator mixes values near the screen with ones at the limits of
// int, so that clipping is tested along with the arithmetic leading up to it. The random test
// checks only the outside of the viewport and the guards, not the shapes drawn; the two fixed
// tests after it compare whole pictures, with clipping off and with viewports that hold no canvas
// pixel.
class RandomArgs {
 public:
  explicit RandomArgs(uint32_t seed) : random_(seed) {}
  // Mostly near the screen, sometimes far off, sometimes at the ends of int.
  int Coord() {
    switch (random_() % 8) {
      // The sum is unsigned because the generator's result is, so INT_MIN + 2 wraps and the cast
      // brings it back to -2147483646 without signed overflow.
      case 0: return static_cast<int>(random_() % 2 ? INT_MAX - random_() % 3 : INT_MIN + random_() % 3);
      case 1: return static_cast<int>(random_()) ;
      case 2: return static_cast<int>(random_() % 70000) - 35000;
      // Five draws in eight land here, from -20 to 59, so shapes often straddle the viewport
      // edges.
      default: return static_cast<int>(random_() % 80) - 20;
    }
  }
  int Radius() {
    switch (random_() % 6) {
      case 0: return static_cast<int>(random_());  // may be negative
      case 1: return static_cast<int>(random_() % 65536);
      default: return static_cast<int>(random_() % 60);
    }
  }
  uint32_t Next() { return random_(); }

 private:
  std::mt19937 random_;
};

TEST(Clipping, NothingOutsideTheViewportChanges) {
  RandomArgs args(31);
  for (int round = 0; round < 3000; ++round) {
    // A fresh canvas per round keeps background 8 as the reference and ties a failure to one call.
    TestCanvas canvas(37, 23, 8);
    const ViewPort view{5, 3, 29, 17, true};
    DrawState state = canvas.State();
    state.view = view;
    state.color = static_cast<uint8_t>(args.Next() % 16);
    state.fillColor = static_cast<uint8_t>(args.Next() % 16);
    state.fillPattern = {0xAA, 0x5C, 0x00, 0xFF, 0x31, 0x80, 0x01, 0x7E};
    state.linePattern = static_cast<uint16_t>(args.Next());
    state.thickness = args.Next() % 2 ? 3 : 1;
    state.writeMode = args.Next() % 3 ? WriteMode::Copy : WriteMode::Xor;
    // One round in four takes an arbitrary int, so zero and negative ratios can reach the circle
    // code.
    state.aspectX = args.Next() % 4 ? 7292 : static_cast<int>(args.Next());
    state.aspectY = args.Next() % 4 ? 10000 : static_cast<int>(args.Next());
    const int kind = static_cast<int>(args.Next() % 8);
    switch (kind) {
      case 0: DrawLine(canvas.Get(), state, args.Coord(), args.Coord(), args.Coord(), args.Coord()); break;
      case 1: DrawCircle(canvas.Get(), state, args.Coord(), args.Coord(), args.Radius()); break;
      case 2: FillBar(canvas.Get(), state, args.Coord(), args.Coord(), args.Coord(), args.Coord()); break;
      case 3:
        FillEllipseShape(canvas.Get(), state, args.Coord(), args.Coord(), args.Radius(), args.Radius());
        break;
      case 4:
        DrawPieSlice(canvas.Get(), state, args.Coord(), args.Coord(), args.Coord(), args.Coord(), args.Radius());
        break;
      case 5: {
        std::vector<Point> points(1 + args.Next() % 36);
        for (Point& p : points) {
          // The subtraction wraps in unsigned arithmetic and the cast to 16 bits restores the
          // sign: 5 - 15 becomes -10. Three in four x values lie in -15 to 44, the others anywhere
          // in the 16-bit range.
          p.x = static_cast<int16_t>(args.Next() % 4 ? args.Next() % 60 - 15 : args.Next());
          p.y = static_cast<int16_t>(args.Next() % 4 ? args.Next() % 40 - 10 : args.Next());
        }
        FillPolygon(canvas.Get(), state, points);
        break;
      }
      // The remainder keeps the sign, so seeds run from -39 to 39 across and -29 to 29 down, both
      // inside and outside the viewport. Border 15 is absent from the fresh canvas, which leaves
      // the viewport as the only thing to stop the flood.
      case 6: FloodFillArea(canvas.Get(), state, args.Coord() % 40, args.Coord() % 30, 15); break;
      default: PutPixel(canvas.Get(), state, args.Coord(), args.Coord(), 3);
    }
    ASSERT_TRUE(canvas.GuardsIntact()) << "round " << round << " kind " << kind;
    for (int y = 0; y < 23; ++y) {
      for (int x = 0; x < 37; ++x) {
        if (x < view.left || x > view.right || y < view.top || y > view.bottom) {
          ASSERT_EQ(canvas.At(x, y), 8) << "round " << round << " kind " << kind << " at " << x << "," << y;
        }
      }
    }
  }
}

// With clipping off, the viewport only moves the origin: drawing reaches the whole
// canvas and stops at its edges.
TEST(Clipping, UnclippedViewportStillStopsAtTheCanvas) {
  TestCanvas canvas(9, 5);
  DrawState state = canvas.State();
  state.view = {4, 2, 5, 3, false};
  state.fillColor = 1;
  FillBar(canvas.Get(), state, -10, -10, 10, 10);
  state.color = 2;
  // With the origin at (4, 2) this runs from screen (0, 0) to (8, 4), corner to corner, well
  // outside the viewport's own 2 by 2 pixels.
  DrawLine(canvas.Get(), state, -4, -2, 4, 2);
  EXPECT_TRUE(Matches(canvas, {
      "211111111",
      "122111111",
      "111221111",
      "111112211",
      "111111122",
  }));
  EXPECT_TRUE(canvas.GuardsIntact());
}

TEST(Clipping, EmptyViewportsDrawNothing) {
  TestCanvas canvas(7, 5);
  DrawState state = canvas.State();
  // In turn: right before left, bottom before top, wholly right of the canvas, and wholly above
  // and left of it.
  for (const ViewPort view : {ViewPort{4, 2, 3, 3, true}, ViewPort{2, 4, 5, 3, true}, ViewPort{9, 0, 12, 4, true},
                              ViewPort{-9, -9, -1, -1, true}}) {
    state.view = view;
    FillBar(canvas.Get(), state, -100, -100, 100, 100);
    DrawCircle(canvas.Get(), state, 1, 1, 3);
    FloodFillArea(canvas.Get(), state, 0, 0, 15);
    // Viewport (0, 0) is screen (4, 2) for the first view and (2, 4) for the second, both real
    // canvas pixels, so checking against the canvas alone would not stop this write.
    PutPixel(canvas.Get(), state, 0, 0, 4);
  }
  EXPECT_TRUE(Matches(canvas, std::vector<std::string>(5, ".......")));
}

}  // namespace
}  // namespace rastertest
