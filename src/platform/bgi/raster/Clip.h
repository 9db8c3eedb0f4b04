// Where a primitive may draw: the clip rectangle (the viewport when clipping is on,
// always cut to the framebuffer) and the mapping of viewport-relative coordinates to the
// screen. Mapped coordinates are 64-bit, so no int input can overflow on the way; only
// values already cut to the clip rectangle go back to int.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/bgi/raster/Canvas.h"

namespace bgi::raster {

// Absolute screen pixels, inclusive. Empty when right < left or bottom < top.
struct ClipBox {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool Empty() const { return right < left || bottom < top; }
  bool Contains(int64_t x, int64_t y) const {
    return x >= left && x <= right && y >= top && y <= bottom;
  }
};

inline ClipBox ClipBoxOf(const Canvas& canvas, const ViewPort& view) {
  ClipBox box;
  if (canvas.pixels == nullptr || canvas.width <= 0 || canvas.height <= 0) return box;
  box = {0, 0, canvas.width - 1, canvas.height - 1};
  if (view.clip) {
    box.left = std::max(box.left, view.left);
    box.top = std::max(box.top, view.top);
    box.right = std::min(box.right, view.right);
    box.bottom = std::min(box.bottom, view.bottom);
  }
  return box;
}

inline int64_t MapX(const ViewPort& view, int64_t x) { return x + view.left; }
inline int64_t MapY(const ViewPort& view, int64_t y) { return y + view.top; }

inline uint8_t* RowOf(Canvas& canvas, int y) {
  return canvas.pixels + static_cast<std::ptrdiff_t>(y) * canvas.width;
}

// Floor and ceiling of a / b for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && (a < 0)); }
inline int64_t CeilDiv(int64_t a, int64_t b) { return a / b + ((a % b != 0) && (a > 0)); }

}  // namespace bgi::raster
