// FillPolygon: a scanline fill with an active edge list, then the outline.
//
// Each edge that is not flat covers the rows from its upper end (included) to its lower
// end (left out), so that a vertex shared by two edges is crossed once, and a peak or a
// valley twice or not at all. In a row the edges' crossings, sorted, pair up into spans
// (even-odd); a span covers the pixels x with left <= x < right, which is the top-left
// rule. An edge keeps its crossing as an exact fraction stepped one row at a time, so a
// row costs no division. Edges start at the first row inside the clip box, so rows
// above it cost nothing.
#include <algorithm>
#include <vector>

#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"
#include "platform/bgi/raster/Lines.h"
#include "platform/bgi/raster/PolygonFill.h"
#include "platform/bgi/raster/Spans.h"

namespace bgi::raster {

namespace {

struct Edge {
  int64_t yTop, yBottom;  // rows yTop .. yBottom - 1
  int64_t xTop, dx, dy;   // dy > 0
  // Crossing in the current row: xTop + (y - yTop) dx / dy = q + r / dy, 0 <= r < dy.
  int64_t q, r, stepQ, stepR;

  void StartAt(int64_t y) {
    const int64_t num = (y - yTop) * dx;
    const int64_t whole = FloorDiv(num, dy);
    q = xTop + whole;
    r = num - whole * dy;
    stepQ = FloorDiv(dx, dy);
    stepR = dx - stepQ * dy;
  }
  int64_t FirstPixelRight() const { return q + (r > 0); }  // ceil of the crossing
  void Step() {
    q += stepQ;
    r += stepR;
    if (r >= dy) {
      r -= dy;
      ++q;
    }
  }
};

// Reused from call to call: a polygon fill allocates only when it meets a bigger polygon.
struct Scratch {
  std::vector<Edge> edges;
  std::vector<Edge> active;
  std::vector<int64_t> crossings;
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
    edges.push_back({top.y, bottom.y, top.x, bottom.x - top.x, bottom.y - top.y, 0, 0, 0, 0});
  }
  const int64_t yFrom = std::max<int64_t>(yMin, clip.top);
  const int64_t yTo = std::min<int64_t>(yMax - 1, clip.bottom);
  if (edges.empty() || yFrom > yTo) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });

  std::vector<Edge>& active = scratch.active;
  std::vector<int64_t>& crossings = scratch.crossings;
  active.clear();
  size_t next = 0;
  for (int64_t y = yFrom; y <= yTo; ++y) {
    for (; next < edges.size() && edges[next].yTop <= y; ++next) {
      if (edges[next].yBottom <= y) continue;
      active.push_back(edges[next]);
      active.back().StartAt(y);
    }
    active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge& e) { return e.yBottom <= y; }),
                 active.end());

    crossings.clear();
    for (const Edge& e : active) crossings.push_back(e.FirstPixelRight());
    // Few crossings a row, mostly in last row's order: insertion sort.
    for (size_t i = 1; i < crossings.size(); ++i) {
      const int64_t c = crossings[i];
      size_t j = i;
      for (; j > 0 && crossings[j - 1] > c; --j) crossings[j] = crossings[j - 1];
      crossings[j] = c;
    }
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const int64_t lo = std::max<int64_t>(crossings[i], clip.left);
      const int64_t hi = std::min<int64_t>(crossings[i + 1] - 1, clip.right);
      if (lo <= hi) PatternRun(canvas, static_cast<int>(y), static_cast<int>(lo), static_cast<int>(hi), pattern, color);
    }
    for (Edge& e : active) e.Step();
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
