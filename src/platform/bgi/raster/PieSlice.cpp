// DrawPieSlice: a sector of the aspect-corrected digital ellipse, filled in the fill
// pattern, then outlined by its arc and both radii, solid, in the drawing colour and the
// line thickness.
//
// Angles are degrees counter-clockwise from 3 o'clock. The screen's y grows downwards,
// so a point at angle t sits at (rx cos t, -ry sin t) from the centre: 0 to 90 is the
// upper right quarter. With P = (dx, -dy) in ordinary maths axes and the edge rays
//
//   u = (rx cos start, ry sin start),   v = (rx cos end, ry sin end)
//
// P lies in the sector when it is on the left of u (cross(u, P) >= 0) and on the right
// of v (cross(P, v) >= 0) for a sweep up to 180 degrees; for a wider sweep either one
// suffices. In one row both tests are bounds on dx, so the fill is one or two spans a
// row. An end angle below the start wraps once round (300 to 60 is the 120 degrees
// through 3 o'clock); a sweep of a whole turn is the full ellipse; start == end is the
// radius alone.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/bgi/raster/Aspect.h"
#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"
#include "platform/bgi/raster/EllipseRows.h"
#include "platform/bgi/raster/Lines.h"
#include "platform/bgi/raster/Spans.h"

namespace bgi::raster {

namespace {

struct Direction {
  double x = 0, y = 0;  // maths axes, y up
};

// cos and sin of whole degrees, exact on the axes.
Direction UnitAt(int64_t degrees) {
  const int64_t d = ((degrees % 360) + 360) % 360;
  switch (d) {
    case 0: return {1, 0};
    case 90: return {0, 1};
    case 180: return {-1, 0};
    case 270: return {0, -1};
    default: {
      const double t = static_cast<double>(d) * (3.14159265358979323846 / 180.0);
      return {std::cos(t), std::sin(t)};
    }
  }
}

enum class SweepKind { Empty, Narrow, Wide, Full };

// Integer bounds on dx, inclusive; an empty range has lo > hi.
struct Range {
  int64_t lo, hi;
};
constexpr int64_t Far = int64_t{1} << 60;

int64_t SafeFloor(double v) { return v >= Far ? Far : v <= -Far ? -Far : static_cast<int64_t>(std::floor(v)); }
int64_t SafeCeil(double v) { return v >= Far ? Far : v <= -Far ? -Far : static_cast<int64_t>(std::ceil(v)); }

class Sector {
 public:
  Sector(int startAngle, int endAngle, int64_t rx, int64_t ry) {
    const int64_t start = startAngle, end = endAngle;
    const int64_t sweep = (((end - start) % 360) + 360) % 360;
    if (start == end) kind_ = SweepKind::Empty;
    else if (sweep == 0) kind_ = SweepKind::Full;
    else kind_ = sweep <= 180 ? SweepKind::Narrow : SweepKind::Wide;
    const Direction a = UnitAt(start), b = UnitAt(end);
    u_ = {a.x * static_cast<double>(rx), a.y * static_cast<double>(ry)};
    v_ = {b.x * static_cast<double>(rx), b.y * static_cast<double>(ry)};
    // Pixels a rounding error off an edge count as on it.
    eps_ = 1e-9 * static_cast<double>(rx + ry + 1);
  }

  SweepKind Kind() const { return kind_; }

  bool Contains(int64_t dx, int64_t dy) const {
    if (kind_ == SweepKind::Full) return true;
    if (kind_ == SweepKind::Empty) return false;
    const double px = static_cast<double>(dx), py = static_cast<double>(-dy);
    const double scale = eps_ * (std::fabs(px) + std::fabs(py) + 1);
    const bool leftOfU = u_.x * py - u_.y * px >= -scale;
    const bool rightOfV = px * v_.y - py * v_.x >= -scale;
    return kind_ == SweepKind::Narrow ? (leftOfU && rightOfV) : (leftOfU || rightOfV);
  }

