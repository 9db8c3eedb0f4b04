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

// Half-widths W(k) of the rows of D(rx, ry), a run of neighbouring rows at a time: one
// square root for the first row, then a few exact steps a row, since W never grows
// with k.
class HalfWidths {
 public:
  // A negative radius gives the empty ellipse.
  HalfWidths(int64_t rx, int64_t ry);
  // out[k - kFrom] = W(k) for k = kFrom .. kTo (0 <= kFrom <= kTo): the largest dx >= 0
  // with (dx, k) in D, or -1 when row k misses it.
  void Rows(int64_t kFrom, int64_t kTo, int64_t* out) const;

 private:
  using Wide = __int128;
  int64_t Direct(int64_t k) const;

  int64_t rx_, ry_;
  Wide a2_ = 0, b2_ = 0, a2b2_ = 0;
  // Radii up to SmallRadius keep every product within 63 bits: the common case, done
  // in plain 64-bit arithmetic.
  static constexpr int64_t SmallRadius = 20000;
  bool small_ = false;
  int64_t a2Small_ = 0, b2Small_ = 0, a2b2Small_ = 0;
};

namespace detail {

// Room for `count` half-widths, belonging to the thread; `slot` 0 or 1, so that an
// outline can hold two tables at once. Valid until the next call with the same slot.
int64_t* RowTable(int slot, size_t count);

// The distances k = |y - cy| of the rows yFirst..yLast (yFirst <= yLast): kLo..kHi.
inline void RowDistances(int64_t yFirst, int64_t yLast, int64_t cy, int64_t& kLo, int64_t& kHi) {
  const int64_t a = yFirst - cy < 0 ? cy - yFirst : yFirst - cy;
  const int64_t b = yLast - cy < 0 ? cy - yLast : yLast - cy;
  kLo = (yFirst <= cy && cy <= yLast) ? 0 : std::min(a, b);
  kHi = std::max(a, b);
}

// The span lo..hi, cut to `clip`, in the rows cy - k and cy + k that lie within
// yFirst..yLast; with Cut false the caller knows that both rows and the whole span lie
// inside. Inlined by force: it runs a few times per row, and a call costs more than its
// pixels.
template <bool Cut, class Span>
[[gnu::always_inline]] inline void MirroredSpan(const ClipBox& clip, int64_t cy, int64_t yFirst, int64_t yLast,
                                                int64_t k, int64_t lo, int64_t hi, Span& span) {
  if constexpr (Cut) {
    lo = std::max<int64_t>(lo, clip.left);
    hi = std::min<int64_t>(hi, clip.right);
    if (lo > hi) return;
  }
  if (!Cut || cy - k >= yFirst) span(static_cast<int>(cy - k), static_cast<int>(lo), static_cast<int>(hi));
  if (k != 0 && (!Cut || cy + k <= yLast)) span(static_cast<int>(cy + k), static_cast<int>(lo), static_cast<int>(hi));
}

// Whether the box of the ellipse with half-sizes rx, ry around (cx, cy) lies inside `clip`.
inline bool WhollyInside(const ClipBox& clip, int64_t cx, int64_t cy, int64_t rx, int64_t ry) {
  return cx - rx >= clip.left && cx + rx <= clip.right && cy - ry >= clip.top && cy + ry <= clip.bottom;
}

}  // namespace detail

// Calls span(y, x0, x1) for every row of the filled ellipse centred at (cx, cy), cut to
// `clip`, each span non-empty: the rows cy - k and cy + k together, k outwards from the
// centre.
template <class Span>
void ForEachFilledSpan(const ClipBox& clip, int64_t cx, int64_t cy, int64_t rx, int64_t ry, Span&& span) {
  if (clip.Empty() || rx < 0 || ry < 0) return;
  rx = std::min(rx, MaxEllipseRadius);
  ry = std::min(ry, MaxEllipseRadius);
  const int64_t yFirst = std::max<int64_t>(clip.top, cy - ry);
  const int64_t yLast = std::min<int64_t>(clip.bottom, cy + ry);
  if (yFirst > yLast) return;
  int64_t kLo = 0, kHi = 0;
  detail::RowDistances(yFirst, yLast, cy, kLo, kHi);
  int64_t* widths = detail::RowTable(0, static_cast<size_t>(kHi - kLo + 1));
  HalfWidths(rx, ry).Rows(kLo, kHi, widths);
  auto walk = [&]<bool Cut>() {
    for (int64_t k = kLo; k <= kHi; ++k) {
      const int64_t w = widths[k - kLo];
      if (w < 0) break;  // and so are all rows further out
      detail::MirroredSpan<Cut>(clip, cy, yFirst, yLast, k, cx - w, cx + w, span);
    }
  };
  if (detail::WhollyInside(clip, cx, cy, rx, ry)) walk.template operator()<false>();
  else walk.template operator()<true>();
}

// Calls span(y, x0, x1) for the outline of the ellipse, thin or thick (see above), cut
// to `clip`; one or two spans a row, never overlapping, rows in the order of
// ForEachFilledSpan.
template <class Span>
void ForEachOutlineSpan(const ClipBox& clip, int64_t cx, int64_t cy, int64_t rx, int64_t ry, bool thick,
                        Span&& span) {
  if (clip.Empty() || rx < 0 || ry < 0) return;
  rx = std::min(rx, MaxEllipseRadius);
  ry = std::min(ry, MaxEllipseRadius);
  const int64_t grow = thick ? 1 : 0;
  const int64_t reach = ry + grow;
  const int64_t yFirst = std::max<int64_t>(clip.top, cy - reach);
  const int64_t yLast = std::min<int64_t>(clip.bottom, cy + reach);
  if (yFirst > yLast) return;
  int64_t kLo = 0, kHi = 0;
  detail::RowDistances(yFirst, yLast, cy, kLo, kHi);
  // Thin: the next row out of the same ellipse bounds the inner edge, so one table one
  // row longer serves both. Thick: the shrunken ellipse does.
  const size_t rows = static_cast<size_t>(kHi - kLo + 1);
  int64_t* outer = detail::RowTable(0, rows + 1);
  HalfWidths(rx + grow, ry + grow).Rows(kLo, kHi + 1, outer);
  const int64_t* inner = outer + 1;
  if (thick) {
    int64_t* shrunk = detail::RowTable(1, rows);
    HalfWidths(rx - 2, ry - 2).Rows(kLo, kHi, shrunk);
    inner = shrunk;
  }

  auto walk = [&]<bool Cut>() {
    for (int64_t k = kLo; k <= kHi; ++k) {
      const int64_t wo = outer[k - kLo];
      if (wo < 0) break;  // and so are all rows further out
      int64_t wi = inner[k - kLo];
      if (!thick) wi = std::min(wi, wo - 1);
      if (wi < 0) {
        detail::MirroredSpan<Cut>(clip, cy, yFirst, yLast, k, cx - wo, cx + wo, span);
      } else if (wi < wo) {
        detail::MirroredSpan<Cut>(clip, cy, yFirst, yLast, k, cx - wo, cx - wi - 1, span);
        detail::MirroredSpan<Cut>(clip, cy, yFirst, yLast, k, cx + wi + 1, cx + wo, span);
      }
    }
  };
  if (detail::WhollyInside(clip, cx, cy, rx + grow, reach)) walk.template operator()<false>();
  else walk.template operator()<true>();
}

}  // namespace bgi::raster
