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
    // Four stores a step while they fit, for a quarter of the loop's own instructions.
    for (; at + 4 * Bytes <= end; at += 4 * Bytes) {
      std::memcpy(at, &middle, Bytes);
      std::memcpy(at + Bytes, &middle, Bytes);
      std::memcpy(at + 2 * Bytes, &middle, Bytes);
      std::memcpy(at + 3 * Bytes, &middle, Bytes);
    }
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

// A pattern row laid out for every phase: byte i is the pixel with x & 7 == i & 7, for
// 8 + 32 bytes and more, so that the bytes from i on are a store of up to 32 pixels from
// any x with x & 7 == i.
struct PhasedRow {
  alignas(64) uint8_t bytes[64];
};
inline void MakePhasedRow(PhasedRow& row, uint64_t word) {
  for (size_t at = 0; at < sizeof row.bytes; at += 8) std::memcpy(row.bytes + at, &word, 8);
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
