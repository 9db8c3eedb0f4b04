// The scanline fill under FillPolygon, on its own so that its rule can be checked
// without the outline drawn over it.
#pragma once

#include <cstdint>
#include <span>

#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"

namespace bgi::raster {

// A vertex in screen coordinates.
struct ScreenPoint {
  int64_t x = 0, y = 0;
};

// Fills the inside of the closed polygon (even-odd) in the pattern and colour, cut to
// `clip`. Pixel (x, y) is inside when its centre, the point (x, y) itself, is; a centre
// on an edge belongs to the polygon on the edge's right or below it (top-left rule), so
// that polygons sharing an edge never both fill a pixel of it.
void ScanFillPolygon(Canvas& canvas, const ClipBox& clip, std::span<const ScreenPoint> points,
                     const FillPattern& pattern, uint8_t color);

// The same, by the rows built for AVX2 or by those for every processor, for the tests
// (with avx2 on a processor without it, HasAvx2() false, it must not be called).
void ScanFillPolygonBuiltFor(bool avx2, Canvas& canvas, const ClipBox& clip, std::span<const ScreenPoint> points,
                             const FillPattern& pattern, uint8_t color);

}  // namespace bgi::raster
