// FillPolygon: a scanline fill with an active edge list, then the outline.
//
// Each edge that is not flat covers the rows from its upper end (included) to its lower
// end (left out), so that a vertex shared by two edges is crossed once, and a peak or a
// valley twice or not at all. In a row the edges' crossings, sorted, pair up into spans
// (even-odd); a span covers the pixels x with left <= x < right, which is the top-left
// rule. An edge keeps its crossing as an exact fraction stepped one row at a time, so a
// row costs no division, and the active edges are kept in order of their crossings.
// Edges start at the first row inside the clip box, so rows above it cost nothing.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"
#include "platform/bgi/raster/Lines.h"
#include "platform/bgi/raster/PolygonFill.h"
#include "platform/bgi/raster/Spans.h"

namespace bgi::raster {

namespace {

// An edge waiting for its first row.
struct Edge {
  int64_t yTop, yBottom;  // rows yTop .. yBottom - 1
  int64_t xTop, dx, dy;   // dy > 0
};

// An edge crossing the current row at q + r / dy, 0 <= r < dy, stepped one row at a time.
struct ActiveEdge {
  int64_t q, r, stepQ, stepR, dy, yBottom;
  int64_t firstRight;  // the first pixel right of the crossing, ceil(q + r / dy)

  ActiveEdge(const Edge& e, int64_t y) : dy(e.dy), yBottom(e.yBottom) {
    const int64_t num = (y - e.yTop) * e.dx;
    const int64_t whole = FloorDiv(num, e.dy);
    q = e.xTop + whole;
    r = num - whole * e.dy;
    stepQ = FloorDiv(e.dx, e.dy);
    stepR = e.dx - stepQ * e.dy;
    firstRight = q + (r > 0);
  }
  void Step() {
    q += stepQ;
    r += stepR;
    if (r >= dy) {
      r -= dy;
      ++q;
    }
    firstRight = q + (r > 0);
  }
};

// Reused from call to call: a polygon fill allocates only when it meets a bigger polygon.
struct Scratch {
  std::vector<Edge> edges;
  std::vector<ActiveEdge> active;
  std::vector<ScreenPoint> points;
};
thread_local Scratch scratch;

}  // namespace

void ScanFillPolygon(Canvas& canvas, const ClipBox& clip, std::span<const ScreenPoint> points,
                     const FillPattern& pattern, uint8_t color) {
  if (clip.Empty() || points.size() < 3) return;
  std::vector<Edge>& edges = scratch.edges;
  edges.clear();
  int64_t yMin = points[0].y, yMax = points[0].y;
  for (size_t i = 0; i < points.size(); ++i) {
    const ScreenPoint& a = points[i];
    const ScreenPoint& b = points[(i + 1) % points.size()];
    yMin = std::min(yMin, a.y);
    yMax = std::max(yMax, a.y);
    if (a.y == b.y) continue;
    const ScreenPoint& top = a.y < b.y ? a : b;
    const ScreenPoint& bottom = a.y < b.y ? b : a;
    edges.push_back({top.y, bottom.y, top.x, bottom.x - top.x, bottom.y - top.y});
  }
  const int64_t yFrom = std::max<int64_t>(yMin, clip.top);
  const int64_t yTo = std::min<int64_t>(yMax - 1, clip.bottom);
  if (edges.empty() || yFrom > yTo) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });

  // The active edges stay sorted by their crossing. From one row to the next the order
  // changes only where edges cross, so an insertion sort does little work.
  std::vector<ActiveEdge>& active = scratch.active;
  active.clear();
  size_t next = 0;
  int64_t nextEnd = INT64_MAX;  // the first row after the end of an active edge
  for (int64_t y = yFrom; y <= yTo; ++y) {
    if (y >= nextEnd) {  // some edge ends above this row
      size_t kept = 0;
      nextEnd = INT64_MAX;
      for (size_t i = 0; i < active.size(); ++i) {
        if (active[i].yBottom <= y) continue;
        nextEnd = std::min(nextEnd, active[i].yBottom);
        active[kept++] = active[i];
      }
      active.erase(active.begin() + static_cast<std::ptrdiff_t>(kept), active.end());
    }
    for (; next < edges.size() && edges[next].yTop <= y; ++next) {
      if (edges[next].yBottom <= y) continue;
      active.emplace_back(edges[next], y);
      nextEnd = std::min(nextEnd, edges[next].yBottom);
    }
    for (size_t i = 1; i < active.size(); ++i) {
      if (active[i - 1].firstRight <= active[i].firstRight) continue;
      const ActiveEdge moving = active[i];
      const int64_t key = moving.firstRight;
      size_t j = i;
      for (; j > 0 && active[j - 1].firstRight > key; --j) active[j] = active[j - 1];
      active[j] = moving;
    }
    for (size_t i = 0; i + 1 < active.size(); i += 2) {
      const int64_t lo = std::max<int64_t>(active[i].firstRight, clip.left);
      const int64_t hi = std::min<int64_t>(active[i + 1].firstRight - 1, clip.right);
      if (lo <= hi) PatternRun(canvas, static_cast<int>(y), static_cast<int>(lo), static_cast<int>(hi), pattern, color);
    }
    for (ActiveEdge& e : active) e.Step();
  }
}

void FillPolygon(Canvas& canvas, const DrawState& state, std::span<const Point> points) {
  const ClipBox clip = ClipBoxOf(canvas, state.view);
  if (clip.Empty() || points.empty()) return;
  std::vector<ScreenPoint>& mapped = scratch.points;
  mapped.clear();
  for (const Point& p : points) mapped.push_back({MapX(state.view, p.x), MapY(state.view, p.y)});
  ScanFillPolygon(canvas, clip, mapped, state.fillPattern, state.fillColor);
  for (size_t i = 0; i < mapped.size(); ++i) {
    const ScreenPoint& a = mapped[i];
    const ScreenPoint& b = mapped[(i + 1) % mapped.size()];
    DrawScreenLine(canvas, state, clip, a.x, a.y, b.x, b.y);
  }
}

}  // namespace bgi::raster
