// DrawCircle: the aspect-corrected outline of EllipseRows, in the drawing colour, always
// solid and copied (the line pattern and write mode are for lines), thin or thick.
#include "platform/bgi/raster/Aspect.h"
#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"
#include "platform/bgi/raster/EllipseRows.h"
#include "platform/bgi/raster/Spans.h"

namespace bgi::raster {

void DrawCircle(Canvas& canvas, const DrawState& state, int x, int y, int radius) {
  const ClipBox clip = ClipBoxOf(canvas, state.view);
  if (clip.Empty() || radius < 0) return;
  const int64_t yRadius = VerticalRadius(state, radius);
  ForEachOutlineSpan(clip, MapX(state.view, x), MapY(state.view, y), radius, yRadius, state.thickness == 3,
                     [&](int row, int x0, int x1) { SolidRun(canvas, row, x0, x1, state.color); });
}

}  // namespace bgi::raster
