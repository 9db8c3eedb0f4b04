// The window's ARGB frame: rows stretched to the height on screen, palette colours, and
// only the rows that changed reported for upload.
#include <gtest/gtest.h>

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

}  // namespace
