// The window's ARGB frame: rows stretched to the height on screen, palette colours, and
// only the rows that changed reported for upload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/window/StretchedFrame.h"

namespace {

using window::IndexedView;
using window::RowSpan;
using window::StretchedFrame;

constexpr uint32_t K = 0xFF000000;  // black
constexpr uint32_t R = 0xFFAA0000;
constexpr uint32_t G = 0xFF00AA00;
constexpr uint32_t W = 0xFFFFFFFF;

const std::vector<dos::Rgb> Palette = {{0, 0, 0}, {0xAA, 0, 0}, {0, 0xAA, 0}};

// Empty when the frame holds `expected` (Width() per row); else the first differing pixel.
std::string Differs(const StretchedFrame& frame, int height, const std::vector<uint32_t>& expected) {
  if (frame.Height() != height) return "height " + std::to_string(frame.Height());
  for (size_t i = 0; i < expected.size(); ++i) {
    if (frame.Pixels()[i] != expected[i]) {
      char text[96];
      std::snprintf(text, sizeof text, "pixel (%zu, %zu) is %08X, expected %08X", i % static_cast<size_t>(frame.Width()),
                    i / static_cast<size_t>(frame.Width()), frame.Pixels()[i], expected[i]);
      return text;
    }
  }
  return {};
}

class StretchedFrameTest : public ::testing::Test {
 protected:
  // 3 x 2: an index past the palette's end (7) shows black.
  std::vector<uint8_t> pixels = {1, 0, 2,
                                 2, 2, 7};
  IndexedView View() { return {3, 2, pixels.data(), &Palette}; }
  StretchedFrame frame;
};

TEST_F(StretchedFrameTest, RowsAreStretchedToTheHeightOnScreen) {
  EXPECT_EQ(frame.Update(View(), 3, 5), (RowSpan{0, 5}));
  EXPECT_EQ(Differs(frame, 5, {R, K, G,
                               R, K, G,
                               G, G, K,
                               G, G, K,
                               G, G, K}), "");
  EXPECT_EQ(frame.Restretch(3, 3), (RowSpan{0, 3}));
  EXPECT_EQ(Differs(frame, 3, {R, K, G,
                               G, G, K,
                               G, G, K}), "");
  // Fewer rows than the source (a window smaller than the picture): rows are dropped.
  std::vector<uint8_t> tall = {0, 0, 0,  1, 1, 1,  0, 0, 0,  2, 2, 2,  0, 0, 0};
  frame.Update({3, 5, tall.data(), &Palette}, 3, 2);
  EXPECT_EQ(Differs(frame, 2, {R, R, R,
                               G, G, G}), "");
}

TEST_F(StretchedFrameTest, OnlyTheRowsOfChangedSourceRowsAreReported) {
  frame.Update(View(), 3, 5);
  EXPECT_TRUE(frame.Update(View(), 3, 5).Empty());
  pixels[5] = 1;  // source row 1 -> frame rows 2-4
  EXPECT_EQ(frame.Update(View(), 3, 5), (RowSpan{2, 3}));
  EXPECT_EQ(Differs(frame, 5, {R, K, G,  R, K, G,  G, G, R,  G, G, R,  G, G, R}), "");
  pixels[0] = 2;
  EXPECT_EQ(frame.Update(View(), 3, 5), (RowSpan{0, 2}));

  // A new palette, a new height and a lost texture each repaint everything.
  const std::vector<dos::Rgb> brighter = {{0, 0, 0}, {0xFF, 0xFF, 0xFF}, {0, 0xAA, 0}};
  EXPECT_EQ(frame.Update({3, 2, pixels.data(), &brighter}, 3, 5), (RowSpan{0, 5}));
  EXPECT_EQ(Differs(frame, 5, {G, K, G,  G, K, G,  G, G, W,  G, G, W,  G, G, W}), "");
  EXPECT_EQ(frame.Update({3, 2, pixels.data(), &brighter}, 3, 4), (RowSpan{0, 4}));
  frame.Invalidate();
  EXPECT_EQ(frame.Update({3, 2, pixels.data(), &brighter}, 3, 4), (RowSpan{0, 4}));
}

TEST_F(StretchedFrameTest, ANewPictureSizeRepaintsEverything) {
  frame.Update(View(), 3, 5);
  std::vector<uint8_t> wide = {1, 1, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(frame.Update({4, 2, wide.data(), &Palette}, 4, 3), (RowSpan{0, 3}));
  EXPECT_EQ(frame.Width(), 4);
  EXPECT_EQ(Differs(frame, 3, {R, R, R, R,  K, K, K, K,  K, K, K, K}), "");
}

// At a whole scale an update takes only the parts of rows that changed: whatever pixels
// change, anywhere in a row (its last few past the comparison's blocks too), the frame is
// the one a new frame makes of the same picture, and the rows reported cover every frame
// row that differs from the last frame. Pictures wider than the blocks, shown with rows
// repeated, at their own height and with rows dropped.
TEST(StretchedFrameChangesTest, AnUpdatedFrameIsTheFrameMadeAnew) {
  struct Shape {
    int width, sourceHeight, height;
  };
  const Shape shapes[] = {{70, 6, 6}, {70, 6, 15}, {70, 6, 4}, {32, 3, 7}, {5, 4, 8}};
  std::vector<dos::Rgb> palette;
  for (int i = 0; i < 256; ++i) palette.push_back({uint8_t(i), uint8_t(i * 3), uint8_t(255 - i)});
  uint32_t seed = 12345;
  auto random = [&](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.sourceHeight) + " at height " +
                 std::to_string(shape.height));
    const size_t size = static_cast<size_t>(shape.width * shape.sourceHeight);
    std::vector<uint8_t> pixels(size);
    for (uint8_t& pixel : pixels) pixel = static_cast<uint8_t>(random(256));
    StretchedFrame frame;
    frame.Update({shape.width, shape.sourceHeight, pixels.data(), &palette}, shape.width, shape.height);
    for (int round = 0; round < 40; ++round) {
      const std::vector<uint32_t> before(frame.Pixels(), frame.Pixels() + frame.Width() * frame.Height());
      // None, one, or a run of changed pixels; the last ones of a row are among them.
      const uint32_t changes = round % 5 == 0 ? 0 : random(12);
      for (uint32_t i = 0; i < changes; ++i) {
        const size_t at = round % 3 == 0 ? static_cast<size_t>(random(static_cast<uint32_t>(shape.sourceHeight)) + 1) *
                                                   static_cast<size_t>(shape.width) - 1
                                             : random(static_cast<uint32_t>(size));
        pixels[at] = static_cast<uint8_t>(pixels[at] + 1 + random(255));
      }
      const RowSpan reported =
          frame.Update({shape.width, shape.sourceHeight, pixels.data(), &palette}, shape.width, shape.height);
      StretchedFrame made;
      made.Update({shape.width, shape.sourceHeight, pixels.data(), &palette}, shape.width, shape.height);
      ASSERT_EQ(Differs(frame, shape.height,
                        std::vector<uint32_t>(made.Pixels(), made.Pixels() + made.Width() * made.Height())),
                "")
          << "round " << round;
      for (int row = 0; row < shape.height; ++row) {
        const size_t start = static_cast<size_t>(row * shape.width);
        const bool differs = !std::equal(before.begin() + static_cast<ptrdiff_t>(start),
                                         before.begin() + static_cast<ptrdiff_t>(start) + shape.width,
                                         frame.Pixels() + start);
        if (differs) {
          EXPECT_TRUE(row >= reported.first && row < reported.first + reported.count)
              << "round " << round << ": row " << row << " changed, not reported";
        }
      }
      if (changes == 0) {
        EXPECT_TRUE(reported.Empty()) << "round " << round;
      }
    }
  }
}

