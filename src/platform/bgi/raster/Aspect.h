// The vertical radius of a circle on a screen whose pixels are not square: the screen's
// aspect ratio (x aspect / y aspect, the width of a pixel over its height) stretches a
// radius of r pixels across to r * xAspect / yAspect pixels down, rounded. Circles and
// pie slices share it, so that a slice lies exactly on the circle of the same radius.
#pragma once

#include <cstdint>

#include "platform/bgi/raster/Canvas.h"

namespace bgi::raster {

// A nonsensical ratio (a zero or negative aspect) counts as square pixels.
inline int64_t VerticalRadius(const DrawState& state, int64_t radius) {
  if (state.aspectX <= 0 || state.aspectY <= 0 || radius <= 0) return radius;
  const __int128 scaled = __int128(radius) * state.aspectX * 2 + state.aspectY;
  return static_cast<int64_t>(scaled / (__int128(2) * state.aspectY));
}

}  // namespace bgi::raster
