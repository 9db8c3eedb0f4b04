// The pixels of one Bresenham line, cut to a clip box before the walk starts, so that a
// line with far-away end points costs only its visible pixels.
//
// The walk goes from the end with the lower major coordinate (the major axis is the one
// with more steps; x on a tie), so a line has the same pixels whichever way round it is
// given. Step i = 0..n, n = |major delta|, sits at minor offset k(i) = round(i * d / n),
// d = |minor delta|, halves rounding away from that end:
//
//   k(i) = floor((2 * i * dMinor + n) / (2 * n))
//
// k is non-decreasing, so the steps inside the clip box form one interval of i, found
// by solving the inequalities for both axes. The step index i is handed to the plotter
// counted from the line's start, so a line pattern keeps its phase whatever the
// clipping cut away.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/bgi/raster/Clip.h"

namespace bgi::raster {

namespace detail {

using Wide = __int128;

template <class Int>
inline Int FloorDivOf(Int a, Int b) {  // b > 0
  Int q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}
inline Wide FloorDivWide(Wide a, Wide b) { return FloorDivOf(a, b); }

// The steps i of a line (n major steps, d minor) whose minor offset is inside
// [kLo, kHi], cut into [iFirst, iLast]; false when none is left.
template <class Int>
inline bool CutToMinor(int64_t n, int64_t d, int64_t kLo, int64_t kHi, int64_t& iFirst, int64_t& iLast) {
  // k(i) >= kLo  <=>  i >= ceil((2 n kLo - n) / (2 d))
  const Int lo = Int(2) * n * kLo - n;
  const Int iMin = -FloorDivOf<Int>(-lo, Int(2) * d);
  // k(i) <= kHi  <=>  i <= floor((2 n (kHi + 1) - n - 1) / (2 d))
  const Int hi = Int(2) * n * (Int(kHi) + 1) - n - 1;
  const Int iMax = FloorDivOf<Int>(hi, Int(2) * d);
  if (iMin > iFirst) iFirst = iMin > iLast ? iLast + 1 : static_cast<int64_t>(iMin);
  if (iMax < iLast) iLast = iMax < iFirst ? iFirst - 1 : static_cast<int64_t>(iMax);
  return iFirst <= iLast;
}

// Below this every product of the cut fits in 64 bits, where division is far cheaper.
inline constexpr int64_t NarrowLine = int64_t{1} << 30;

}  // namespace detail

// The part of a line inside a clip box: `count` steps from the pixel (x, y), each one
// along the major axis and, when the remainder passes twoN, one along the minor.
struct LineSteps {
  bool xMajor = true;
  int64_t x = 0, y = 0;      // the first step inside
  int64_t count = 0;         // 0 when nothing is inside
  int64_t minorSign = 1;     // the minor axis's direction
  int64_t rem = 0, twoN = 0, twoD = 0;
  int64_t firstStep = 0;     // step index of the first step, counted from the given start
  bool reversed = false;     // the walk goes from the given end to the start
};

// The steps of the line from (x1, y1) to (x2, y2) (absolute coordinates) inside `clip`.
inline LineSteps PlanLine(const ClipBox& clip, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  LineSteps steps;
  if (clip.Empty()) return steps;
  const bool xMajor = std::llabs(x2 - x1) >= std::llabs(y2 - y1);
  // Work in (major, minor) coordinates.
  int64_t a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
  int64_t a2 = xMajor ? x2 : y2, b2 = xMajor ? y2 : x2;
  // Walk from the lower end, so that a line has the same pixels either way round; the
  // step index still counts from the given start.
  const bool reversed = a2 < a1;
  if (reversed) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const int64_t aLo = xMajor ? clip.left : clip.top, aHi = xMajor ? clip.right : clip.bottom;
  const int64_t bLo = xMajor ? clip.top : clip.left, bHi = xMajor ? clip.bottom : clip.right;
  const int64_t n = std::llabs(a2 - a1), d = std::llabs(b2 - b1);
  const int64_t sb = b2 >= b1 ? 1 : -1;

  // Steps whose major coordinate is inside.
  int64_t iFirst = aLo - a1;
  int64_t iLast = aHi - a1;
  iFirst = std::max<int64_t>(iFirst, 0);
  iLast = std::min<int64_t>(iLast, n);
  if (iFirst > iLast) return steps;

  // Steps whose minor offset k is inside [kLo, kHi].
  const int64_t kLo = sb > 0 ? bLo - b1 : b1 - bHi;
  const int64_t kHi = sb > 0 ? bHi - b1 : b1 - bLo;
  if (d == 0) {
    if (kLo > 0 || kHi < 0) return steps;
  } else {
    const bool narrow = n < detail::NarrowLine && std::llabs(kLo) < detail::NarrowLine &&
                        std::llabs(kHi) < detail::NarrowLine;
    const bool inside = narrow ? detail::CutToMinor<int64_t>(n, d, kLo, kHi, iFirst, iLast)
                               : detail::CutToMinor<detail::Wide>(n, d, kLo, kHi, iFirst, iLast);
    if (!inside) return steps;
  }

  // k and its remainder at iFirst.
  int64_t k = 0, rem = 0;
  if (n > 0 && n < detail::NarrowLine) {  // then iFirst <= n and d <= n
    const int64_t num = 2 * iFirst * d + n;
    k = num / (2 * n);
    rem = num % (2 * n);
  } else if (n > 0) {
    const detail::Wide num = detail::Wide(2) * iFirst * d + n;
    k = static_cast<int64_t>(num / (2 * n));
    rem = static_cast<int64_t>(num % (2 * n));
  }
  const int64_t a = a1 + iFirst, b = b1 + sb * k;
  steps.xMajor = xMajor;
  steps.x = xMajor ? a : b;
  steps.y = xMajor ? b : a;
  steps.count = iLast - iFirst + 1;
  steps.minorSign = sb;
  steps.rem = rem;
  steps.twoN = 2 * n;
  steps.twoD = 2 * d;
  steps.firstStep = reversed ? n - iFirst : iFirst;
  steps.reversed = reversed;
  return steps;
}

// Calls plot(x, y, i) for every step of the line from (x1, y1) to (x2, y2) (absolute
// coordinates) that lies inside `clip`, in order of i.
template <class Plot>
void WalkLine(const ClipBox& clip, int64_t x1, int64_t y1, int64_t x2, int64_t y2, Plot&& plot) {
  LineSteps s = PlanLine(clip, x1, y1, x2, y2);
  int64_t& major = s.xMajor ? s.x : s.y;
  int64_t& minor = s.xMajor ? s.y : s.x;
  int64_t step = s.firstStep;
  const int64_t stepDir = s.reversed ? -1 : 1;
  for (int64_t i = 0; i < s.count; ++i, ++major, step += stepDir) {
    plot(static_cast<int>(s.x), static_cast<int>(s.y), step);
    s.rem += s.twoD;
    if (s.rem >= s.twoN) {
      s.rem -= s.twoN;
      minor += s.minorSign;
    }
  }
}

}  // namespace bgi::raster
