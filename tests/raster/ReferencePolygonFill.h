// The scanline polygon fill as it was before the active edges went into vector lanes:
// a list of edge records, each stepped with a branch and kept sorted by moving whole
// records, every span written pixel by pixel. Slow and plain, it is what the library's
// fill must agree with pixel for pixel.
#pragma once

#include <cstdint>
#include <span>

#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"
#include "platform/bgi/raster/PolygonFill.h"

namespace rastertest {

void ReferenceScanFillPolygon(bgi::raster::Canvas& canvas, const bgi::raster::ClipBox& clip,
                              std::span<const bgi::raster::ScreenPoint> points,
                              const bgi::raster::FillPattern& pattern, uint8_t color);

}  // namespace rastertest
