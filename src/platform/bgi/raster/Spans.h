// Horizontal runs, the fast path under every filled shape and every flat line. The
// callers must clip: y and x0..x1 (inclusive, x0 <= x1) lie inside the framebuffer.
//
// A patterned run repeats every 8 pixels, so it is one 8-byte word of the pattern's row
// in colours, turned to the phase of where each store goes. A store of 4, 8, 16 or 32
// bytes at x is the word at x's phase, so stores may overlap and still agree: a run is
// written with its first and last stores overlapping the ones inside, aligned in the
// middle. A solid run is the same with a word of one colour, whose phases are all alike.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"

namespace bgi::raster {

// n bytes of `value` from p. Outlines are mostly runs of a pixel or two, where a call of
// memset costs more than the pixels: up to 32 bytes are a few overlapping stores from
// both ends. (A plain byte loop would not do: the compiler turns it into memset.)
inline void FillBytes(uint8_t* p, size_t n, uint8_t value) {
  if (n <= 3) {  // three stores cover 1, 2 or 3 bytes
    if (n == 0) return;
    p[0] = value;
    p[n / 2] = value;
    p[n - 1] = value;
    return;
  }
  const uint64_t word = 0x0101010101010101ull * value;
  if (n < 8) {
    const uint32_t half = static_cast<uint32_t>(word);
    std::memcpy(p, &half, 4);
    std::memcpy(p + n - 4, &half, 4);
  } else if (n <= 16) {
    std::memcpy(p, &word, 8);
    std::memcpy(p + n - 8, &word, 8);
  } else if (n <= 32) {
    std::memcpy(p, &word, 8);
    std::memcpy(p + 8, &word, 8);
    std::memcpy(p + n - 16, &word, 8);
    std::memcpy(p + n - 8, &word, 8);
  } else {
    std::memset(p, value, n);
  }
}

// A run of one colour.
inline void SolidRun(Canvas& canvas, int y, int x0, int x1, uint8_t color) {
  FillBytes(RowOf(canvas, y) + x0, static_cast<size_t>(x1 - x0) + 1, color);
}

// The 8 pixels of a pattern row from a pixel with x & 7 == 0, in memory order: byte k
// is `color` where bit 7 - k of `bits` is set, else 0.
inline uint64_t PatternWord(uint8_t bits, uint8_t color) {
  if constexpr (std::endian::native == std::endian::little) {
    // Every byte gets the row, keeps its own bit, and turns it into 0 or 1.
    const uint64_t kept = (bits * 0x0101010101010101ull) & 0x0102040810204080ull;
    const uint64_t ones = ((kept + 0x7F7F7F7F7F7F7F7Full) & 0x8080808080808080ull) >> 7;
    return ones * color;
  } else {
    uint8_t cell[8];
    for (int k = 0; k < 8; ++k) cell[k] = ((bits >> (7 - k)) & 1) ? color : 0;
    uint64_t word;
    std::memcpy(&word, cell, 8);
    return word;
  }
}

// The word whose first byte is the pixel with x & 7 == phase.
inline uint64_t AtPhase(uint64_t word, int64_t phase) {
  const int shift = static_cast<int>(8 * (phase & 7));
  if constexpr (std::endian::native == std::endian::little) return std::rotr(word, shift);
  else return std::rotl(word, shift);
}

namespace detail {
template <size_t Bytes>
struct WideStore;
template <>
struct WideStore<16> {
  typedef uint64_t Type __attribute__((vector_size(16)));
};
template <>
struct WideStore<32> {
  typedef uint64_t Type __attribute__((vector_size(32)));
};
}  // namespace detail

// Pixels x0..x1 of `row` in the pattern row `word` (PatternWord's: the pixel with
// x & 7 == 0 first), in stores of `Bytes` (16, or 32 in code built for AVX2). Stores
// from the start share one phase, and so do those that end at the run's end, so a run
// of up to 4 * Bytes pixels is at most four stores from both ends, and a longer one an
// aligned loop between them.
template <size_t Bytes = 16>
[[gnu::always_inline]] inline void WordRun(uint8_t* row, int64_t x0, int64_t x1, uint64_t word) {
  using Wide = typename detail::WideStore<Bytes>::Type;
  typedef uint64_t Pair __attribute__((vector_size(16)));
  uint8_t* const p = row + x0;
  const size_t n = static_cast<size_t>(x1 - x0) + 1;
  if (n >= 16) {
    const uint64_t head = AtPhase(word, x0), tail = AtPhase(word, x1 + 1);  // x1 + 1 - 8k alike
    if (n < Bytes) {
      const Pair first{head, head}, last{tail, tail};
      std::memcpy(p, &first, 16);
      std::memcpy(p + n - 16, &last, 16);
      return;
    }
    Wide first, last;
    for (size_t k = 0; k < Bytes / 8; ++k) {
      first[k] = head;
      last[k] = tail;
    }
    std::memcpy(p, &first, Bytes);
    std::memcpy(p + n - Bytes, &last, Bytes);
    if (n <= 2 * Bytes) return;
    std::memcpy(p + Bytes, &first, Bytes);
    std::memcpy(p + n - 2 * Bytes, &last, Bytes);
    if (n <= 4 * Bytes) return;
    // The middle from 2 * Bytes on, aligned, in the phase of where it starts.
    uint8_t* at = p + 2 * Bytes - (reinterpret_cast<uintptr_t>(p) & (Bytes - 1));
    uint8_t* const end = p + n - 2 * Bytes;
    const uint64_t phased = AtPhase(word, x0 + (at - p));
    Wide middle;
    for (size_t k = 0; k < Bytes / 8; ++k) middle[k] = phased;
    for (; at < end; at += Bytes) std::memcpy(at, &middle, Bytes);
  } else if (n >= 8) {
    const uint64_t first = AtPhase(word, x0), last = AtPhase(word, x1 - 7);
    std::memcpy(p, &first, 8);
    std::memcpy(p + n - 8, &last, 8);
  } else if (n >= 4) {
    const uint32_t first = static_cast<uint32_t>(AtPhase(word, x0)), last = static_cast<uint32_t>(AtPhase(word, x1 - 3));
    std::memcpy(p, &first, 4);
    std::memcpy(p + n - 4, &last, 4);
  } else {  // three stores cover 1, 2 or 3 pixels
    p[0] = static_cast<uint8_t>(AtPhase(word, x0));
    p[n / 2] = static_cast<uint8_t>(AtPhase(word, x0 + static_cast<int64_t>(n / 2)));
    p[n - 1] = static_cast<uint8_t>(AtPhase(word, x1));
  }
}

// A pattern row laid out for PhasedRun: byte i is the pixel with x & 7 == i & 7, for
// 8 + 32 bytes, so that the bytes from i on are a store of up to 32 pixels from any x
// with x & 7 == i.
struct PhasedRow {
  alignas(64) uint8_t bytes[64];
};
inline void MakePhasedRow(PhasedRow& row, uint64_t word) {
  for (size_t at = 0; at < sizeof row.bytes; at += 8) std::memcpy(row.bytes + at, &word, 8);
}

// WordRun with each store's pixels loaded from a PhasedRow at the store's phase instead
// of turned from the word: where a row has many short runs, as a polygon's do, the turns
// and the copies of the word across a vector are most of a run's work.
template <size_t Bytes = 16>
[[gnu::always_inline]] inline void PhasedRun(uint8_t* row, int64_t x0, int64_t x1, const PhasedRow& phased) {
  using Wide = typename detail::WideStore<Bytes>::Type;
  const uint8_t* const from = phased.bytes;
  uint8_t* const p = row + x0;
  const size_t n = static_cast<size_t>(x1 - x0) + 1;
  const size_t head = static_cast<size_t>(x0 & 7), tail = static_cast<size_t>((x1 + 1) & 7);  // x1 + 1 - 8k alike
  if (n >= 16) {
    if (n < Bytes) {
      std::memcpy(p, from + head, 16);
      std::memcpy(p + n - 16, from + tail, 16);
      return;
    }
    Wide first, last;
    std::memcpy(&first, from + head, Bytes);
    std::memcpy(&last, from + tail, Bytes);
    std::memcpy(p, &first, Bytes);
    std::memcpy(p + n - Bytes, &last, Bytes);
    if (n <= 2 * Bytes) return;
    std::memcpy(p + Bytes, &first, Bytes);
    std::memcpy(p + n - 2 * Bytes, &last, Bytes);
    if (n <= 4 * Bytes) return;
    // The middle from 2 * Bytes on, aligned, in the phase of where it starts.
    uint8_t* at = p + 2 * Bytes - (reinterpret_cast<uintptr_t>(p) & (Bytes - 1));
    uint8_t* const end = p + n - 2 * Bytes;
    Wide middle;
    std::memcpy(&middle, from + ((head + static_cast<size_t>(at - p)) & 7), Bytes);
    for (; at < end; at += Bytes) std::memcpy(at, &middle, Bytes);
  } else if (n >= 8) {
    std::memcpy(p, from + head, 8);
    std::memcpy(p + n - 8, from + tail, 8);
  } else if (n >= 4) {
    std::memcpy(p, from + head, 4);
    std::memcpy(p + n - 4, from + ((tail + 4) & 7), 4);
  } else {  // three stores cover 1, 2 or 3 pixels
    p[0] = from[head];
    p[n / 2] = from[head + n / 2];
    p[n - 1] = from[head + n - 1];
  }
}

// PhasedRun for runs of mixed lengths, as a polygon's rows have, where a run's length is
// new to the branch predictor at every run and every branch between lengths is
// mispredicted as often as not. Up to 4 * Bytes pixels take one path without a branch:
// four stores of Bytes, the first at the run's start, blended with what the row holds
// past a shorter run's end (the row's own bytes written back), the others spread to the
// run's end when it is long enough for them and sent to `sink` when it is not. Longer
// runs, and a short one whose blended store would pass `end` (the canvas's end), go to
// PhasedRun.
template <size_t Bytes = 16>
[[gnu::always_inline]] inline void MixedRun(uint8_t* row, int64_t x0, int64_t x1, const PhasedRow& phased,
                                            const uint8_t* end, uint8_t* sink) {
  using Wide = typename detail::WideStore<Bytes>::Type;
  // Bytes of 0xFF then Bytes of 0: the `n` from Bytes - n on are a mask of n bytes.
  alignas(64) static constexpr uint8_t Prefix[64] = {
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  uint8_t* const p = row + x0;
  const size_t n = static_cast<size_t>(x1 - x0) + 1;
  if (n > 4 * Bytes || p + Bytes > end) return PhasedRun<Bytes>(row, x0, x1, phased);
  const uint8_t* const from = phased.bytes;
  const size_t head = static_cast<size_t>(x0 & 7);
  const bool wide = n >= Bytes;
  // The lesser, hidden from the optimiser: knowing which it was, GCC makes a path for
  // each, and a branch between them.
  auto least = [](size_t a, size_t b) {
    size_t lesser = a < b ? a : b;
    asm("" : "+r"(lesser));
    return lesser;
  };
  const size_t second = least(Bytes, n - Bytes), third = n - least(2 * Bytes, n), last = n - Bytes;
  Wide old, mask, first, b, c, d;
  std::memcpy(&old, p, Bytes);
  std::memcpy(&mask, Prefix + 32 - least(n, Bytes), Bytes);
  std::memcpy(&first, from + head, Bytes);
  std::memcpy(&b, from + ((head + second) & 7), Bytes);
  std::memcpy(&c, from + ((head + third) & 7), Bytes);
  std::memcpy(&d, from + ((head + last) & 7), Bytes);
  first = (first & mask) | (old & ~mask);
  std::memcpy(p, &first, Bytes);
  // The three others' places picked by a mask: as conditions, GCC branches on them.
  const uintptr_t toRun = uintptr_t{0} - static_cast<uintptr_t>(wide);
  const uintptr_t start = reinterpret_cast<uintptr_t>(p), away = reinterpret_cast<uintptr_t>(sink) & ~toRun;
  std::memcpy(reinterpret_cast<uint8_t*>(((start + second) & toRun) | away), &b, Bytes);
  std::memcpy(reinterpret_cast<uint8_t*>(((start + third) & toRun) | away), &c, Bytes);
  std::memcpy(reinterpret_cast<uint8_t*>(((start + last) & toRun) | away), &d, Bytes);
}

// A run in the screen-anchored fill pattern: 1 bits in `color`, 0 bits in colour 0; a
// solid one goes to FillBytes, a patterned one to WordRun<Bytes>.
template <size_t Bytes = 16>
[[gnu::always_inline]] inline void PatternRunWith(Canvas& canvas, int y, int x0, int x1, const FillPattern& pattern,
                                                  uint8_t color) {
  const uint8_t bits = pattern[y & 7];
  if (bits == 0xFF) return SolidRun(canvas, y, x0, x1, color);
  if (bits == 0 || color == 0) return SolidRun(canvas, y, x0, x1, 0);
  WordRun<Bytes>(RowOf(canvas, y), x0, x1, PatternWord(bits, color));
}
void PatternRun(Canvas& canvas, int y, int x0, int x1, const FillPattern& pattern, uint8_t color);
// A run whose pixels are XORed with `color`.
void XorRun(Canvas& canvas, int y, int x0, int x1, uint8_t color);

}  // namespace bgi::raster
