// PaintParity and PaintParityWithin (ParityRow.h), for every processor: 64 pixels a
// word, as words of 8 bytes.
#include "platform/bgi/raster/ParityRow.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace bgi::raster {

namespace {

// For each 8 bits, the 8 bytes they choose in memory order: byte k all ones where bit k
// is set.
constexpr std::array<uint64_t, 256> MakeByteMasks() {
  std::array<uint64_t, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    uint64_t mask = 0;
    for (int k = 0; k < 8; ++k) {
      if (!((bits >> k) & 1)) continue;
      const int byte = std::endian::native == std::endian::little ? k : 7 - k;
      mask |= uint64_t{0xFF} << (8 * byte);
    }
    masks[bits] = mask;
  }
  return masks;
}
constexpr std::array<uint64_t, 256> ByteMasks = MakeByteMasks();

// All ones when the word's last bit is set: the flip of the words after it.
inline uint64_t Carry(uint64_t inside) { return uint64_t{0} - (inside >> 63); }

}  // namespace

void PaintParity(uint8_t* base, uint64_t* words, int first, int last, const uint8_t* pattern) {
  uint64_t paint;
  std::memcpy(&paint, pattern, 8);
  uint64_t carry = 0;
  for (int w = first; w <= last; ++w) {
    const uint64_t inside = words[w] ^ carry;
    words[w] = 0;
    carry = Carry(inside);
    uint8_t* const line = base + 64 * static_cast<ptrdiff_t>(w);
    for (int k = 0; k < 8; ++k) {
      const uint64_t mask = ByteMasks[(inside >> (8 * k)) & 0xFF];
      uint64_t old;
      std::memcpy(&old, line + 8 * k, 8);
      const uint64_t painted = old ^ ((old ^ paint) & mask);
      std::memcpy(line + 8 * k, &painted, 8);
    }
  }
}

void PaintParityWithin(uint8_t* base, uint64_t* words, int from, int to, const uint8_t* pattern) {
  if (from >= to) return;
  uint64_t carry = 0;
  for (int w = from >> 6; w <= (to - 1) >> 6; ++w) {
    const uint64_t inside = words[w] ^ carry;
    words[w] = 0;
    carry = Carry(inside);
    for (int i = std::max(from, 64 * w); i < std::min(to, 64 * w + 64); ++i) {
      if ((inside >> (i & 63)) & 1) base[i] = pattern[i & 7];
    }
  }
}

}  // namespace bgi::raster
