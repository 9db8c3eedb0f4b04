// Half-widths of the digital ellipse: an exact integer square root for the first row of
// a run, then exact steps inwards row by row, with the square root again where the
// ellipse is so flat that a row's width drops by more than a few pixels.
#include "platform/bgi/raster/EllipseRows.h"

#include <cmath>
#include <vector>

namespace bgi::raster {

namespace {

// A row whose width drops by more than this is found by its square root instead.
constexpr int MaxSteps = 16;

thread_local std::vector<int64_t> rowTables[2];

}  // namespace

namespace detail {

int64_t* RowTable(int slot, size_t count) {
  std::vector<int64_t>& table = rowTables[slot];
  if (table.size() < count) table.resize(count);
  return table.data();
}

}  // namespace detail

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

void HalfWidths::Rows(int64_t kFrom, int64_t kTo, int64_t* out) const {
  if (rx_ < 0 || ry_ < 0) {
    for (int64_t k = kFrom; k <= kTo; ++k) out[k - kFrom] = -1;
    return;
  }
  int64_t k = kFrom;
  int64_t w = k <= ry_ ? Direct(k) : -1;
  if (k <= kTo) out[0] = w;
  // (w, k) is inside when 4 w^2 B^2 <= A^2 B^2 - 4 k^2 A^2; W never grows with k. Both
  // sides change by differences from row to row and from step to step.
  if (small_) {
    int64_t need = 4 * w * w * b2Small_;
    int64_t room = a2b2Small_ - 4 * k * k * a2Small_;
    for (++k; k <= kTo && k <= ry_; ++k) {
      room -= 4 * a2Small_ * (2 * k - 1);
      int steps = 0;
      while (need > room && ++steps <= MaxSteps) {
        need -= 4 * b2Small_ * (2 * w - 1);
        --w;
      }
      if (steps > MaxSteps) {
        w = Direct(k);
        need = 4 * w * w * b2Small_;
      }
      out[k - kFrom] = w;
    }
  } else {
    for (++k; k <= kTo && k <= ry_; ++k) {
      const Wide room = a2b2_ - 4 * Wide(k) * k * a2_;
      int steps = 0;
      while (4 * Wide(w) * w * b2_ > room && ++steps <= MaxSteps) --w;
      if (steps > MaxSteps) w = Direct(k);
      out[k - kFrom] = w;
    }
  }
  for (; k <= kTo; ++k) out[k - kFrom] = -1;
}

}  // namespace bgi::raster
