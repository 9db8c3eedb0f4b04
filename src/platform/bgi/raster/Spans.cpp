// Horizontal runs in a pattern or in XOR. A patterned run repeats every 8 pixels, so it
// is one 8-byte word of the row's pattern in colours at the phase of where it goes,
// made in registers: stored 16 bytes at a time, aligned in the middle of long runs, with
// the first and last stores overlapping their neighbours. A patterned fill then costs
// about what a plain one does.
#include "platform/bgi/raster/Spans.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/bgi/raster/Clip.h"

namespace bgi::raster {

namespace {

using Pair = uint64_t __attribute__((vector_size(16)));

// The 8 pixels of a pattern row from a pixel with x & 7 == 0, in memory order: byte k
// is `color` where bit 7 - k of `bits` is set, else 0.
uint64_t PatternWord(uint8_t bits, uint8_t color) {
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
uint64_t AtPhase(uint64_t word, int64_t phase) {
  const int shift = static_cast<int>(8 * (phase & 7));
  if constexpr (std::endian::native == std::endian::little) return std::rotr(word, shift);
  else return std::rotl(word, shift);
}

}  // namespace

void PatternRun(Canvas& canvas, int y, int x0, int x1, const FillPattern& pattern, uint8_t color) {
  const uint8_t bits = pattern[y & 7];
  if (bits == 0xFF) return SolidRun(canvas, y, x0, x1, color);
  if (bits == 0 || color == 0) return SolidRun(canvas, y, x0, x1, 0);

  const uint64_t word = PatternWord(bits, color);
  uint8_t* const p = RowOf(canvas, y) + x0;
  const size_t n = static_cast<size_t>(x1 - x0) + 1;
  if (n < 8) {
    const uint64_t first = AtPhase(word, x0);
    uint8_t bytes[8];
    std::memcpy(bytes, &first, 8);
    for (size_t i = 0; i < n; ++i) p[i] = bytes[i];
    return;
  }
  if (n < 16) {
    const uint64_t first = AtPhase(word, x0), last = AtPhase(word, x0 + static_cast<int64_t>(n) - 8);
    std::memcpy(p, &first, 8);
    std::memcpy(p + n - 8, &last, 8);
    return;
  }
  auto pair = [&](size_t at) {
    const uint64_t w = AtPhase(word, x0 + static_cast<int64_t>(at));
    return Pair{w, w};
  };
  const Pair first = pair(0);
  std::memcpy(p, &first, 16);
  size_t i = 16 - (reinterpret_cast<uintptr_t>(p) & 15);
  const Pair middle = pair(i);
  for (; i + 16 <= n; i += 16) std::memcpy(p + i, &middle, 16);
  const Pair last = pair(n - 16);
  std::memcpy(p + n - 16, &last, 16);
}

void XorRun(Canvas& canvas, int y, int x0, int x1, uint8_t color) {
  uint8_t* row = RowOf(canvas, y);
  for (int x = x0; x <= x1; ++x) row[x] ^= color;
}

}  // namespace bgi::raster
