// The embedded glyph tables behind Fonts.h. Their definitions are generated at build
// time by kfr_fontgen (tools/psf) from Debian's console fonts; nothing here is drawn by
// hand. Use Fonts.h rather than these tables.
#pragma once

#include <array>
#include <cstdint>

namespace fonts::data {

// 256 glyphs in CP437 order, one byte a row, bit 7 the leftmost pixel.
extern const std::array<std::array<uint8_t, 16>, 256> Glyphs8x16;
extern const std::array<std::array<uint8_t, 8>, 256> Glyphs8x8;

}  // namespace fonts::data