// Below one PC pixel per pixel the picture is averaged down to the place's exact size.
TEST(StretchedFrameAveragingTest, EachPixelIsTheMeanOfTheAreaUnderIt) {
  // 4 x 2 to 3 x 1: window pixel 0 covers column 0 and a third of column 1, and so on;
  // both rows evenly.
  const std::vector<dos::Rgb> palette = {{0, 0, 0}, {255, 255, 255}, {0, 0, 90}};
  const std::vector<uint8_t> pixels = {1, 0, 1, 0,
                                       1, 0, 2, 2};
  StretchedFrame frame;
  EXPECT_EQ(frame.Update({4, 2, pixels.data(), &palette}, 3, 1), (RowSpan{0, 1}));
  EXPECT_TRUE(frame.Averaged());
  EXPECT_EQ(frame.Width(), 3);
  // Weights 3:1, 2:2 and 1:3 along a row, both rows alike, eight in all: white's
  // (765 + 765) / 8 = 191; (510 + 0) / 8 = 64 and blue (510 + 180) / 8 = 86; (255 + 0) / 8
  // = 32 and blue (255 + 360) / 8 = 77.
  const uint32_t first = 0xFF000000u | (191u << 16) | (191u << 8) | 191u;
  const uint32_t middle = 0xFF000000u | (64u << 16) | (64u << 8) | 86u;
  const uint32_t last = 0xFF000000u | (32u << 16) | (32u << 8) | 77u;
  EXPECT_EQ(Differs(frame, 1, {first, middle, last}), "");
}

