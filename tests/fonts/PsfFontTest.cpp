// The PSF reader on small fonts built in the test: both layouts, their Unicode tables,
// gzip and plain files, and the malformed inputs it must refuse.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>

#include "PsfBytes.h"
#include "PsfFont.h"
#include "ScratchDir.h"

namespace {

using psftest::Psf1;
using psftest::Psf1Identity;
using psftest::Psf2;

// Each test feeds the reader bytes from the psftest builders, whose glyph contents follow a
// formula, so the expected values can be worked out by hand and no font file is needed. Parsing
// comes first under ASSERT_TRUE, because the checks after it index into glyphs and table entries
// that exist only once a font was accepted.
TEST(PsfReader, Psf1GlyphsAndTableWithASkippedSequence) {
  // Glyph 0: 'A' and U+0391; glyph 1: U+00C5 then the sequence A + ring, which is skipped;
  // the rest map to nothing.
  std::vector<uint16_t> table = {0x41, 0x391, 0xFFFF, 0xC5, 0xFFFE, 0x41, 0x30A, 0xFFFF};
  // Every glyph needs its own 0xFFFF terminator, even one that maps to nothing. The literal above
  // ends glyphs 0 and 1, and this loop adds the other 254.
  for (int g = 2; g < 256; ++g) table.push_back(0xFFFF);
  psf::PsfFont font;
  std::string error;
  ASSERT_TRUE(psf::ParsePsf(Psf1(256, 14, table), font, error)) << error;
  EXPECT_EQ(font.version, 1);
  EXPECT_EQ(font.width, 8);
  EXPECT_EQ(font.height, 14);
  EXPECT_EQ(font.glyphCount, 256);
  ASSERT_EQ(font.bitmaps.size(), 256u * 14u);
  // Row r of glyph g is g * 7 + r, so glyph 3 runs from 21 in row 0 to 34 in row 13.
  EXPECT_EQ(font.Glyph(3)[0], 21);
  EXPECT_EQ(font.Glyph(3)[13], 34);
  EXPECT_EQ(font.unicode[0], (std::vector<char32_t>{0x41, 0x391}));
  EXPECT_EQ(font.unicode[1], (std::vector<char32_t>{0xC5}));
  EXPECT_TRUE(font.unicode[2].empty());
  EXPECT_EQ(font.FindGlyph(0x391), 0);
  EXPECT_EQ(font.FindGlyph(0xC5), 1);
  EXPECT_EQ(font.FindGlyph(0x30A), -1);  // only inside a sequence
}

TEST(PsfReader, Psf1With512GlyphsAndNoTable) {
  psf::PsfFont font;
  std::string error;
  ASSERT_TRUE(psf::ParsePsf(Psf1(512, 8), font, error)) << error;
  EXPECT_EQ(font.glyphCount, 512);
  EXPECT_FALSE(font.HasUnicodeTable());
  // The last byte of the bitmaps: 511 * 7 + 7 is 3584, which the cast cuts to 0, just as the
  // builder did.
  EXPECT_EQ(font.Glyph(511)[7], static_cast<uint8_t>(511 * 7 + 7));
  // Without a table no character is found; the glyph index is not taken for a code point.
  EXPECT_EQ(font.FindGlyph(0x41), -1);
}

TEST(PsfReader, Psf2WideGlyphsPaddedHeaderAndUtf8Table) {
  // Three glyphs of 10x3 pixels: two bytes a row. The header is padded to 40 bytes.
  const std::string table = "A\xFF"                      // glyph 0: 'A'
                            "\xE2\x94\x8C\xC3\xA9\xFF"   // glyph 1: U+250C and U+00E9
                            "\xF0\x9F\x98\x80\xFE" "e\xCC\x81\xFF";  // glyph 2: U+1F600, a sequence
  psf::PsfFont font;
  std::string error;
  ASSERT_TRUE(psf::ParsePsf(Psf2(3, 10, 3, table, 40), font, error)) << error;
  EXPECT_EQ(font.version, 2);
  EXPECT_EQ(font.width, 10);
  EXPECT_EQ(font.height, 3);
  EXPECT_EQ(font.bytesPerRow, 2);
  ASSERT_EQ(font.Glyph(2).size(), 6u);
  // Glyph data starts at the header size given in the file, so this byte is at 40 + 2 * 6 + 5 = 57
  // and holds 19. Counting from 32 instead would land on glyph 1's byte 3, which is 10.
  EXPECT_EQ(font.Glyph(2)[5], 14 + 5);
  EXPECT_EQ(font.unicode[0], (std::vector<char32_t>{U'A'}));
  EXPECT_EQ(font.unicode[1], (std::vector<char32_t>{0x250C, 0xE9}));
  EXPECT_EQ(font.unicode[2], (std::vector<char32_t>{0x1F600}));
  EXPECT_EQ(font.FindGlyph(0xE9), 1);
  // U+0301 occurs only after the 0xFE that starts glyph 2's sequence, so it maps to no glyph.
  EXPECT_EQ(font.FindGlyph(0x301), -1);
}

TEST(PsfReader, RefusesMalformedFonts) {
  std::vector<uint16_t> unterminated = Psf1Identity(256, 0x100);
  // Drops glyph 255's terminator and keeps its code point, hence the "glyph 255" expected in the
  // message.
  unterminated.pop_back();
  std::vector<uint8_t> shortGlyphs = Psf1(256, 16);
  shortGlyphs.resize(shortGlyphs.size() - 1);
  std::vector<uint8_t> badSize = Psf2(2, 8, 8);
  badSize[20] = 9;  // bytes per glyph 9 for 8x8
  std::vector<uint8_t> badVersion = Psf2(2, 8, 8);
  // Byte 4 is the low byte of the version field, which the builder writes as 0.
  badVersion[4] = 1;
  std::vector<uint8_t> cutGlyphs = Psf2(4, 8, 8);
  cutGlyphs.resize(cutGlyphs.size() - 3);
  const std::vector<uint8_t> psf2 = Psf2(1, 8, 8);
  std::vector<uint8_t> farHeader = psf2;
  // Only the second byte of the little-endian field changes; the low byte stays 0x20, so the size
  // reads as 0x1020, or 4128.
  farHeader[9] = 0x10;  // header size 4096 in a 40-byte file
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    const char* mentions;
  } cases[] = {
      {"empty", {}, "magic"},
      {"text file", {'h', 'e', 'l', 'l', 'o'}, "magic"},
      {"PSF1 header cut", {0x36, 0x04, 0x00}, "truncated"},
      {"PSF1 glyphs cut", shortGlyphs, "truncated"},
      {"PSF1 zero-row glyphs", {0x36, 0x04, 0x00, 0x00}, "rows"},
      {"PSF1 table unterminated", Psf1(256, 8, unterminated), "glyph 255"},
      {"PSF2 header cut", std::vector<uint8_t>(psf2.begin(), psf2.begin() + 20), "truncated"},
      {"PSF2 header size past the end", farHeader, "header size"},
      {"PSF2 glyph size mismatch", badSize, "does not match"},
      {"PSF2 version", badVersion, "version"},
      {"PSF2 glyphs cut", cutGlyphs, "truncated"},
      {"PSF2 bad UTF-8", Psf2(1, 8, 8, "\xC3(\xFF"), "UTF-8"},
      {"PSF2 truncated UTF-8", Psf2(1, 8, 8, "\xE2\x94"), "UTF-8"},
      {"PSF2 table unterminated", Psf2(2, 8, 8, "A\xFF" "B"), "glyph 1"},
  };
  for (const Case& c : cases) {
    psf::PsfFont font;
    // A stale count, so that the zero expected below shows the refusal itself cleared the font.
    font.glyphCount = 99;
    std::string error;
    EXPECT_FALSE(psf::ParsePsf(c.data, font, error)) << c.what;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(font.glyphCount, 0) << c.what << ": a refused font is left empty";
  }
}

