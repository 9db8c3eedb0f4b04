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

namespace bgi::raster {

class ParityRow {
 public:
  // Room for rows of up to `width` pixels starting anywhere in a line; every bit clear.
  void Reserve(int width) {
    const size_t words = static_cast<size_t>(width) / 64 + 3;
    if (words_.size() < words) words_.resize(words, 0);
  }
  uint64_t* Words() { return words_.data(); }

  // Flips the bits of each crossing (indices from the row's base), from its own to the
  // end of its word.
  [[gnu::always_inline]] void Flip(const int32_t* crossings, size_t count) {
    uint64_t* const words = words_.data();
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
  std::vector<uint64_t> words_;
};

// Paints the lines `first` to `last` of the row from `base` (64-byte aligned): the byte
// at base + i takes pattern[i & 7] where the running parity is odd, and keeps its value
// elsewhere; the words before `first` must be clear, and the words first..last are left
// clear. `pattern` holds 8 + 32 bytes of the pattern row at the
// phase of `base` (PhasedRow's, from that phase on). Every byte of those lines is
// stored, so they must all lie inside the canvas.
void PaintParity(uint8_t* base, uint64_t* words, int first, int last, const uint8_t* pattern);
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same for processors with AVX2 (HasAvx2()).
void PaintParityAvx2(uint8_t* base, uint64_t* words, int first, int last, const uint8_t* pattern);
#endif

// The same for a row whose lines reach past the canvas, pixel by pixel: only the bytes
// base + from .. base + to - 1 are looked at and written, and the words that hold them
// are left clear; the words before from's must be clear.
void PaintParityWithin(uint8_t* base, uint64_t* words, int from, int to, const uint8_t* pattern);

}  // namespace bgi::raster
