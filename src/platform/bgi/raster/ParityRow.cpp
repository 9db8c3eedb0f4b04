// PaintParity (ParityRow.h): 64 pixels a word, as words of 8 bytes on every processor,
// as two stores of 32 bytes where AVX2 is found at start-up.
#include "platform/bgi/raster/ParityRow.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/bgi/raster/Cpu.h"

#ifdef KFR_RASTER_X86
#include <immintrin.h>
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
// Per word: the word broadcast, the carry from the word before XORed in, and each half's
// 32 bits spread to 32 bytes (a shuffle gives byte j the bits' byte j / 8, a test of bit
// j & 7 makes it a mask) that choose between the pattern and the line's own bytes. The
// carry is the sign of the broadcast word, in every lane alike.
__attribute__((target("avx2"))) void PaintParityAvx2(uint8_t* base, uint64_t* words, int first, int last,
                                                     const uint8_t* pattern) {
  const __m256i paint = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pattern));
  const __m256i bitOfByte = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  const __m256i lowHalf = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                           2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i highHalf = _mm256_setr_epi8(4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5,  //
                                            6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7);
  const __m256i zero = _mm256_setzero_si256();
  __m256i carry = zero;
  uint64_t* const end = words + last + 1;
  __m256i* line = reinterpret_cast<__m256i*>(base + 64 * static_cast<ptrdiff_t>(first));
  for (uint64_t* word = words + first; word < end; ++word, line += 2) {
    const __m256i inside =
        _mm256_xor_si256(_mm256_set1_epi64x(static_cast<long long>(*word)), carry);
    *word = 0;
    carry = _mm256_cmpgt_epi64(zero, inside);
    const __m256i keepLow = _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(inside, lowHalf), bitOfByte), zero);
    const __m256i keepHigh = _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(inside, highHalf), bitOfByte), zero);
    _mm256_store_si256(line, _mm256_blendv_epi8(paint, _mm256_load_si256(line), keepLow));
    _mm256_store_si256(line + 1, _mm256_blendv_epi8(paint, _mm256_load_si256(line + 1), keepHigh));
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
