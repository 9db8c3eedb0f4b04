// Parsing of the two PSF layouts. Both are a header, the glyph bitmaps one after the
// other, then an optional Unicode table that lists, glyph by glyph, the code points that
// glyph shows:
//   PSF1: 4-byte header (36 04, mode, bytes per glyph); 256 glyphs, 512 with mode bit 0;
//         table of little-endian 16-bit units, FFFE opens a sequence, FFFF ends a glyph.
//   PSF2: 32-byte header (72 B5 4A 86, version, header size, flags, count, bytes per
//         glyph, height, width); table in UTF-8, FE opens a sequence, FF ends a glyph.
#include "PsfFont.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace psf {

namespace {

// Turns a PSF font, plain or gzip-compressed, into a PsfFont. LoadPsfFile reads the whole file
// into memory and passes it to ParsePsf, which picks the PSF1 or PSF2 parser by the leading magic
// bytes. That parser checks the header and sizes before copying the bitmaps, then gives the rest
// of the data to its table parser if the header announces a Unicode table. ParsePsf leaves the
// font empty on failure, so callers never see a half-filled one. Glyph and FindGlyph then read the
// finished font.
constexpr uint8_t Psf1Magic[2] = {0x36, 0x04};
constexpr uint8_t Psf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint8_t Psf1Mode512 = 0x01;
constexpr uint8_t Psf1ModeHasTable = 0x02;
constexpr uint8_t Psf1ModeHasSequences = 0x04;
constexpr uint32_t Psf2HasUnicodeTable = 0x01;
constexpr size_t Psf2HeaderSize = 32;

// Does no bounds check: the caller makes sure that four bytes exist from `at`. The bytes 20 00 00
// 00 give 32.
uint32_t ReadLe32(std::span<const uint8_t> data, size_t at) {
  return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
         static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

// Needs font.unicode already sized to glyphCount, since entries are appended by glyph index. Each
// glyph must have its own FFFF, even one with no code points; bytes after the last glyph's end
// mark are ignored.
bool ParsePsf1Table(std::span<const uint8_t> table, PsfFont& font, std::string& error) {
  size_t at = 0;
  for (int glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequence = false;
    for (;;) {
      if (at + 2 > table.size()) {
        error = "Unicode table ends inside the entry of glyph " + std::to_string(glyph);
        return false;
      }
      const uint16_t unit = static_cast<uint16_t>(table[at] | table[at + 1] << 8);
      at += 2;
      if (unit == 0xFFFF) break;
      // Once a sequence opens, the remaining units of this glyph are skipped. 0041 FFFE 0065 0301
      // FFFF stores only U+0041.
      if (unit == 0xFFFE) {
        inSequence = true;
      } else if (!inSequence) {
        font.unicode[static_cast<size_t>(glyph)].push_back(unit);
      }
    }
  }
  return true;
}

// One UTF-8 code point from `table` at `at`; false on a malformed or truncated one.
bool NextUtf8(std::span<const uint8_t> table, size_t& at, char32_t& codePoint) {
  // The caller has checked that `at` is inside the table.
  const uint8_t lead = table[at];
  int extra = 0;
  if (lead < 0x80) {
    codePoint = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    codePoint = lead & 0x1F;
    extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    codePoint = lead & 0x0F;
    extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    codePoint = lead & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // Checks the whole length first, so the loop below cannot read past the table.
  if (at + 1 + static_cast<size_t>(extra) > table.size()) return false;
  for (int i = 1; i <= extra; ++i) {
    const uint8_t next = table[at + static_cast<size_t>(i)];
    if ((next & 0xC0) != 0x80) return false;
    // Each following byte adds six bits: E2 94 80 goes 0x02, 0x94, 0x2500.
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  at += 1 + static_cast<size_t>(extra);
  // Four-byte forms can encode up to 0x1FFFFF, beyond the last Unicode code point.
  return codePoint <= 0x10FFFF;
}

bool ParsePsf2Table(std::span<const uint8_t> table, PsfFont& font, std::string& error) {
  size_t at = 0;
  for (int glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequence = false;
    for (;;) {
      if (at >= table.size()) {
        error = "Unicode table ends inside the entry of glyph " + std::to_string(glyph);
        return false;
      }
      // FF and FE are never valid in UTF-8, so they can serve as marks, but they must be tested
      // before NextUtf8, which would reject them.
      if (table[at] == 0xFF) {
        ++at;
        break;
      }
      if (table[at] == 0xFE) {
        ++at;
        inSequence = true;
        continue;
      }
      char32_t codePoint = 0;
      if (!NextUtf8(table, at, codePoint)) {
        error = "malformed UTF-8 in the Unicode table entry of glyph " + std::to_string(glyph);
        return false;
      }
      if (!inSequence) font.unicode[static_cast<size_t>(glyph)].push_back(codePoint);
    }
  }
  return true;
}

bool ParsePsf1(std::span<const uint8_t> data, PsfFont& font, std::string& error) {
  if (data.size() < 4) {
    error = "PSF1 header is truncated";
    return false;
  }
  const uint8_t mode = data[2];
  const int bytesPerGlyph = data[3];
  // PSF1 glyphs are 8 pixels wide with one byte per row, so this byte is also the height.
  if (bytesPerGlyph == 0) {
    error = "PSF1 glyphs have no rows";
    return false;
  }
  font.version = 1;
  font.width = 8;
  font.bytesPerRow = 1;
  font.height = bytesPerGlyph;
  font.glyphCount = (mode & Psf1Mode512) ? 512 : 256;
  const size_t bitmapBytes = static_cast<size_t>(font.glyphCount) * static_cast<size_t>(bytesPerGlyph);
  // 256 glyphs of 16 rows need 4 + 4096 = 4100 bytes.
  if (data.size() < 4 + bitmapBytes) {
    error = "PSF1 glyph data is truncated";
    return false;
  }
  font.bitmaps.assign(data.begin() + 4, data.begin() + 4 + static_cast<std::ptrdiff_t>(bitmapBytes));
  // Either bit means that a table follows. Sizing `unicode` here makes HasUnicodeTable true even
  // if every entry turns out empty.
  if (mode & (Psf1ModeHasTable | Psf1ModeHasSequences)) {
    font.unicode.assign(static_cast<size_t>(font.glyphCount), {});
    return ParsePsf1Table(data.subspan(4 + bitmapBytes), font, error);
  }
  return true;
}

bool ParsePsf2(std::span<const uint8_t> data, PsfFont& font, std::string& error) {
  if (data.size() < Psf2HeaderSize) {
    error = "PSF2 header is truncated";
    return false;
  }
  const uint32_t version = ReadLe32(data, 4);
  const uint32_t headerSize = ReadLe32(data, 8);
  const uint32_t flags = ReadLe32(data, 12);
  const uint32_t count = ReadLe32(data, 16);
  const uint32_t bytesPerGlyph = ReadLe32(data, 20);
  const uint32_t height = ReadLe32(data, 24);
  const uint32_t width = ReadLe32(data, 28);
  if (version != 0) {
    error = "unknown PSF2 version " + std::to_string(version);
    return false;
  }
  // The bitmaps start at headerSize, so a longer header is skipped over. The upper bound also
  // keeps the subtraction from data.size() below from wrapping.
  if (headerSize < Psf2HeaderSize || headerSize > data.size()) {
    error = "PSF2 header size " + std::to_string(headerSize) + " is out of range";
    return false;
  }
  // These limits keep the products below small: at most 65536 glyphs of 8 * 128 bytes, which is 64
  // MiB.
  if (count == 0 || count > 65536 || width == 0 || width > 64 || height == 0 || height > 128) {
    error = "PSF2 header gives an implausible glyph count or size";
    return false;
  }
  // Rows are padded to whole bytes: a width of 12 takes 2 bytes, so a 12x24 glyph must be 48
  // bytes.
  const uint32_t bytesPerRow = (width + 7) / 8;
  if (bytesPerGlyph != bytesPerRow * height) {
    error = "PSF2 glyph size " + std::to_string(bytesPerGlyph) + " does not match " +
            std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  const size_t bitmapBytes = static_cast<size_t>(count) * bytesPerGlyph;
  if (data.size() - headerSize < bitmapBytes) {
    error = "PSF2 glyph data is truncated";
    return false;
  }
  font.version = 2;
  font.width = static_cast<int>(width);
  font.height = static_cast<int>(height);
  font.bytesPerRow = static_cast<int>(bytesPerRow);
  font.glyphCount = static_cast<int>(count);
  const auto first = data.begin() + headerSize;
  font.bitmaps.assign(first, first + static_cast<std::ptrdiff_t>(bitmapBytes));
  if (flags & Psf2HasUnicodeTable) {
    font.unicode.assign(count, {});
    return ParsePsf2Table(data.subspan(headerSize + bitmapBytes), font, error);
  }
  return true;
}

}  // namespace

// `index` must be from 0 to glyphCount - 1; it is not checked. The span points into `bitmaps` and
// is valid only while that vector is left unchanged.
std::span<const uint8_t> PsfFont::Glyph(int index) const {
  const size_t size = static_cast<size_t>(height) * static_cast<size_t>(bytesPerRow);
  return std::span<const uint8_t>(bitmaps).subspan(static_cast<size_t>(index) * size, size);
}

// A linear search through every entry, so the lowest glyph index wins when several show the same
// code point. Without a table the loop does not run and the result is -1.
int PsfFont::FindGlyph(char32_t codePoint) const {
  for (size_t glyph = 0; glyph < unicode.size(); ++glyph) {
    if (std::find(unicode[glyph].begin(), unicode[glyph].end(), codePoint) != unicode[glyph].end()) {
      return static_cast<int>(glyph);
    }
  }
  return -1;
}

bool ParsePsf(std::span<const uint8_t> data, PsfFont& font, std::string& error) {
  font = PsfFont{};
  bool ok = false;
  if (data.size() >= 2 && std::equal(std::begin(Psf1Magic), std::end(Psf1Magic), data.begin())) {
    ok = ParsePsf1(data, font, error);
  } else if (data.size() >= 4 && std::equal(std::begin(Psf2Magic), std::end(Psf2Magic), data.begin())) {
    ok = ParsePsf2(data, font, error);
  } else {
    error = "not a PSF font (no PSF1 or PSF2 magic number)";
  }
  // A table error comes after the sizes and bitmaps are already set, so they are cleared here.
  if (!ok) font = PsfFont{};
  return ok;
}

// `font` is left as it was when reading fails, but emptied when parsing fails. Errors are prefixed
// with the path.
bool LoadPsfFile(const std::string& path, PsfFont& font, std::string& error) {
  // gzread passes files that are not compressed through unchanged.
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) {
    // gzopen can fail without setting errno, and the text for 0 would read like success.
    error = path + ": " + std::strerror(errno ? errno : ENOENT);
    return false;
  }
  std::vector<uint8_t> data;
  uint8_t buffer[16384];
  int got = 0;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + got);
  if (got < 0) {
    int code = 0;
    // The message belongs to `file`, so it is copied before gzclose.
    error = path + ": " + gzerror(file, &code);
    gzclose(file);
    return false;
  }
  // For a gzip stream that is cut short, gzread can hand out the data it has without an error;
  // gzclose then reports that the last read ended mid-stream.
  if (gzclose(file) == Z_BUF_ERROR) {
    error = path + ": the compressed data is truncated";
    return false;
  }
  if (!ParsePsf(data, font, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace psf
