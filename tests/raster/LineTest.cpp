// DrawLine: shape, pattern phase, thickness, XOR, clipping and far-away end points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "TestPicture.h"

namespace rastertest {
namespace {

// The exact row at step k from x = 1 is 1 + 3k/10. Step 2 gives 1.6, hence row 2. Step 5 (x = 6)
// is the tie: 2.5 goes down the screen to row 3, so the picture pins the rule for ties as well as
// the slope.
TEST(DrawLine, ShallowLineStepsAtHalves) {
  TestCanvas canvas(13, 9);
  DrawState state = canvas.State();
  state.color = 1;
  DrawLine(canvas.Get(), state, 1, 1, 11, 4);
  EXPECT_TRUE(Matches(canvas, {
      ".............",
      ".11..........",
      "...111.......",
      "......1111...",
      "..........11.",
      ".............",
      ".............",
      ".............",
      ".............",
  }));
}

TEST(DrawLine, SameOneWayRoundOrTheOther) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coord(-5, 40);
  for (int n = 0; n < 300; ++n) {
    const int x1 = coord(random), y1 = coord(random), x2 = coord(random), y2 = coord(random);
    TestCanvas forward(37, 31), backward(37, 31);
    DrawLine(forward.Get(), forward.State(), x1, y1, x2, y2);
    DrawLine(backward.Get(), backward.State(), x2, y2, x1, y1);
    ASSERT_TRUE(SameAs(backward, forward)) << "line " << x1 << "," << y1 << " - " << x2 << "," << y2;
  }
}

TEST(DrawLine, PatternStartsAtTheFirstPointWithBit15) {
  // 0xCA0F = 1100 1010 0000 1111, bit 15 first.
  TestCanvas right(13, 2), left(13, 2), steep(2, 13);
  DrawState state = right.State();
  state.color = 3;
  state.linePattern = 0xCA0F;
  DrawLine(right.Get(), state, 0, 0, 12, 0);
  // Drawn from x = 12 down to 0, so bit 15 lands on x = 12 and the expected row is the mirror
  // image of the other one.
  DrawLine(left.Get(), state, 12, 1, 0, 1);
  EXPECT_TRUE(Matches(right, {"33..3.3.....3", "............."}));
  EXPECT_TRUE(Matches(left, {".............", "3.....3.3..33"}));
  DrawState steepState = steep.State();
  steepState.linePattern = 0xCA0F;
  steepState.color = 3;
  DrawLine(steep.Get(), steepState, 1, 0, 1, 12);
  EXPECT_TRUE(Matches(steep, {".3", ".3", "..", "..", ".3", "..", ".3", "..", "..", "..", "..", "..", ".3"}));
}

TEST(DrawLine, PatternRepeatsEvery16Pixels) {
  TestCanvas canvas(37, 1);
  DrawState state = canvas.State();
  state.color = 1;
  // Bits 15 and 0 are set, which light pixels 0 and 15 of each period: x = 0, 15, 16, 31 and 32
  // here. The pairs show that the pattern starts over without a skipped or doubled pixel.
  state.linePattern = 0x8001;  // first and last pixel of every 16
  DrawLine(canvas.Get(), state, 0, 0, 36, 0);
  EXPECT_TRUE(Matches(canvas, {"1..............11..............11...."}));
}

TEST(DrawLine, ThickLineIsThreeLinesAcrossTheMinorAxis) {
  TestCanvas shallow(13, 9), steep(9, 13);
  DrawState state = shallow.State();
  state.color = 2;
  state.thickness = 3;
  // The middle row is 2 + k/4, ties downwards, with one pixel added above and below. Column 4 (k =
  // 2, exact row 2.5) is centred on row 3 and covers rows 2 to 4. The ends are cut square to the x
  // axis, so nothing is drawn left of x = 2 or right of x = 10.
  DrawLine(shallow.Get(), state, 2, 2, 10, 4);
  EXPECT_TRUE(Matches(shallow, {
      ".............",
      "..22.........",
      "..222222.....",
      "..222222222..",
      "....2222222..",
      "........222..",
      ".............",
      ".............",
      ".............",
  }));
  DrawState steepState = steep.State();
  steepState.color = 2;
  steepState.thickness = 3;
  DrawLine(steep.Get(), steepState, 4, 10, 2, 2);  // the same line transposed, given bottom up
  EXPECT_TRUE(Matches(steep, {
      ".........",
      ".........",
      ".222.....",
      ".222.....",
      "..222....",
      "..222....",
      "..222....",
      "..222....",
      "...222...",
      "...222...",
      "...222...",
      ".........",
      ".........",
  }));
}

// Along the major axis every step of a thick line covers three touching pixels, and
// neighbouring steps overlap: no holes.
TEST(DrawLine, ThickLinesHaveNoHoles) {
  std::mt19937 random(11);
  // Keeps the end points at least 3 pixels from the edges of the 60 x 60 canvas, so the extra
  // pixel on either side is never clipped and the count of 3 below holds at every step.
  std::uniform_int_distribution<int> coord(3, 56);
  for (int n = 0; n < 200; ++n) {
    const int x1 = coord(random), y1 = coord(random), x2 = coord(random), y2 = coord(random);
    TestCanvas canvas(60, 60);
    DrawState state = canvas.State();
    state.thickness = 3;
    state.color = 1;
    DrawLine(canvas.Get(), state, x1, y1, x2, y2);
    // Equal spans count as x-major, so an exact diagonal must be thickened vertically. Thickened
    // sideways, its first and last columns would hold fewer than three pixels.
    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    // An impossible position that marks the first step, which has no neighbour to compare with.
    int lastLow = -100;
    for (int a = std::min(xMajor ? x1 : y1, xMajor ? x2 : y2); a <= std::max(xMajor ? x1 : y1, xMajor ? x2 : y2);
         ++a) {
      int low = -1, count = 0;
      for (int b = 0; b < 60; ++b) {
        if ((xMajor ? canvas.At(a, b) : canvas.At(b, a)) == 0) continue;
        if (low < 0) low = b;
        ++count;
        // Set pixels must follow each other from low: pixels at 10 and 12 would reach count 2 with
        // b = 12, not the 11 expected.
        ASSERT_EQ(b, low + count - 1) << "gap across step " << a << " of " << x1 << "," << y1 << " - " << x2 << ","
                                      << y2;
      }
      ASSERT_EQ(count, 3) << "step " << a << " of " << x1 << "," << y1 << " - " << x2 << "," << y2;
      if (lastLow != -100) {
        ASSERT_LE(std::abs(low - lastLow), 1);
      }
      lastLow = low;
    }
  }
}

TEST(DrawLine, XorFlipsEachPixelOnceAndTwiceRestores) {
  std::mt19937 random(5);
  TestCanvas background(23, 17);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 23; ++x) background.Set(x, y, static_cast<uint8_t>(random() % 16));
  for (const int thickness : {1, 3}) {
    DrawState state = background.State();
    state.writeMode = WriteMode::Xor;
    state.color = 9;
    state.thickness = thickness;
    state.linePattern = 0xF3C5;
    TestCanvas canvas(background);
    // Both ends lie outside the 23 columns, so clipping and the pattern phase take part too. With
    // thickness 3, a pixel visited twice in one call would cancel itself and show the bare
    // background.
    DrawLine(canvas.Get(), state, -3, 2, 25, 13);
    // Once: every changed pixel is the background XOR the colour, as a copied line shows.
    TestCanvas copied(23, 17);
    DrawState copyState = state;
    copyState.writeMode = WriteMode::Copy;
    DrawLine(copied.Get(), copyState, -3, 2, 25, 13);
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 23; ++x)
        ASSERT_EQ(canvas.At(x, y), copied.At(x, y) ? background.At(x, y) ^ 9 : background.At(x, y))
            << "pixel " << x << "," << y << " thickness " << thickness;
    // The same call flips the same pixels again: 12 ^ 9 = 5, then 5 ^ 9 = 12.
    DrawLine(canvas.Get(), state, -3, 2, 25, 13);
    EXPECT_TRUE(SameAs(canvas, background)) << "thickness " << thickness;
  }
}