// scratch_ must stay declared before dir, since members are initialised in declaration order and
// dir is taken from it.
class PsfFileTest : public ::testing::Test {
 protected:
  testsupport::ScratchDir scratch_{"psf-test"};
  const std::string dir = scratch_.Path();
};

TEST_F(PsfFileTest, ReadsGzipAndPlainFilesAlike) {
  const std::vector<uint8_t> bytes = Psf1(256, 8, Psf1Identity(256, 0x2500));
  const std::string gzPath = dir + "/font.psf.gz";
  gzFile gz = gzopen(gzPath.c_str(), "wb9");
  ASSERT_NE(gz, nullptr);
  ASSERT_EQ(gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
  // Closing writes out the rest of the compressed stream and its trailer, so it has to come before
  // the file is read back.
  ASSERT_EQ(gzclose(gz), Z_OK);
  const std::string plainPath = dir + "/font.psf";
  std::FILE* plain = std::fopen(plainPath.c_str(), "wb");
  ASSERT_NE(plain, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), plain);
  std::fclose(plain);

  for (const std::string& path : {gzPath, plainPath}) {
    psf::PsfFont font;
    std::string error;
    ASSERT_TRUE(psf::LoadPsfFile(path, font, error)) << path << ": " << error;
    EXPECT_EQ(font.glyphCount, 256) << path;
    EXPECT_EQ(font.FindGlyph(0x2541), 0x41) << path;
    // The bitmaps are the 256 * 8 = 2048 bytes after the 4-byte header, without the Unicode table
    // that follows them.
    EXPECT_EQ(font.bitmaps, std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 4 + 2048)) << path;
  }
}

TEST_F(PsfFileTest, FileErrorsNameThePath) {
  // A gzip stream cut short, a file that is no font, and no file at all.
  const std::vector<uint8_t> bytes = Psf1(256, 16);
  const std::string cutPath = dir + "/cut.psf.gz";
  gzFile gz = gzopen(cutPath.c_str(), "wb1");
  ASSERT_NE(gz, nullptr);
  gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
  gzclose(gz);
  // A gzip trailer takes 8 bytes, so cutting 12 also removes the last 4 bytes of compressed data.
  // The size is final only after gzclose.
  std::filesystem::resize_file(cutPath, std::filesystem::file_size(cutPath) - 12);
  const std::string textPath = dir + "/notes.txt";
  std::FILE* text = std::fopen(textPath.c_str(), "w");
  std::fputs("not a font\n", text);
  std::fclose(text);

  for (const std::string& path : {cutPath, textPath, dir + "/missing.psf.gz"}) {
    psf::PsfFont font;
    std::string error;
    EXPECT_FALSE(psf::LoadPsfFile(path, font, error)) << path;
    // rfind with position 0 can match only at the start, so the message must begin with the path.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
  }
}

}  // namespace
