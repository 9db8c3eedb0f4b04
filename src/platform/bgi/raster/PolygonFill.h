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

// Whether the outline's edge from a to b is upright: more rows than columns.
inline bool UprightEdge(const ScreenPoint& a, const ScreenPoint& b) {
  return (b.y > a.y ? b.y - a.y : a.y - b.y) > (b.x > a.x ? b.x - a.x : a.x - b.x);
}

// The fill and, over it, the outline's upright edges as DrawLine draws them solid, one
// pixel wide and copied, in `lineColor`, cut to `clip`. Each row's pixels of them are
// stored just after the fill's, while that row is still in the cache: drawn after the
// whole fill instead, every pixel of an upright line is a line of the canvas of its own,
// long gone from it. Returns false, having drawn no outline, where the polygon has fewer
// than three points or coordinates past what the rows keep in 32 bits; the caller then
// draws those edges itself.
bool ScanFillPolygonAndUprights(Canvas& canvas, const ClipBox& clip, std::span<const ScreenPoint> points,
                                const FillPattern& pattern, uint8_t color, uint8_t lineColor);

// Either of them, by the rows built for AVX2 or by those for every processor, for the
// tests (with avx2 on a processor without it, HasAvx2() false, it must not be called);
// with `lineColor` null, ScanFillPolygon.
bool ScanFillPolygonBuiltFor(bool avx2, Canvas& canvas, const ClipBox& clip, std::span<const ScreenPoint> points,
                             const FillPattern& pattern, uint8_t color, const uint8_t* lineColor = nullptr);

}  // namespace bgi::raster
