// The embedded fonts: glyphs of known shape, and the build's choices of source glyph
// (the whole 8x16 font, the CP865 8x8 font mended at its three CP437 differences).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "PsfFont.h"
#include "platform/fonts/Fonts.h"

namespace {

std::vector<uint8_t> Rows8x8(uint8_t ch) {
  const auto glyph = fonts::Glyph8x8(ch);
  return {glyph.begin(), glyph.end()};
}

std::vector<uint8_t> Rows8x16(uint8_t ch) {
  const auto glyph = fonts::Glyph8x16(ch);
  return {glyph.begin(), glyph.end()};
}

bool AllRows(const std::vector<uint8_t>& rows, uint8_t value) {
  return std::all_of(rows.begin(), rows.end(), [value](uint8_t row) { return row == value; });
}

// Row mirrored in the seven columns 0-6 (bit 7 is column 0), the PC font's letter cell.
uint8_t Mirror7(uint8_t row) {
  uint8_t mirrored = 0;
  for (int column = 0; column < 7; ++column) {
    if (row & (0x80 >> column)) mirrored |= static_cast<uint8_t>(0x80 >> (6 - column));
  }
  return mirrored;
}

TEST(EmbeddedFonts, BlanksAndFullBlock) {
  for (uint8_t blank : {0x00, 0x20, 0xFF}) {  // FFh is the no-break space
    EXPECT_TRUE(AllRows(Rows8x8(blank), 0x00)) << int(blank);
    EXPECT_TRUE(AllRows(Rows8x16(blank), 0x00)) << int(blank);
  }
  EXPECT_TRUE(AllRows(Rows8x8(0xDB), 0xFF));
  EXPECT_TRUE(AllRows(Rows8x16(0xDB), 0xFF));
  // The half blocks DCh (lower) and DFh (upper) are whole rows that share none and
  // together fill the cell.
  for (const auto& [lower, upper] : {std::pair{Rows8x8(0xDC), Rows8x8(0xDF)},
                                     std::pair{Rows8x16(0xDC), Rows8x16(0xDF)}}) {
    const size_t rows = lower.size();
    EXPECT_EQ(lower[0], 0x00);
    EXPECT_EQ(lower[rows - 1], 0xFF);
    for (size_t r = 0; r < rows; ++r) {
      EXPECT_TRUE(lower[r] == 0x00 || lower[r] == 0xFF) << r;
      EXPECT_EQ(lower[r] ^ upper[r], 0xFF) << "row " << r << " of " << rows;
    }
  }
}

TEST(EmbeddedFonts, CapitalAIsAnUprightSymmetricLetter) {
  for (const auto& rows : {Rows8x8('A'), Rows8x16('A')}) {
    int inked = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
      EXPECT_EQ(rows[r] & 0x01, 0) << "column 7 is the gap between letters, row " << r;
      EXPECT_EQ(Mirror7(rows[r]), rows[r]) << "row " << r << " of " << rows.size();
      inked += rows[r] != 0;
    }
    EXPECT_GE(inked, static_cast<int>(rows.size()) / 2);
    // Narrower at the apex than anywhere below it.
    const auto first = std::find_if(rows.begin(), rows.end(), [](uint8_t row) { return row != 0; });
    ASSERT_NE(first, rows.end());
    const auto widest = std::max_element(rows.begin(), rows.end(), [](uint8_t a, uint8_t b) {
      return __builtin_popcount(a) < __builtin_popcount(b);
    });
    EXPECT_LT(__builtin_popcount(*first), __builtin_popcount(*widest));
  }
  EXPECT_NE(Rows8x8('A'), Rows8x8('B'));
}

TEST(EmbeddedFonts, TheCp865DifferencesShowTheirCp437Characters) {
  // Cent: a stroke through the top and bottom rows; yen: a central stem at the foot;
  // right guillemet: symmetric top to bottom about its middle row.
  const auto cent = Rows8x8(0x9B);
  EXPECT_NE(cent[0], 0);
  EXPECT_NE(cent[7], 0);
  const auto yen = Rows8x8(0x9D);
  EXPECT_EQ(yen[7], 0x18);
  EXPECT_EQ(yen[6], 0x18);
  const auto guillemet = Rows8x8(0xAF);
  EXPECT_NE(guillemet[3], 0);
  EXPECT_EQ(guillemet[2], guillemet[4]);
  EXPECT_EQ(guillemet[1], guillemet[5]);
  EXPECT_EQ(guillemet[0], 0);
}

TEST(EmbeddedFonts, GlyphsAreTheSourceFontsGlyphs) {
  const std::string dir = KALEIDROME_CONSOLE_FONTS_DIR;
  psf::PsfFont font16, font8, unicode8;
  std::string error;
  ASSERT_TRUE(psf::LoadPsfFile(dir + "/default8x16.psf.gz", font16, error)) << error;
  ASSERT_TRUE(psf::LoadPsfFile(dir + "/cp865-8x8.psf.gz", font8, error)) << error;
  ASSERT_TRUE(psf::LoadPsfFile(dir + "/Uni2-VGA8.psf.gz", unicode8, error)) << error;
  for (int code = 0; code < 256; ++code) {
    const auto ch = static_cast<uint8_t>(code);
    const auto source16 = font16.Glyph(code);
    EXPECT_EQ(Rows8x16(ch), std::vector<uint8_t>(source16.begin(), source16.end())) << code;
    const auto source8 = font8.Glyph(code);
    const bool differs = code == 0x9B || code == 0x9D || code == 0xAF;
    EXPECT_EQ(Rows8x8(ch) == std::vector<uint8_t>(source8.begin(), source8.end()), !differs) << code;
  }
  const std::pair<uint8_t, char32_t> replaced[] = {{0x9B, 0xA2}, {0x9D, 0xA5}, {0xAF, 0xBB}};
  for (const auto& [code, codePoint] : replaced) {
    const int glyph = unicode8.FindGlyph(codePoint);
    ASSERT_GE(glyph, 0);
    const auto source = unicode8.Glyph(glyph);
    EXPECT_EQ(Rows8x8(code), std::vector<uint8_t>(source.begin(), source.end())) << int(code);
  }
}

}  // namespace
