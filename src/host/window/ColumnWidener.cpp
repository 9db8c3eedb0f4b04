// Nearest-column widening of frame rows on the CPU.
#include "host/window/ColumnWidener.h"

#include <algorithm>

#include "host/window/ViewGeometry.h"

namespace window {

ColumnWidener::ColumnWidener(int sourceWidth, int destWidth)
    : sourceWidth_(std::max(0, sourceWidth)), destWidth_(std::max(0, destWidth)) {
  if (sourceWidth_ == 0 || destWidth_ == 0) return;
  if (destWidth_ % sourceWidth_ == 0) {
    // At a whole scale the nearest column of every destination column is x / N.
    wholeFactor_ = destWidth_ / sourceWidth_;
    return;
  }
  sourceColumn_.resize(static_cast<size_t>(destWidth_));
  for (int x = 0; x < destWidth_; ++x) sourceColumn_[static_cast<size_t>(x)] = SourceColumn(x, sourceWidth_, destWidth_);
}

void ColumnWidener::Widen(const uint32_t* in, uint32_t* out) const {
  switch (wholeFactor_) {
    case 0:
      for (int x = 0; x < destWidth_; ++x) out[x] = in[sourceColumn_[static_cast<size_t>(x)]];
      return;
    case 1: std::copy(in, in + sourceWidth_, out); return;
    case 2:
      for (int x = 0; x < sourceWidth_; ++x) out[2 * x] = out[2 * x + 1] = in[x];
      return;
    default:
      for (int x = 0; x < sourceWidth_; ++x, out += wholeFactor_) std::fill(out, out + wholeFactor_, in[x]);
      return;
  }
}

}  // namespace window
