// Terminal images as PNG (libpng): the form kitty (f=100) and iTerm2 inline images take
// with the fewest bytes. A picture of at most 256 colours (every whole-scale picture of
// the PC, and most averaged ones of a 16-colour mode) is written with a palette of the
// colours it uses, packed to 1, 2, 4 or 8 bits a pixel; others as RGB. Rows are left
// unfiltered: the PC's flat areas and repeating fill patterns, and their averages, are
// what deflate finds best as they are (an averaged kitty frame: 14.2 KB unfiltered,
// 17.5 KB with any of PNG's filters, which take longer too).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host::terminal {

class PngImage {
 public:
  // Appends the PNG of `width` x `height` RGB pixels, rows `stride` bytes apart, to
  // `out`. False (and `out` as it was) when libpng fails.
  bool Encode(const uint8_t* rgb, int width, int height, int stride, std::string& out);

 private:
  // The picture's colours, when it has at most 256: palette_ (R, G, B) and each pixel's
  // index into it in indices_.
  bool Palettize(const uint8_t* rgb, int width, int height, int stride);

  std::vector<uint8_t> palette_;
  std::vector<uint8_t> indices_;
  std::vector<uint8_t> packed_;  // one row of indices packed to the bit depth
  // The colour table, open addressing: a slot's colour (0xRRGGBB, Empty when none) and
  // its index.
  static constexpr uint32_t Empty = 0xFFFFFFFFu;
  std::vector<uint32_t> colours_;
  std::vector<uint8_t> slotIndex_;
};

}  // namespace host::terminal
