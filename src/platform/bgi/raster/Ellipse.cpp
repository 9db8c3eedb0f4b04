// FillEllipseShape: the digital ellipse of EllipseRows filled in the fill pattern, then
// its outline, thin or thick, in the drawing colour.
#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"
#include "platform/bgi/raster/EllipseRows.h"
#include "platform/bgi/raster/Spans.h"

namespace bgi::raster {

void FillEllipseShape(Canvas& canvas, const DrawState& state, int x, int y, int xRadius, int yRadius) {
  const ClipBox clip = ClipBoxOf(canvas, state.view);
  if (clip.Empty() || xRadius < 0 || yRadius < 0) return;
  const int64_t cx = MapX(state.view, x), cy = MapY(state.view, y);
  ForEachFilledSpan(clip, cx, cy, xRadius, yRadius, [&](int row, int x0, int x1) {
    PatternRun(canvas, row, x0, x1, state.fillPattern, state.fillColor);
  });
  ForEachOutlineSpan(clip, cx, cy, xRadius, yRadius, state.thickness == 3,
                     [&](int row, int x0, int x1) { SolidRun(canvas, row, x0, x1, state.color); });
}

}  // namespace bgi::raster