  // The dx of row dy on the left of u, and on the right of v.
  Range LeftOfU(int64_t dy) const { return HalfPlane(-u_.y, u_.x * static_cast<double>(-dy)); }
  Range RightOfV(int64_t dy) const { return HalfPlane(v_.y, -static_cast<double>(-dy) * v_.x); }

 private:
  // dx with slope * dx + offset >= 0.
  Range HalfPlane(double slope, double offset) const {
    const double tolerance = eps_ * (std::fabs(offset) + 1);
    if (slope == 0) return offset >= -tolerance ? Range{-Far, Far} : Range{1, 0};
    const double edge = -offset / slope;
    const double slack = tolerance / std::fabs(slope);
    return slope > 0 ? Range{SafeCeil(edge - slack), Far} : Range{-Far, SafeFloor(edge + slack)};
  }

  SweepKind kind_;
  Direction u_, v_;
  double eps_;
};

}  // namespace

void DrawPieSlice(Canvas& canvas, const DrawState& state, int x, int y, int startAngle, int endAngle,
                  int radius) {
  const ClipBox clip = ClipBoxOf(canvas, state.view);
  if (clip.Empty() || radius < 0) return;
  const int64_t rx = std::min<int64_t>(radius, MaxEllipseRadius);
  const int64_t ry = std::min<int64_t>(VerticalRadius(state, radius), MaxEllipseRadius);
  const int64_t cx = MapX(state.view, x), cy = MapY(state.view, y);
  const Sector sector(startAngle, endAngle, rx, ry);

  auto fill = [&](int row, int64_t lo, int64_t hi) {
    lo = std::max<int64_t>(lo + cx, clip.left);
    hi = std::min<int64_t>(hi + cx, clip.right);
    if (lo <= hi) PatternRun(canvas, row, static_cast<int>(lo), static_cast<int>(hi), state.fillPattern,
                             state.fillColor);
  };
  if (sector.Kind() != SweepKind::Empty) {
    ForEachFilledSpan(clip, cx, cy, rx, ry, [&](int row, int x0, int x1) {
      // The ellipse's span in offsets from the centre, cut by the sector.
      const int64_t w0 = x0 - cx, w1 = x1 - cx, dy = row - cy;
      if (sector.Kind() == SweepKind::Full) return fill(row, w0, w1);
      const Range a = sector.LeftOfU(dy), b = sector.RightOfV(dy);
      if (sector.Kind() == SweepKind::Narrow) {
        return fill(row, std::max({w0, a.lo, b.lo}), std::min({w1, a.hi, b.hi}));
      }
      // Union of two ranges: one span when they meet, else two.
      Range first{std::max(w0, a.lo), std::min(w1, a.hi)}, second{std::max(w0, b.lo), std::min(w1, b.hi)};
      if (first.lo > first.hi) return fill(row, second.lo, second.hi);
      if (second.lo > second.hi) return fill(row, first.lo, first.hi);
      if (second.lo < first.lo) std::swap(first, second);
      if (second.lo <= first.hi + 1) return fill(row, first.lo, std::max(first.hi, second.hi));
      fill(row, first.lo, first.hi);
      fill(row, second.lo, second.hi);
    });

    uint8_t* const pixels = canvas.pixels;
    ForEachOutlineSpan(clip, cx, cy, rx, ry, state.thickness == 3, [&](int row, int x0, int x1) {
      uint8_t* line = pixels + static_cast<std::ptrdiff_t>(row) * canvas.width;
      for (int px = x0; px <= x1; ++px) {
        if (sector.Contains(px - cx, row - cy)) line[px] = state.color;
      }
    });
  }

  DrawState edge = state;
  edge.linePattern = 0xFFFF;
  edge.writeMode = WriteMode::Copy;
  for (const int angle : {startAngle, endAngle}) {
    const Direction d = UnitAt(angle);
    const int64_t ex = cx + std::llround(d.x * static_cast<double>(rx));
    const int64_t ey = cy - std::llround(d.y * static_cast<double>(ry));
    DrawScreenLine(canvas, edge, clip, cx, cy, ex, ey);
  }
}

}  // namespace bgi::raster
