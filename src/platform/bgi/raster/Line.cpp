// DrawLine: Bresenham lines in the line pattern, normal or thick, copied or XORed.
//
// A thick line is three parallel lines, the middle one on the given end points and the
// others one pixel to either side across the minor axis:
//
//   x-major:  ###               y-major:  ###
//             #####                        ###
//               #####                       ###
//                 ###                        ###
//
// Every major-axis step then covers three touching pixels and consecutive steps move
// the minor coordinate by at most one, so the band has no holes; no pixel is covered
// twice, so XOR flips each pixel of the band once.
#include <cstdint>
#include <cstdlib>

#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"
#include "platform/bgi/raster/LineWalk.h"
#include "platform/bgi/raster/Lines.h"
#include "platform/bgi/raster/Spans.h"

namespace bgi::raster {

namespace {

// The commonest line, solid and copied: a pointer stepped along the major axis, and
// along the minor one where the remainder carries, without a branch. Each step waits for
// the one before, so the line is walked as two halves at once, the second from its
// middle step, found by one division.
void SolidLine(Canvas& canvas, const LineSteps& steps, uint8_t color) {
  if (steps.count == 0) return;
  const std::ptrdiff_t width = canvas.width;
  const std::ptrdiff_t major = steps.xMajor ? 1 : width;
  const std::ptrdiff_t minor = steps.xMajor ? steps.minorSign * width : steps.minorSign;
  const int64_t twoN = steps.twoN, twoD = steps.twoD;
  const int64_t half = steps.count / 2;
  uint8_t* p = canvas.pixels + steps.y * width + steps.x;
  int64_t rem = steps.rem;
  // The middle step: `half` steps on, with as many carries as the remainder makes.
  uint8_t* q = p + half * major;
  int64_t remQ = rem;
  if (half > 0 && twoN > 0) {
    const int64_t total = rem + half * twoD;
    q += (total / twoN) * minor;
    remQ = total % twoN;
  }
  auto step = [&](uint8_t*& at, int64_t& r) {
    r += twoD;
    const bool carry = r >= twoN;
    r -= carry ? twoN : 0;
    at += major + (carry ? minor : 0);
  };
  for (int64_t i = 0; i < half; ++i) {
    *p = color;
    *q = color;
    step(p, rem);
    step(q, remQ);
  }
  if (steps.count & 1) *q = color;
}

bool PatternBit(uint16_t pattern, int64_t step) { return (pattern >> (15 - (step & 15))) & 1; }

void ThinLine(Canvas& canvas, const DrawState& state, const ClipBox& clip, int64_t x1, int64_t y1,
              int64_t x2, int64_t y2) {
  const uint16_t pattern = state.linePattern;
  const uint8_t color = state.color;
  const bool xorMode = state.writeMode == WriteMode::Xor;
  if (pattern == 0) return;

  if (pattern == 0xFFFF && y1 == y2) {  // a flat run
    if (y1 < clip.top || y1 > clip.bottom) return;
    const int64_t lo = std::max<int64_t>(std::min(x1, x2), clip.left);
    const int64_t hi = std::min<int64_t>(std::max(x1, x2), clip.right);
    if (lo > hi) return;
    if (xorMode) XorRun(canvas, static_cast<int>(y1), static_cast<int>(lo), static_cast<int>(hi), color);
    else SolidRun(canvas, static_cast<int>(y1), static_cast<int>(lo), static_cast<int>(hi), color);
    return;
  }

  uint8_t* const pixels = canvas.pixels;
  const std::ptrdiff_t width = canvas.width;
  auto at = [&](int x, int y) -> uint8_t& { return pixels[y * width + x]; };
  if (pattern == 0xFFFF && !xorMode) return SolidLine(canvas, PlanLine(clip, x1, y1, x2, y2), color);
  if (pattern == 0xFFFF) {
    WalkLine(clip, x1, y1, x2, y2, [&](int x, int y, int64_t) { at(x, y) ^= color; });
  } else {
    if (xorMode) {
      WalkLine(clip, x1, y1, x2, y2, [&](int x, int y, int64_t i) {
        if (PatternBit(pattern, i)) at(x, y) ^= color;
      });
    } else {
      WalkLine(clip, x1, y1, x2, y2, [&](int x, int y, int64_t i) {
        if (PatternBit(pattern, i)) at(x, y) = color;
      });
    }
  }
}

}  // namespace

void DrawScreenLine(Canvas& canvas, const DrawState& state, const ClipBox& clip, int64_t ax1, int64_t ay1,
                    int64_t ax2, int64_t ay2) {
  if (clip.Empty()) return;
  if (state.thickness != 3) return ThinLine(canvas, state, clip, ax1, ay1, ax2, ay2);

  const bool xMajor = std::llabs(ax2 - ax1) >= std::llabs(ay2 - ay1);
  for (int offset = -1; offset <= 1; ++offset) {
    const int64_t ox = xMajor ? 0 : offset, oy = xMajor ? offset : 0;
    ThinLine(canvas, state, clip, ax1 + ox, ay1 + oy, ax2 + ox, ay2 + oy);
  }
}

void DrawLine(Canvas& canvas, const DrawState& state, int x1, int y1, int x2, int y2) {
  const ClipBox clip = ClipBoxOf(canvas, state.view);
  DrawScreenLine(canvas, state, clip, MapX(state.view, x1), MapY(state.view, y1), MapX(state.view, x2),
                 MapY(state.view, y2));
}

}  // namespace bgi::raster
