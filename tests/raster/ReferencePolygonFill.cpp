// The reference polygon fill (ReferencePolygonFill.h). Each edge keeps its crossing as
// q + r / dy (0 <= r < dy), stepped one row at a time; the first pixel right of it is
// ceil of that. The active edges are sorted by insertion every row.
#include "ReferencePolygonFill.h"

#include <algorithm>
#include <vector>

namespace rastertest {

using namespace bgi::raster;

namespace {

// Fills a polygon row by row with the even-odd rule. Each non-horizontal side becomes an Edge
// pointing down, and the edges are sorted by top row. An edge covering the current row becomes an
// ActiveEdge, which carries its crossing in integers until its bottom row. Each row orders the
// active edges by firstRight and takes them in pairs, and PlainRun writes the clipped span between
// them.
struct Edge {
  int64_t yTop, yBottom;
  int64_t xTop, dx, dy;
};

struct ActiveEdge {
  int64_t q, r, stepQ, stepR, dy, yBottom;
  int64_t firstRight;

  ActiveEdge(const Edge& e, int64_t y) : dy(e.dy), yBottom(e.yBottom) {
    // Computed directly for row y, so an edge that starts above the clip box needs no stepping
    // down to it.
    const int64_t num = (y - e.yTop) * e.dx;
    const int64_t whole = FloorDiv(num, e.dy);
    q = e.xTop + whole;
    r = num - whole * e.dy;
    // Rounding down keeps stepR in 0..dy-1 for edges leaning left too. With xTop 10, dx -3, dy 2
    // the step is -2 + 1/2, and firstRight runs 10, 9, 7.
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

void PlainRun(Canvas& canvas, int64_t y, int64_t x0, int64_t x1, const FillPattern& pattern, uint8_t color) {
  uint8_t* row = canvas.pixels + y * canvas.width;
  // Bit 7 is the leftmost pixel of each group of eight; clear bits write 0 rather than leave the
  // pixel.
  for (int64_t x = x0; x <= x1; ++x) row[x] = ((pattern[y & 7] >> (7 - (x & 7))) & 1) ? color : 0;
}

}  // namespace

void ReferenceScanFillPolygon(Canvas& canvas, const ClipBox& clip, std::span<const ScreenPoint> points,
                              const FillPattern& pattern, uint8_t color) {
  if (clip.Empty() || points.size() < 3) return;
  std::vector<Edge> edges;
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

  std::vector<ActiveEdge> active;
  size_t next = 0;
  for (int64_t y = yFrom; y <= yTo; ++y) {
    // The bottom row is exclusive, so a vertex where one edge ends and the next begins counts once
    // and the crossings stay even in number.
    active.erase(std::remove_if(active.begin(), active.end(), [&](const ActiveEdge& e) { return e.yBottom <= y; }),
                 active.end());
    for (; next < edges.size() && edges[next].yTop <= y; ++next) {
      if (edges[next].yBottom > y) active.emplace_back(edges[next], y);
    }
    std::stable_sort(active.begin(), active.end(),
                     [](const ActiveEdge& a, const ActiveEdge& b) { return a.firstRight < b.firstRight; });
    for (size_t i = 0; i + 1 < active.size(); i += 2) {
      const int64_t lo = std::max<int64_t>(active[i].firstRight, clip.left);
      // The right edge's first pixel is excluded, so two equal crossings give an empty run.
      const int64_t hi = std::min<int64_t>(active[i + 1].firstRight - 1, clip.right);
      if (lo <= hi) PlainRun(canvas, y, lo, hi, pattern, color);
    }
    for (ActiveEdge& e : active) e.Step();
  }
}

}  // namespace rastertest
