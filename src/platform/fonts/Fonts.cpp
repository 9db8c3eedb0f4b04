// Glyph lookup in the generated font tables.
#include "platform/fonts/Fonts.h"

#include "platform/fonts/FontData.h"

namespace fonts {

std::span<const uint8_t, 8> Glyph8x8(uint8_t ch) { return std::span<const uint8_t, 8>(data::Glyphs8x8[ch]); }

std::span<const uint8_t, 16> Glyph8x16(uint8_t ch) {
  return std::span<const uint8_t, 16>(data::Glyphs8x16[ch]);
}

}  // namespace fonts
