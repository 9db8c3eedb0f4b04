// The PC's two bitmap fonts, in CP437 order, taken from Debian's console fonts at build
// time: the graphics library's built-in 8x8 font and the text screen's 8x16 font.
// A glyph is one byte a row, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>
#include <span>

namespace fonts {

// 8 bytes: the glyph of CP437 code `ch` in the 8x8 font.
std::span<const uint8_t, 8> Glyph8x8(uint8_t ch);
// 16 bytes: the glyph of CP437 code `ch` in the 8x16 font.
std::span<const uint8_t, 16> Glyph8x16(uint8_t ch);

}  // namespace fonts
