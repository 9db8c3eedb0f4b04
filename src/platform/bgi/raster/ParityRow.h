// The even-odd rule of the polygon fill, one row at a time: the row's crossings kept as
// bits, one a pixel, and the row painted wherever the count of crossings at or left of a
// pixel is odd.
//
// A row's spans are the pixels between its crossings taken in pairs, left to right; a
// pixel is in one exactly when an odd number of crossings lie at or left of it. So the
// crossings need no sorting: each one flips every bit from its own pixel to the end of
// its word, and a word's last bit then tells whether the words after it are flipped
// too: the running parity of a row is the words in turn, each XORed with the last bit
// of the one before, spread. Two crossings on one pixel cancel, as an empty span does.
// The row is then painted a line of 64 bytes at a time, each byte the pattern's or the
// row's own, without a branch on what the spans look like: a polygon's spans come in
// every length, and any branch between them would be new to the predictor at every
// span.
//
// Bit i of the words is the byte at `base` + i, where `base` is the row's start rounded
// down to 64 bytes: every word is one aligned line of the canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bgi/raster/Cpu.h"

#ifdef KFR_RASTER_X86
#include <immintrin.h>
#endif

namespace bgi::raster {

class ParityRow {
 public:
  // Room for rows of up to `width` pixels starting anywhere in a line; every bit clear.
  void Reserve(int width) {
    const size_t words = Window + static_cast<size_t>(width) / 64 + 3;
    if (words_.size() < words) words_.resize(words, 0);
  }

  // The words of the row at `row`, `width` pixels: a window of them whose address is,
  // to within 4096 bytes, that of the canvas just past the row. A processor takes a load
  // for one of the stores before it when their addresses agree in their last 12 bits,
  // until it knows better; the row's own lines, being painted, then hold the row's words
  // up, and on some canvases every few rows. Every window is clear between rows, since
  // a row's painting clears whatever its crossings flipped.
  uint64_t* WordsFor(const uint8_t* row, int width) {
    const uintptr_t away = reinterpret_cast<uintptr_t>(row) + static_cast<uintptr_t>(width) + 64;
    const uintptr_t from = reinterpret_cast<uintptr_t>(words_.data());
    return words_.data() + (((away - from) & 4095) >> 3);
  }

  // Flips the bits of each crossing (indices from the row's base) in `words`, from its
  // own to the end of its word.
  [[gnu::always_inline]] static void Flip(uint64_t* words, const int32_t* crossings, size_t count) {
    size_t i = 0;
    for (; i + 2 <= count; i += 2) {  // two at a time: half the loop's own instructions
      const uint32_t a = static_cast<uint32_t>(crossings[i]), b = static_cast<uint32_t>(crossings[i + 1]);
      words[a >> 6] ^= ~uint64_t{0} << (a & 63);
      words[b >> 6] ^= ~uint64_t{0} << (b & 63);
    }
    if (i < count) {
      const uint32_t a = static_cast<uint32_t>(crossings[i]);
      words[a >> 6] ^= ~uint64_t{0} << (a & 63);
    }
  }

 private:
  static constexpr size_t Window = 4096 / 8;  // the windows' starts, one a word
  std::vector<uint64_t> words_;
};

// Paints the lines `first` to `last` of the row from `base` (64-byte aligned): the byte
// at base + i takes pattern[i & 7] where the running parity is odd, and keeps its value
// elsewhere; the words before `first` must be clear, and the words first..last are left
// clear. `pattern` holds 8 + 32 bytes of the pattern row at the phase of `base`
// (PhasedRow's, from that phase on). Every byte of those lines is stored, so they must
// all lie inside the canvas.
void PaintParity(uint8_t* base, uint64_t* words, int first, int last, const uint8_t* pattern);
#ifdef KFR_RASTER_X86
// The same for every x86-64, with SSE2.
void PaintParitySse2(uint8_t* base, uint64_t* words, int first, int last, const uint8_t* pattern);

// One line of 64 bytes from its word of parity, broadcast.
[[gnu::always_inline]] inline __attribute__((target("avx2,bmi2"))) void PaintLineAvx2(__m256i inside, __m256i* at,
                                                                                     __m256i paint, __m256i lowHalf,
                                                                                     __m256i highHalf,
                                                                                     __m256i bitOfByte) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i keepLow = _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(inside, lowHalf), bitOfByte), zero);
  const __m256i keepHigh = _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(inside, highHalf), bitOfByte), zero);
  _mm256_store_si256(at, _mm256_blendv_epi8(paint, _mm256_load_si256(at), keepLow));
  _mm256_store_si256(at + 1, _mm256_blendv_epi8(paint, _mm256_load_si256(at + 1), keepHigh));
}

// PaintParity for processors with AVX2 (HasAvx2()), inline for the rows built for them.
// Per word: the word broadcast, the carry from the word before XORed in, and each half's
// 32 bits spread to 32 bytes (a shuffle gives byte j the bits' byte j / 8, a test of bit
// j & 7 makes it a mask) that choose between the pattern and the line's own bytes. The
// carry is the sign of the broadcast word, in every lane alike. Two words a step, to
// halve the loop's own work.
inline __attribute__((target("avx2,bmi2"))) void PaintParityAvx2(uint8_t* base, uint64_t* words, int first,
                                                                  int last, const uint8_t* pattern) {
  const __m256i paint = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pattern));
  const __m256i bitOfByte = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  const __m256i lowHalf = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                           2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i highHalf = _mm256_setr_epi8(4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5,  //
                                            6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7);
  const __m256i zero = _mm256_setzero_si256();
  __m256i carry = zero;
  uint64_t* word = words + first;
  uint64_t* const end = words + last + 1;
  __m256i* line = reinterpret_cast<__m256i*>(base + 64 * static_cast<ptrdiff_t>(first));
  for (; word + 2 <= end; word += 2, line += 4) {
    const __m256i a = _mm256_xor_si256(_mm256_set1_epi64x(static_cast<long long>(word[0])), carry);
    const __m256i b = _mm256_xor_si256(_mm256_set1_epi64x(static_cast<long long>(word[1])), _mm256_cmpgt_epi64(zero, a));
    carry = _mm256_cmpgt_epi64(zero, b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(word), _mm256_castsi256_si128(zero));
    PaintLineAvx2(a, line, paint, lowHalf, highHalf, bitOfByte);
    PaintLineAvx2(b, line + 2, paint, lowHalf, highHalf, bitOfByte);
  }
  if (word < end) {
    const __m256i a = _mm256_xor_si256(_mm256_set1_epi64x(static_cast<long long>(word[0])), carry);
    word[0] = 0;
    PaintLineAvx2(a, line, paint, lowHalf, highHalf, bitOfByte);
  }
}
#endif

// The same for a row whose lines reach past the canvas, pixel by pixel: only the bytes
// base + from .. base + to - 1 are looked at and written, and the words that hold them
// are left clear; the words before from's must be clear.
void PaintParityWithin(uint8_t* base, uint64_t* words, int from, int to, const uint8_t* pattern);

}  // namespace bgi::raster
