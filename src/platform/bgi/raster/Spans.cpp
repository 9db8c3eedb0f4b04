// Horizontal runs: memset for one colour; for a pattern, an 8-byte word holding the row's
// pattern in colours, stored 8 pixels at a time, so that a patterned fill costs about
// what a plain one does.
#include "platform/bgi/raster/Spans.h"

#include <cstring>

#include "platform/bgi/raster/Clip.h"

namespace bgi::raster {

void SolidRun(Canvas& canvas, int y, int x0, int x1, uint8_t color) {
  uint8_t* row = RowOf(canvas, y);
  if (x1 - x0 < 8) {  // outlines are mostly runs of a pixel or two: not worth a call
    for (int x = x0; x <= x1; ++x) row[x] = color;
    return;
  }
  std::memset(row + x0, color, static_cast<size_t>(x1 - x0) + 1);
}

void PatternRun(Canvas& canvas, int y, int x0, int x1, const FillPattern& pattern, uint8_t color) {
  const uint8_t bits = pattern[y & 7];
  if (bits == 0xFF) return SolidRun(canvas, y, x0, x1, color);
  if (bits == 0 || color == 0) return SolidRun(canvas, y, x0, x1, 0);

  // cell[k] is the colour of a pixel with x & 7 == k; doubled so that any 8 bytes
  // starting at x & 7 are the next 8 pixels from x.
  uint8_t cell[16];
  for (int k = 0; k < 8; ++k) cell[k] = cell[k + 8] = ((bits >> (7 - k)) & 1) ? color : 0;

  uint8_t* row = RowOf(canvas, y);
  int x = x0;
  uint64_t word;
  std::memcpy(&word, cell + (x0 & 7), 8);
  for (; x + 7 <= x1; x += 8) std::memcpy(row + x, &word, 8);
  for (; x <= x1; ++x) row[x] = cell[x & 7];
}

void XorRun(Canvas& canvas, int y, int x0, int x1, uint8_t color) {
  uint8_t* row = RowOf(canvas, y);
  for (int x = x0; x <= x1; ++x) row[x] ^= color;
}

}  // namespace bgi::raster
