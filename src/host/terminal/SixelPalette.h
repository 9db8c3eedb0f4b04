// The colours of a sixel image whose picture is averaged (scaled by a factor that is
// not whole): the PC's own colours first, so that every pixel of one PC colour is sent
// as exactly that colour, then as many blends as the terminal's colour registers leave
// room for, as a cube of evenly spaced levels. A pixel that is no colour of the palette
// is sent as the nearest one; where there is no room for blends (a VT340's 16 registers
// and a 16-colour mode), the difference is carried on to the next pixels (Floyd and
// Steinberg's error diffusion), so that an averaged line or pattern keeps its light over
// its area rather than snapping to the nearest PC colour.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/dos/Video.h"

namespace host::terminal {

class SixelPalette {
 public:
  // The most colours a sixel image carries: libsixel's limit, and what terminals that do
  // not say how many registers they have hold.
  static constexpr int MaxColors = 256;

  // `registers`: the terminal's colour registers; 0 when not known (MaxColors).
  explicit SixelPalette(int registers = 0);

  // The palette for the PC colours `pc` (the frame's palette); nothing is done when
  // they are the ones already in use.
  void Use(const std::vector<dos::Rgb>& pc);
  // Maps `width` x `height` RGB pixels (rows `stride` bytes apart) to palette indices,
  // `width` a row.
  void Map(const uint8_t* rgb, int width, int height, int stride, uint8_t* indices);

  int Count() const { return static_cast<int>(colors_.size() / 3); }
  // R, G, B for each of Count() colours, in the layout libsixel takes.
  const std::vector<uint8_t>& Colors() const { return colors_; }
  // The palette holds blends besides the PC's colours.
  bool HasBlends() const { return cubeLevels_ > 0; }

 private:
  int Exact(uint32_t rgb) const;
  uint8_t Nearest(int r, int g, int b);

  int registers_;
  std::vector<dos::Rgb> pc_;
  bool haveFrom_ = false;
  int cubeLevels_ = 0;
  std::vector<uint8_t> colors_;
  // Exact colours: open addressing on the packed RGB (with a bit that says the slot is
  // taken), and each slot's palette index.
  std::vector<uint32_t> exactKeys_;
  std::vector<uint8_t> exactIndex_;
  // The nearest colour to each 5-bit-per-channel box, made when first asked.
  std::vector<uint8_t> nearest_;
  std::vector<int16_t> errors_;  // two rows of R, G, B carried errors
};

}  // namespace host::terminal
