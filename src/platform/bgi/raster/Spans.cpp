// Horizontal runs in a pattern or in XOR (Spans.h: how a pattern is stored).
#include "platform/bgi/raster/Spans.h"

#include <cstdint>

#include "platform/bgi/raster/Clip.h"

namespace bgi::raster {

void PatternRun(Canvas& canvas, int y, int x0, int x1, const FillPattern& pattern, uint8_t color) {
  const uint8_t bits = pattern[y & 7];
  if (bits == 0xFF) return SolidRun(canvas, y, x0, x1, color);
  if (bits == 0 || color == 0) return SolidRun(canvas, y, x0, x1, 0);
  WordRun(RowOf(canvas, y), x0, x1, PatternWord(bits, color));
}

void XorRun(Canvas& canvas, int y, int x0, int x1, uint8_t color) {
  uint8_t* row = RowOf(canvas, y);
  for (int x = x0; x <= x1; ++x) row[x] ^= color;
}

}  // namespace bgi::raster
