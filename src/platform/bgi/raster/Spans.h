// Horizontal runs, the fast path under every filled shape and every flat line. The
// callers must clip: y and x0..x1 (inclusive, x0 <= x1) lie inside the framebuffer.
#pragma once

#include <cstdint>

#include "platform/bgi/raster/Canvas.h"

namespace bgi::raster {

// A run of one colour.
void SolidRun(Canvas& canvas, int y, int x0, int x1, uint8_t color);
// A run in the screen-anchored fill pattern: 1 bits in `color`, 0 bits in colour 0.
void PatternRun(Canvas& canvas, int y, int x0, int x1, const FillPattern& pattern, uint8_t color);
// A run whose pixels are XORed with `color`.
void XorRun(Canvas& canvas, int y, int x0, int x1, uint8_t color);

}  // namespace bgi::raster
