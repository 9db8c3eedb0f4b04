// FillPolygon: the polygon's points mapped to the screen, the scanline fill
// (PolygonFill.cpp), then the outline over it. A solid outline, one pixel wide and
// copied, has its upright edges drawn by the fill, row by row, and the others after it.
#include <vector>

#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"
#include "platform/bgi/raster/Lines.h"
#include "platform/bgi/raster/PolygonFill.h"

namespace bgi::raster {

namespace {

// Reused from call to call: a polygon allocates only when it is bigger than any before.
thread_local std::vector<ScreenPoint> mappedPoints;

}  // namespace

void FillPolygon(Canvas& canvas, const DrawState& state, std::span<const Point> points) {
  const ClipBox clip = ClipBoxOf(canvas, state.view);
  if (clip.Empty() || points.empty()) return;
  std::vector<ScreenPoint>& mapped = mappedPoints;
  mapped.clear();
  for (const Point& p : points) mapped.push_back({MapX(state.view, p.x), MapY(state.view, p.y)});
  const bool plain = state.linePattern == 0xFFFF && state.thickness != 3 && state.writeMode == WriteMode::Copy;
  const bool uprightsDrawn =
      plain ? ScanFillPolygonAndUprights(canvas, clip, mapped, state.fillPattern, state.fillColor, state.color)
            : (ScanFillPolygon(canvas, clip, mapped, state.fillPattern, state.fillColor), false);
  for (size_t i = 0; i < mapped.size(); ++i) {
    const ScreenPoint& a = mapped[i];
    const ScreenPoint& b = mapped[(i + 1) % mapped.size()];
    if (uprightsDrawn && UprightEdge(a, b)) continue;
    DrawScreenLine(canvas, state, clip, a.x, a.y, b.x, b.y);
  }
}

}  // namespace bgi::raster
