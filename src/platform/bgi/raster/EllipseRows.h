// The digital ellipse under circles, filled ellipses and pie slices, row by row.
//
// D(rx, ry) is the set of pixel offsets (dx, dy) from the centre inside the ellipse with
// semi-axes rx + 1/2 and ry + 1/2:
//
//   4 dx^2 B^2 + 4 dy^2 A^2 <= A^2 B^2,   A = 2 rx + 1,  B = 2 ry + 1
//
// so it reaches exactly rx to the sides and ry up and down, and for rx == ry it has all
// eight symmetries of the square. Its outline is the set of its pixels that have a
// 4-neighbour outside it: in row dy (dy >= 0, the other half mirrored) the pixels with
// W(dy + 1) < |dx| <= W(dy), W being the row's half-width. That outline is a closed,
// 8-connected curve without gaps, and a 4-connected flood fill cannot leak through it.
// A thick outline is D(rx + 1, ry + 1) less D(rx - 2, ry - 2): three pixels across on
// the axes, a band with no holes.
//
// Radii are clamped to MaxEllipseRadius (far beyond any screen), which keeps every
// product within 128 bits.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/bgi/raster/Clip.h"

namespace bgi::raster {

inline constexpr int64_t MaxEllipseRadius = int64_t{1} << 24;

// Half-widths W(k) of the rows of D(rx, ry). Cheap for neighbouring rows, which is how the
// row loops ask.
class HalfWidths {
 public:
  // A negative radius gives the empty ellipse.
  HalfWidths(int64_t rx, int64_t ry);
  // The largest dx >= 0 with (dx, k) in D, or -1 when row k misses it.
  int64_t At(int64_t k);

 private:
  using Wide = __int128;
  bool Inside(int64_t x, int64_t k) const;
  int64_t Direct(int64_t k) const;

  int64_t rx_, ry_;
  Wide a2_ = 0, b2_ = 0, a2b2_ = 0;
  // Radii up to SmallRadius keep every product within 63 bits: the common case, done
  // in plain 64-bit arithmetic.
  static constexpr int64_t SmallRadius = 20000;
  bool small_ = false;
  int64_t a2Small_ = 0, b2Small_ = 0, a2b2Small_ = 0;
  int64_t lastK_ = -1, lastW_ = -1;
};

// Calls span(y, x0, x1) for every row of the filled ellipse centred at (cx, cy), cut to
// `clip`; rows top to bottom, each span non-empty.
template <class Span>
void ForEachFilledSpan(const ClipBox& clip, int64_t cx, int64_t cy, int64_t rx, int64_t ry, Span&& span) {
  if (clip.Empty() || rx < 0 || ry < 0) return;
  rx = std::min(rx, MaxEllipseRadius);
  ry = std::min(ry, MaxEllipseRadius);
  HalfWidths widths(rx, ry);
  const int64_t yFirst = std::max<int64_t>(clip.top, cy - ry);
  const int64_t yLast = std::min<int64_t>(clip.bottom, cy + ry);
  for (int64_t y = yFirst; y <= yLast; ++y) {
    const int64_t w = widths.At(y - cy);
    const int64_t x0 = std::max<int64_t>(cx - w, clip.left), x1 = std::min<int64_t>(cx + w, clip.right);
    if (w >= 0 && x0 <= x1) span(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1));
  }
}

// Calls span(y, x0, x1) for the outline of the ellipse, thin or thick (see above), cut
// to `clip`; one or two spans a row, never overlapping.
template <class Span>
void ForEachOutlineSpan(const ClipBox& clip, int64_t cx, int64_t cy, int64_t rx, int64_t ry, bool thick,
                        Span&& span) {
  if (clip.Empty() || rx < 0 || ry < 0) return;
  rx = std::min(rx, MaxEllipseRadius);
  ry = std::min(ry, MaxEllipseRadius);
  const int64_t grow = thick ? 1 : 0;
  HalfWidths outer(rx + grow, ry + grow);
  // Thin: the next row out bounds the inner edge. Thick: the shrunken ellipse does.
  HalfWidths inner = thick ? HalfWidths(rx - 2, ry - 2) : HalfWidths(rx, ry);
  const int64_t innerShift = thick ? 0 : 1;

  auto emit = [&](int64_t y, int64_t lo, int64_t hi) {
    lo = std::max<int64_t>(lo, clip.left);
    hi = std::min<int64_t>(hi, clip.right);
    if (lo <= hi) span(static_cast<int>(y), static_cast<int>(lo), static_cast<int>(hi));
  };
  const int64_t reach = ry + grow;
  const int64_t yFirst = std::max<int64_t>(clip.top, cy - reach);
  const int64_t yLast = std::min<int64_t>(clip.bottom, cy + reach);
  for (int64_t y = yFirst; y <= yLast; ++y) {
    const int64_t k = y - cy < 0 ? cy - y : y - cy;
    const int64_t wo = outer.At(k);
    if (wo < 0) continue;
    int64_t wi = inner.At(k + innerShift);
    if (!thick) wi = std::min(wi, wo - 1);
    if (wi < 0) {
      emit(y, cx - wo, cx + wo);
    } else if (wi < wo) {
      emit(y, cx - wo, cx - wi - 1);
      emit(y, cx + wi + 1, cx + wo);
    }
  }
}

}  // namespace bgi::raster
