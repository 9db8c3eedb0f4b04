// Half-widths of the digital ellipse: an exact integer square root for a row far from
// the last one asked, a few exact steps for a neighbouring row.
#include "platform/bgi/raster/EllipseRows.h"

#include <cmath>

namespace bgi::raster {

HalfWidths::HalfWidths(int64_t rx, int64_t ry) : rx_(rx), ry_(ry) {
  if (rx_ < 0 || ry_ < 0) return;
  const Wide a = 2 * rx_ + 1, b = 2 * ry_ + 1;
  a2_ = a * a;
  b2_ = b * b;
  a2b2_ = a2_ * b2_;
  small_ = rx_ <= SmallRadius && ry_ <= SmallRadius;
  if (small_) {
    a2Small_ = static_cast<int64_t>(a2_);
    b2Small_ = static_cast<int64_t>(b2_);
    a2b2Small_ = static_cast<int64_t>(a2b2_);
  }
}

bool HalfWidths::Inside(int64_t x, int64_t k) const {
  if (small_) return 4 * x * x * b2Small_ + 4 * k * k * a2Small_ <= a2b2Small_;
  return 4 * Wide(x) * x * b2_ + 4 * Wide(k) * k * a2_ <= a2b2_;
}

int64_t HalfWidths::Direct(int64_t k) const {
  // x^2 <= A^2 (B^2 - 4 k^2) / (4 B^2), and x^2 is an integer, so the floor of the
  // quotient bounds it just as well; it is at most (rx + 1/2)^2 and fits 64 bits.
  const int64_t limit = small_ ? a2Small_ * (b2Small_ - 4 * k * k) / (4 * b2Small_)
                               : static_cast<int64_t>(a2_ * (b2_ - 4 * Wide(k) * k) / (4 * b2_));
  int64_t w = static_cast<int64_t>(std::sqrt(static_cast<double>(limit)));
  while (w > 0 && w * w > limit) --w;
  while ((w + 1) * (w + 1) <= limit) ++w;
  return w;
}

int64_t HalfWidths::At(int64_t k) {
  if (k < 0) k = -k;
  if (rx_ < 0 || ry_ < 0 || k > ry_) return -1;
  int64_t w = -1;
  if (lastK_ >= 0 && (k == lastK_ + 1 || k == lastK_ - 1 || k == lastK_)) {
    // W changes little between neighbouring rows except where the ellipse is flat;
    // a few steps, then the square root.
    w = lastW_;
    int steps = 0;
    if (k > lastK_) {
      while (w >= 0 && !Inside(w, k) && ++steps <= 8) --w;
    } else if (k < lastK_) {
      while (Inside(w + 1, k) && ++steps <= 8) ++w;
    }
    if (steps > 8) w = Direct(k);
  } else {
    w = Direct(k);
  }
  lastK_ = k;
  lastW_ = w;
  return w;
}

}  // namespace bgi::raster
