// PaintParity and PaintParityWithin (ParityRow.h), for every processor: 64 pixels a
// word, as words of 8 bytes; PaintParitySse2 for every x86-64, as stores of 16.
#include "platform/bgi/raster/ParityRow.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#ifdef KFR_RASTER_X86
#include <emmintrin.h>
#endif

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

#ifdef KFR_RASTER_X86
// PaintParity with SSE2, which every x86-64 has: each word's bytes spread by unpacking
// (byte k of the word into bytes 8k .. 8k + 7, for four stores of 16), a test of each
// byte's own bit, and a choice between the pattern and the line's own bytes.
void PaintParitySse2(uint8_t* base, uint64_t* words, int first, int last, const uint8_t* pattern) {
  const __m128i paint = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
  const __m128i bitOfByte = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  const __m128i zero = _mm_setzero_si128();
  uint64_t carry = 0;
  for (int w = first; w <= last; ++w) {
    const uint64_t inside = words[w] ^ carry;
    words[w] = 0;
    carry = Carry(inside);
    const __m128i doubled = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(inside)),
                                              _mm_cvtsi64_si128(static_cast<long long>(inside)));
    const __m128i low = _mm_unpacklo_epi16(doubled, doubled), high = _mm_unpackhi_epi16(doubled, doubled);
    const __m128i spread[4] = {_mm_unpacklo_epi32(low, low), _mm_unpackhi_epi32(low, low),
                               _mm_unpacklo_epi32(high, high), _mm_unpackhi_epi32(high, high)};
    __m128i* const line = reinterpret_cast<__m128i*>(base + 64 * static_cast<ptrdiff_t>(w));
    for (int k = 0; k < 4; ++k) {
      const __m128i keep = _mm_cmpeq_epi8(_mm_and_si128(spread[k], bitOfByte), zero);
      _mm_store_si128(line + k, _mm_or_si128(_mm_and_si128(keep, _mm_load_si128(line + k)),
                                             _mm_andnot_si128(keep, paint)));
    }
  }
}
#endif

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