// Cutting a line to a viewport keeps exactly its pixels inside, pattern phase included.
TEST(DrawLine, ClippingKeepsThePixelsAndThePattern) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> coord(-150, 250);
  const ViewPort window{31, 17, 70, 43, true};
  for (int n = 0; n < 500; ++n) {
    const int x1 = coord(random), y1 = coord(random), x2 = coord(random), y2 = coord(random);
    TestCanvas whole(101, 61), clipped(101, 61);
    DrawState state = whole.State();
    state.linePattern = static_cast<uint16_t>(random());
    state.thickness = n % 2 ? 3 : 1;
    state.color = 4;
    DrawLine(whole.Get(), state, x1, y1, x2, y2);
    state.view = window;
    // Coordinates are relative to the viewport's corner, so subtracting it puts the line at the
    // same place on the canvas. The phase still counts from the given first point: a flat line
    // starting 40 pixels left of the window enters it at pattern pixel 40 % 16 = 8.
    DrawLine(clipped.Get(), state, x1 - window.left, y1 - window.top, x2 - window.left, y2 - window.top);
    for (int y = 0; y < 61; ++y)
      for (int x = 0; x < 101; ++x) {
        const bool inside = x >= window.left && x <= window.right && y >= window.top && y <= window.bottom;
        ASSERT_EQ(clipped.At(x, y), inside ? whole.At(x, y) : 0)
            << "pixel " << x << "," << y << " of " << x1 << "," << y1 << " - " << x2 << "," << y2;
      }
  }
}

