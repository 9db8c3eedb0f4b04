// A reader of Linux console fonts (PSF1 and PSF2, plain or gzip-compressed): the glyph
// bitmaps and, when the font carries one, its Unicode table. The font generator uses it
// at build time to embed the PC's fonts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace psf {

struct PsfFont {
  int version = 0;        // 1 or 2
  int width = 0;          // pixels
  int height = 0;         // pixels (rows)
  int bytesPerRow = 0;    // (width + 7) / 8
  int glyphCount = 0;
  std::vector<uint8_t> bitmaps;  // glyphCount * height * bytesPerRow, row-major, MSB left
  // Per glyph: the single code points the table maps to it. Multi-code-point sequences
  // (a letter followed by combining marks) are skipped: nothing here needs them.
  // Empty when the font has no Unicode table.
  std::vector<std::vector<char32_t>> unicode;

  bool HasUnicodeTable() const { return !unicode.empty(); }
  // The rows of glyph `index`.
  std::span<const uint8_t> Glyph(int index) const;
  // The first glyph that the Unicode table maps `codePoint` to, or -1.
  int FindGlyph(char32_t codePoint) const;
};

// Parses a font held in memory (already decompressed). False, with a one-line reason,
// when the data is not a well-formed PSF1 or PSF2 font.
bool ParsePsf(std::span<const uint8_t> data, PsfFont& font, std::string& error);

// Reads a font file; gzip-compressed files are decompressed on the way.
bool LoadPsfFile(const std::string& path, PsfFont& font, std::string& error);

}  // namespace psf
