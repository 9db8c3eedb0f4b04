// Horizontal runs, the fast path under every filled shape and every flat line. The
// callers must clip: y and x0..x1 (inclusive, x0 <= x1) lie inside the framebuffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"

namespace bgi::raster {

// n bytes of `value` from p. Outlines are mostly runs of a pixel or two, where a call of
// memset costs more than the pixels: up to 32 bytes are a few overlapping stores from
// both ends. (A plain byte loop would not do: the compiler turns it into memset.)
inline void FillBytes(uint8_t* p, size_t n, uint8_t value) {
  if (n <= 3) {  // three stores cover 1, 2 or 3 bytes
    if (n == 0) return;
    p[0] = value;
    p[n / 2] = value;
    p[n - 1] = value;
    return;
  }
  const uint64_t word = 0x0101010101010101ull * value;
  if (n < 8) {
    const uint32_t half = static_cast<uint32_t>(word);
    std::memcpy(p, &half, 4);
    std::memcpy(p + n - 4, &half, 4);
  } else if (n <= 16) {
    std::memcpy(p, &word, 8);
    std::memcpy(p + n - 8, &word, 8);
  } else if (n <= 32) {
    std::memcpy(p, &word, 8);
    std::memcpy(p + 8, &word, 8);
    std::memcpy(p + n - 16, &word, 8);
    std::memcpy(p + n - 8, &word, 8);
  } else {
    std::memset(p, value, n);
  }
}

// A run of one colour.
inline void SolidRun(Canvas& canvas, int y, int x0, int x1, uint8_t color) {
  FillBytes(RowOf(canvas, y) + x0, static_cast<size_t>(x1 - x0) + 1, color);
}
// A run in the screen-anchored fill pattern: 1 bits in `color`, 0 bits in colour 0.
void PatternRun(Canvas& canvas, int y, int x0, int x1, const FillPattern& pattern, uint8_t color);
// A run whose pixels are XORed with `color`.
void XorRun(Canvas& canvas, int y, int x0, int x1, uint8_t color);

}  // namespace bgi::raster
