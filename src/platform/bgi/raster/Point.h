// A point in the library's 16-bit coordinates: FillPoly's points (PointType to the
// demo) and the current point, passed down to the raster primitives as they are.
#pragma once

#include <cstdint>

namespace bgi::raster {

struct Point {
  int16_t x = 0, y = 0;
};

}  // namespace bgi::raster
