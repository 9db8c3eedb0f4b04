// FillBar: exact coverage, corner order, and the screen-anchored fill pattern.
#include <gtest/gtest.h>

#include <random>

#include "TestPicture.h"

namespace rastertest {
namespace {

// Checks which pixels a bar covers, which pattern bit lands on which pixel, and what a zero bit
// does. Two tests compare against literal pictures; the other two recompute the expected colour
// pixel by pixel. Bar corners are relative to the viewport, but the pattern is indexed by screen
// position, row y & 7 and bit 7 - (x & 7), and a zero bit paints colour 0 instead of leaving the
// background.
const FillPattern Checker{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

TEST(FillBar, PatternIsFixedToTheScreenNotToTheBar) {
  const std::vector<std::string> expected = {
      "7777777777777",
      "7777777777777",
      "777.2.2.2.277",
      "7772.2.2.2.77",
      "777.2.2.2.277",
      "7772.2.2.2.77",
      "777.2.2.2.277",
      "7777777777777",
      "7777777777777",
  };
  TestCanvas direct(13, 9, 7), shifted(13, 9, 7);
  DrawState state = direct.State();
  state.fillPattern = Checker;
  state.fillColor = 2;
  FillBar(direct.Get(), state, 10, 6, 3, 2);  // corners given bottom right first
  EXPECT_TRUE(Matches(direct, expected));
  // The same bar through a viewport one pixel off: the pattern does not move with it.
  state.view = {1, 1, 12, 8, true};
  // Adding the origin (1, 1) gives screen corners (3, 6) and (10, 2), the same rectangle as above,
  // this time starting from the bottom left.
  FillBar(shifted.Get(), state, 2, 5, 9, 1);
  EXPECT_TRUE(Matches(shifted, expected));
}

TEST(FillBar, PatternBitSevenIsTheLeftmostPixel) {
  TestCanvas canvas(19, 3, 9);
  DrawState state = canvas.State();
  // 0x81 lights columns 0 and 7 of a group of eight, so x 7 and 8 meet across the boundary; the
  // last group is cut after three pixels.
  state.fillPattern = {0x81, 0x00, 0x40, 0, 0, 0, 0, 0};
  state.fillColor = 4;
  FillBar(canvas.Get(), state, 0, 0, 18, 2);
  EXPECT_TRUE(Matches(canvas, {"4......44......44..", "...................", ".4.......4.......4."}));
}

TEST(FillBar, CoversExactlyItsRectangleCutToTheViewport) {
  std::mt19937 random(9);
  std::uniform_int_distribution<int> coord(-20, 60);
  const ViewPort view{4, 3, 33, 19, true};
  for (int n = 0; n < 400; ++n) {
    const int x1 = coord(random), y1 = coord(random), x2 = coord(random), y2 = coord(random);
    TestCanvas canvas(41, 23);
    DrawState state = canvas.State();
    state.view = view;
    state.fillColor = 6;
    FillBar(canvas.Get(), state, x1, y1, x2, y2);
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 41; ++x) {
        // The bar is compared in viewport coordinates, the viewport in screen ones: with left 4,
        // screen x 10 is bar x 6.
        const int rx = x - view.left, ry = y - view.top;
        const bool inBar = rx >= std::min(x1, x2) && rx <= std::max(x1, x2) && ry >= std::min(y1, y2) &&
                           ry <= std::max(y1, y2);
        const bool inView = x >= view.left && x <= view.right && y >= view.top && y <= view.bottom;
        ASSERT_EQ(canvas.At(x, y), inBar && inView ? 6 : 0) << x << "," << y << " bar " << x1 << "," << y1 << " - "
                                                            << x2 << "," << y2;
      }
  }
}

TEST(FillBar, EveryPatternPhaseOnLongRuns) {
  // Runs starting at each x & 7 and long enough for the 8-pixel stores.
  const FillPattern pattern{0xB1, 0x6C, 0x0F, 0xF0, 0x93, 0x00, 0xFF, 0x5A};
  for (int start = 0; start < 8; ++start) {
    TestCanvas canvas(61, 8, 1);
    DrawState state = canvas.State();
    state.fillPattern = pattern;
    state.fillColor = 3;
    FillBar(canvas.Get(), state, start, 0, 60 - start, 7);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 61; ++x) {
        // For start 3 in row 0, 0xB1 gives colour 3 at x 3 and 0 at x 4, and x 58 keeps the
        // background 1.
        const int want = x < start || x > 60 - start ? 1 : ((pattern[y] >> (7 - (x & 7))) & 1) ? 3 : 0;
        ASSERT_EQ(canvas.At(x, y), want) << x << "," << y << " start " << start;
      }
  }
}

}  // namespace
}  // namespace rastertest
