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
#include <cstring>

#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"
#include "platform/bgi/raster/Cpu.h"
#include "platform/bgi/raster/LineWalk.h"
#include "platform/bgi/raster/Lines.h"
#include "platform/bgi/raster/Spans.h"

namespace bgi::raster {

namespace {

// The commonest line, solid and copied: a pointer stepped along the major axis, and
// along the minor one where the remainder carries, without a branch. Each step waits for
// the one before, so a short line is walked as two halves at once, the second from its
// middle step, found by one division, and a long one as eight parts at once in the lanes
// of a vector (VectorLine).

// The part of a line `steps` on from (at, rem): as many carries as the remainder makes.
void SkipSteps(std::ptrdiff_t& at, int64_t& rem, int64_t steps, std::ptrdiff_t major, std::ptrdiff_t minor,
               int64_t twoN, int64_t twoD) {
  const int64_t total = rem + steps * twoD;
  at += steps * major + (total / twoN) * minor;
  rem = total % twoN;
}

// Eight parts of `partSteps` steps each, lane k from step k * partSteps, in 32-bit lanes:
// the remainder kept as rem - twoN, which is negative until it carries, so a step is
// an addition, a sign for a mask and two masked additions, for eight pixels. Each lane's
// start is the last lane's `partSteps` on, from one division for all of them. Returns
// the offset and remainder after the last lane's last step.
struct LineEnd {
  std::ptrdiff_t at;
  int64_t rem;
};
LineEnd VectorLine(uint8_t* pixels, std::ptrdiff_t at, int64_t rem, int64_t partSteps, std::ptrdiff_t major,
                   std::ptrdiff_t minor, int64_t twoN, int64_t twoD, uint8_t color) {
  typedef int32_t Lanes __attribute__((vector_size(16)));
  const int64_t partTotal = partSteps * twoD;
  const int64_t partCarries = partTotal / twoN, partRem = partTotal % twoN;
  const std::ptrdiff_t partMove = partSteps * major + partCarries * minor;
  int32_t offsets[8], belows[8];
  for (int k = 0; k < 8; ++k) {
    offsets[k] = static_cast<int32_t>(at);
    belows[k] = static_cast<int32_t>(rem - twoN);
    at += partMove;
    rem += partRem;
    if (rem >= twoN) {
      rem -= twoN;
      at += minor;
    }
  }
  // Two vectors of four lanes, written out lane by lane: GCC keeps a loop over lanes in
  // memory.
  Lanes offsetA, offsetB, belowA, belowB;
  std::memcpy(&offsetA, offsets, 16);
  std::memcpy(&offsetB, offsets + 4, 16);
  std::memcpy(&belowA, belows, 16);
  std::memcpy(&belowB, belows + 4, 16);
  const int32_t n = static_cast<int32_t>(twoN), d = static_cast<int32_t>(twoD);
  const int32_t step = static_cast<int32_t>(major), carry = static_cast<int32_t>(minor);
  auto advance = [&](Lanes& offset, Lanes& below) {
    below += d;
    const Lanes carried = ~(below >> 31);  // all ones where the remainder reached twoN
    below -= n & carried;
    offset += step + (carry & carried);
  };
  for (int64_t i = 0; i < partSteps; ++i) {
    pixels[offsetA[0]] = color;
    pixels[offsetA[1]] = color;
    pixels[offsetA[2]] = color;
    pixels[offsetA[3]] = color;
    pixels[offsetB[0]] = color;
    pixels[offsetB[1]] = color;
    pixels[offsetB[2]] = color;
    pixels[offsetB[3]] = color;
    advance(offsetA, belowA);
    advance(offsetB, belowB);
  }
  return {at, rem};
}

// Offsets, remainders and steps inside 32 bits: every step of a line on a canvas below
// 2^31 pixels whose major length, before the cut, is below 2^29.
constexpr int64_t VectorLimit = int64_t{1} << 30;

void SolidLine(Canvas& canvas, const LineSteps& steps, uint8_t color) {
  if (steps.count == 0) return;
  const std::ptrdiff_t width = canvas.width;
  const std::ptrdiff_t major = steps.xMajor ? 1 : width;
  const std::ptrdiff_t minor = steps.xMajor ? steps.minorSign * width : steps.minorSign;
  const int64_t twoN = steps.twoN, twoD = steps.twoD;
  std::ptrdiff_t start = steps.y * width + steps.x;
  int64_t rem = steps.rem;
  int64_t count = steps.count;
  if (count >= 64 && twoN < VectorLimit && int64_t{width} * canvas.height < VectorLimit * 2) {
    const LineEnd end = VectorLine(canvas.pixels, start, rem, count / 8, major, minor, twoN, twoD, color);
    start = end.at;
    rem = end.rem;
    count %= 8;
  }
  if (count == 0) return;
  const int64_t half = count / 2;
  uint8_t* p = canvas.pixels + start;
  // The middle step: `half` steps on.
  std::ptrdiff_t middle = start;
  int64_t remQ = rem;
  if (half > 0 && twoN > 0) SkipSteps(middle, remQ, half, major, minor, twoN, twoD);
  else middle += half * major;
  uint8_t* q = canvas.pixels + middle;
  // Each step's remainder is one of two sums of the last, picked by the sign of the
  // second, and so is the pointer's move: two cycles a step. Written as a condition,
  // GCC makes it a branch, which a line of any but the plainest slope mispredicts every
  // few steps; on x86-64 the picks are conditional moves.
  const int64_t twoDLessN = twoD - twoN;
  const std::ptrdiff_t diagonal = major + minor;
  auto step = [&](uint8_t*& at, int64_t& r) {
    const int64_t kept = r + twoD;
#ifdef KFR_RASTER_X86
    std::ptrdiff_t move = diagonal;
    asm("add %[less], %[r]\n\t"
        "cmovs %[kept], %[r]\n\t"
        "cmovs %[major], %[move]"
        : [r] "+&r"(r), [move] "+&r"(move)
        : [less] "r"(twoDLessN), [kept] "r"(kept), [major] "r"(major)
        : "cc");
    at += move;
#else
    const int64_t carried = r + twoDLessN;
    r = carried >= 0 ? carried : kept;
    at += carried >= 0 ? diagonal : major;
#endif
  };
  for (int64_t i = 0; i < half; ++i) {
    *p = color;
    *q = color;
    step(p, rem);
    step(q, remQ);
  }
  if (count & 1) *q = color;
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
