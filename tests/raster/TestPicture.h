// Small framebuffers for the raster tests and their comparison with pictures written in
// the test source: one string a row, '.' for colour 0, '1'-'9' and 'a'-'f' for 1 to 15.
// A mismatch reports the actual picture and the first differing pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bgi/raster/Canvas.h"

namespace rastertest {

using namespace bgi::raster;

// A canvas in a buffer with guard bytes before and after it.
class TestCanvas {
 public:
  static constexpr int Guard = 256;
  static constexpr uint8_t GuardByte = 0xA5;

  TestCanvas(int width, int height, uint8_t background = 0);
  TestCanvas(const TestCanvas& other);
  TestCanvas& operator=(const TestCanvas&) = delete;

  Canvas& Get() { return canvas_; }
  int Width() const { return canvas_.width; }
  int Height() const { return canvas_.height; }
  uint8_t At(int x, int y) const { return canvas_.pixels[y * canvas_.width + x]; }
  void Set(int x, int y, uint8_t c) { canvas_.pixels[y * canvas_.width + x] = c; }
  bool GuardsIntact() const;
  // The whole screen as the viewport, clipped.
  DrawState State() const;

 private:
  std::vector<uint8_t> buffer_;
  Canvas canvas_;
};

char ColorChar(uint8_t color);
std::string Render(const TestCanvas& canvas);

// The canvas against a picture of its exact size.
::testing::AssertionResult Matches(const TestCanvas& actual, const std::vector<std::string>& expected);
// Two canvases of one size, pixel for pixel.
::testing::AssertionResult SameAs(const TestCanvas& actual, const TestCanvas& expected);

// Draws a picture onto a canvas of its size (the inverse of Render).
TestCanvas FromPicture(const std::vector<std::string>& picture);

}  // namespace rastertest
