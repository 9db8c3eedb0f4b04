// Horizontal runs in a pattern or in XOR (Spans.h: how a pattern is stored).
#include "platform/bgi/raster/Spans.h"

#include <cstdint>

#include "platform/bgi/raster/Clip.h"

namespace bgi::raster {

void PatternRun(Canvas& canvas, int y, int x0, int x1, const FillPattern& pattern, uint8_t color) {
  PatternRunWith(canvas, y, x0, x1, pattern, color);
}

void XorRun(Canvas& canvas, int y, int x0, int x1, uint8_t color) {
  uint8_t* row = RowOf(canvas, y);
  for (int x = x0; x <= x1; ++x) row[x] ^= color;
}

}  // namespace bgi::raster
