// FillBar: a rectangle in the fill pattern, corners in any order, no outline.
#include <algorithm>

#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"
#include "platform/bgi/raster/Spans.h"

namespace bgi::raster {

void FillBar(Canvas& canvas, const DrawState& state, int x1, int y1, int x2, int y2) {
  const ClipBox clip = ClipBoxOf(canvas, state.view);
  if (clip.Empty()) return;
  const int64_t ax1 = MapX(state.view, x1), ay1 = MapY(state.view, y1);
  const int64_t ax2 = MapX(state.view, x2), ay2 = MapY(state.view, y2);
  const int64_t left = std::max<int64_t>(std::min(ax1, ax2), clip.left);
  const int64_t right = std::min<int64_t>(std::max(ax1, ax2), clip.right);
  const int64_t top = std::max<int64_t>(std::min(ay1, ay2), clip.top);
  const int64_t bottom = std::min<int64_t>(std::max(ay1, ay2), clip.bottom);
  if (left > right || top > bottom) return;
  for (int y = static_cast<int>(top); y <= bottom; ++y) {
    PatternRun(canvas, y, static_cast<int>(left), static_cast<int>(right), state.fillPattern,
               state.fillColor);
  }
}

}  // namespace bgi::raster
