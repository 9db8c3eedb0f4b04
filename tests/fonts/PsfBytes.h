// Builders of small PSF1 and PSF2 fonts in memory, for the reader and generator tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace psftest {

inline void PutLe16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A PSF1 font of `count` (256 or 512) glyphs of `height` rows; glyph g's row r is
// (g * 7 + r) & 0xFF, so every glyph differs. `table`, when not empty, is appended as the
// Unicode table (16-bit units) and the table flag is set.
inline std::vector<uint8_t> Psf1(int count, int height, const std::vector<uint16_t>& table = {}) {
  std::vector<uint8_t> out = {0x36, 0x04, 0, static_cast<uint8_t>(height)};
  out[2] = static_cast<uint8_t>((count == 512 ? 0x01 : 0) | (table.empty() ? 0 : 0x02));
  for (int g = 0; g < count; ++g) {
    for (int r = 0; r < height; ++r) out.push_back(static_cast<uint8_t>(g * 7 + r));
  }
  for (uint16_t unit : table) PutLe16(out, unit);
  return out;
}

// A PSF1 Unicode table that maps glyph g to code point `first + g` alone.
inline std::vector<uint16_t> Psf1Identity(int count, uint16_t first) {
  std::vector<uint16_t> table;
  for (int g = 0; g < count; ++g) {
    table.push_back(static_cast<uint16_t>(first + g));
    table.push_back(0xFFFF);
  }
  return table;
}

// A PSF2 font; glyph bytes follow the same pattern as Psf1's, byte i of glyph g being
// (g * 7 + i) & 0xFF. `table` is the raw UTF-8 table.
inline std::vector<uint8_t> Psf2(int count, int width, int height, const std::string& table = {},
                                 uint32_t headerSize = 32) {
  const int bytesPerGlyph = (width + 7) / 8 * height;
  std::vector<uint8_t> out = {0x72, 0xB5, 0x4A, 0x86};
  PutLe32(out, 0);
  PutLe32(out, headerSize);
  PutLe32(out, table.empty() ? 0 : 1);
  PutLe32(out, static_cast<uint32_t>(count));
  PutLe32(out, static_cast<uint32_t>(bytesPerGlyph));
  PutLe32(out, static_cast<uint32_t>(height));
  PutLe32(out, static_cast<uint32_t>(width));
  while (out.size() < headerSize) out.push_back(0xEE);
  for (int g = 0; g < count; ++g) {
    for (int i = 0; i < bytesPerGlyph; ++i) out.push_back(static_cast<uint8_t>(g * 7 + i));
  }
  out.insert(out.end(), table.begin(), table.end());
  return out;
}

}  // namespace psftest