TEST(StretchedFrameAveragingTest, ThinLinesAndTextRowsSurviveAScaleBelowOne) {
  // 1024x768 on a 768-line desktop: 990x743. A one-pixel line in every 8th row and column
  // shows in every window row and column it crosses, fainter.
  const std::vector<dos::Rgb> palette = {{0, 0, 0}, {255, 255, 255}};
  std::vector<uint8_t> pixels(1024 * 768, 0);
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) pixels[static_cast<size_t>(y * 1024 + x)] = (x % 8 == 3 || y % 8 == 5) ? 1 : 0;
  }
  StretchedFrame frame;
  frame.Update({1024, 768, pixels.data(), &palette}, 990, 743);
  ASSERT_EQ(frame.Width(), 990);
  ASSERT_EQ(frame.Height(), 743);
  auto brightness = [&](int x, int y) { return frame.Pixels()[static_cast<size_t>(y * 990 + x)] & 0xFF; };
  // Row by row: every row of the source with its line gives a window row brighter than
  // the dark rows around it.
  int rowsWithLine = 0;
  for (int y = 1; y < 742; ++y) {
    const uint32_t here = brightness(0, y), above = brightness(0, y - 1), below = brightness(0, y + 1);
    if (here > above && here >= below) ++rowsWithLine;
  }
  EXPECT_EQ(rowsWithLine, 96);  // 768 / 8 lines, none lost
  int columnsWithLine = 0;
  for (int x = 1; x < 989; ++x) {
    const uint32_t here = brightness(x, 2), left = brightness(x - 1, 2), right = brightness(x + 1, 2);
    if (here > left && here >= right) ++columnsWithLine;
  }
  EXPECT_EQ(columnsWithLine, 128);
}

TEST(StretchedFrameAveragingTest, OnlyTheWindowRowsOverAChangedRowAreRedone) {
  const std::vector<dos::Rgb> palette = {{0, 0, 0}, {255, 255, 255}};
  std::vector<uint8_t> pixels(100 * 80, 0);
  StretchedFrame frame;
  frame.Update({100, 80, pixels.data(), &palette}, 90, 60);
  pixels[40 * 100 + 7] = 1;  // source row 40 lies under window rows 30 (rows 40 to 41.33)
  const RowSpan changed = frame.Update({100, 80, pixels.data(), &palette}, 90, 60);
  EXPECT_EQ(changed, (RowSpan{30, 1}));
  EXPECT_GT(frame.Pixels()[30 * 90 + 6] & 0xFF, 0u);
  EXPECT_TRUE(frame.Update({100, 80, pixels.data(), &palette}, 90, 60).Empty());
  // A whole scale again: rows repeated, the source's own width.
  frame.Update({100, 80, pixels.data(), &palette}, 100, 75);
  EXPECT_FALSE(frame.Averaged());
  EXPECT_EQ(frame.Width(), 100);
}

}  // namespace
