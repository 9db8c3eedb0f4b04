// Horizontal runs in a pattern or in XOR. A patterned run repeats every 8 pixels, so it
// is one 8-byte word of the row's pattern in colours, starting at x0's phase: stored 32
// bytes at a time, then 8, then a last word at its own phase that may overlap the one
// before. A patterned fill then costs about what a plain one does.
#include "platform/bgi/raster/Spans.h"

#include <cstring>

#include "platform/bgi/raster/Clip.h"

namespace bgi::raster {

void PatternRun(Canvas& canvas, int y, int x0, int x1, const FillPattern& pattern, uint8_t color) {
  const uint8_t bits = pattern[y & 7];
  if (bits == 0xFF) return SolidRun(canvas, y, x0, x1, color);
  if (bits == 0 || color == 0) return SolidRun(canvas, y, x0, x1, 0);

  // cell[k] is the colour of a pixel with x & 7 == k, doubled so that the 8 bytes from
  // cell + (x & 7) are the next 8 pixels from x.
  uint8_t cell[16];
  for (int k = 0; k < 8; ++k) cell[k] = cell[k + 8] = ((bits >> (7 - k)) & 1) ? color : 0;
  uint64_t word;
  std::memcpy(&word, cell + (x0 & 7), 8);

  uint8_t* const p = RowOf(canvas, y) + x0;
  const size_t n = static_cast<size_t>(x1 - x0) + 1;
  if (n < 8) {
    for (size_t i = 0; i < n; ++i) p[i] = cell[(x0 + i) & 7];
    return;
  }
  const uint64_t block[4] = {word, word, word, word};
  size_t i = 0;
  for (; i + 32 <= n; i += 32) std::memcpy(p + i, block, 32);
  for (; i + 8 <= n; i += 8) std::memcpy(p + i, &word, 8);
  if (i < n) {
    std::memcpy(p + n - 8, cell + ((x0 + n - 8) & 7), 8);
  }
}

void XorRun(Canvas& canvas, int y, int x0, int x1, uint8_t color) {
  uint8_t* row = RowOf(canvas, y);
  for (int x = x0; x <= x1; ++x) row[x] ^= color;
}

}  // namespace bgi::raster