// A solid copied line is walked in parts at once (two halves, or eight lanes of a vector
// when it is long); an XORed one, on a blank canvas, step by step. Both must give the
// same pixels, for every slope and length, cut to any viewport or not.
TEST(DrawLine, SolidLinesInPartsAgreeWithTheStepByStepWalk) {
  std::mt19937 random(11);
  constexpr int Width = 301, Height = 203;
  std::uniform_int_distribution<int> coord(-200, 500);
  for (int n = 0; n < 600; ++n) {
    int x1 = coord(random), y1 = coord(random), x2 = coord(random), y2 = coord(random);
    if (n % 5 == 0) y2 = y1 + static_cast<int>(random() % 9) - 4;  // nearly flat
    if (n % 5 == 1) x2 = x1 + static_cast<int>(random() % 9) - 4;  // nearly upright
    TestCanvas parts(Width, Height), steps(Width, Height);
    DrawState state = parts.State();
    if (n % 2 == 0) {
      const int left = static_cast<int>(random() % Width), top = static_cast<int>(random() % Height);
      // Right and bottom are inclusive. The remainders keep them at or beyond left and top and
      // within the canvas, so the viewport may shrink to one pixel but is never empty.
      state.view = {left, top, left + static_cast<int>(random() % (Width - left)),
                    top + static_cast<int>(random() % (Height - top)), true};
    }
    state.color = 6;
    DrawLine(parts.Get(), state, x1, y1, x2, y2);
    state.writeMode = WriteMode::Xor;
    // On the blank canvas 0 ^ 6 = 6, the same as a copy, provided each pixel is visited once; a
    // second visit would leave 0.
    DrawLine(steps.Get(), state, x1, y1, x2, y2);
    ASSERT_TRUE(SameAs(parts, steps)) << x1 << "," << y1 << " - " << x2 << "," << y2 << ", line " << n;
    ASSERT_TRUE(parts.GuardsIntact()) << "line " << n;
  }
}

TEST(DrawLine, FarAwayEndPointsCostOnlyTheVisiblePart) {
  TestCanvas flat(13, 9), upright(13, 9), point(13, 9);
  DrawState state = flat.State();
  state.color = 1;
  // Slope 8 / (2^32 - 2): the middle of the line, all that is visible, sits 4 rows down.
  DrawLine(flat.Get(), state, -2147483647, 0, 2147483647, 8);
  EXPECT_TRUE(Matches(flat, {
      ".............",
      ".............",
      ".............",
      ".............",
      "1111111111111",
      ".............",
      ".............",
      ".............",
      ".............",
  }));
  // The span is 2^32 - 1 rows, more than an int holds and far too many to walk one by one. The
  // lowest int is written as a subtraction because 2147483648 does not fit an int.
  DrawLine(upright.Get(), state, 6, 2147483647, 6, -2147483647 - 1);
  for (int y = 0; y < 9; ++y) EXPECT_EQ(upright.At(6, y), 1);
  // Viewport origin far off plus far coordinates: nothing wraps round.
  state.view = {2000000000, 2000000000, 2000000100, 2000000100, false};
  // The first point is at 4000000000 on the canvas, which would wrap to -294967296 in 32 bits.
  // With clip off, the viewport still shifts the coordinates, and the canvas bounds alone keep the
  // line out.
  DrawLine(point.Get(), state, 2000000000, 2000000000, -2147483647, 5);
  EXPECT_TRUE(point.GuardsIntact());
  EXPECT_TRUE(Matches(point, std::vector<std::string>(9, ".............")));
}

TEST(DrawLine, SinglePointAndThickPoint) {
  TestCanvas thin(5, 5), thick(5, 5);
  DrawState state = thin.State();
  state.color = 7;
  DrawLine(thin.Get(), state, 2, 1, 2, 1);
  EXPECT_TRUE(Matches(thin, {".....", "..7..", ".....", ".....", "....."}));
  state.thickness = 3;
  // With no length there is no direction; both spans are 0, and the point is thickened vertically
  // like an x-major line.
  DrawLine(thick.Get(), state, 2, 1, 2, 1);
  EXPECT_TRUE(Matches(thick, {"..7..", "..7..", "..7..", ".....", "....."}));
}

TEST(PutPixel, ClipsToTheViewportAndHonoursXor) {
  TestCanvas canvas(7, 5);
  DrawState state = canvas.State();
  state.view = {2, 1, 5, 3, true};
  PutPixel(canvas.Get(), state, 0, 0, 6);    // (2, 1)
  PutPixel(canvas.Get(), state, 3, 2, 5);    // (5, 3)
  PutPixel(canvas.Get(), state, 4, 0, 9);    // beyond the right edge
  PutPixel(canvas.Get(), state, -1, 0, 9);   // beyond the left edge
  state.writeMode = WriteMode::Xor;
  PutPixel(canvas.Get(), state, 3, 2, 1);    // 5 ^ 1
  // Turning clipping off keeps the viewport's origin, so (4, 0) still means (6, 1). The mode is
  // still XOR: 0 ^ 3 = 3 there. The next call, at x = 7, must be stopped by the canvas's own
  // width.
  state.view.clip = false;
  PutPixel(canvas.Get(), state, 4, 0, 3);    // unclipped: (6, 1)
  PutPixel(canvas.Get(), state, 5, 0, 3);    // off the canvas
  EXPECT_TRUE(Matches(canvas, {".......", "..6...3", ".......", ".....4.", "......."}));
  EXPECT_TRUE(canvas.GuardsIntact());
}

}  // namespace
}  // namespace rastertest
