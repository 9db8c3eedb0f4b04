// Decoding and encoding UTF-8.
#include "platform/dos/Utf8.h"

#include <cstdint>

namespace dos {

// Converts between bytes and code points without keeping state; the caller's `pos` carries the
// progress. NextCodePoint reads the length from the lead byte, gathers six bits from each
// continuation byte, then checks the value's range. It needs `pos` below text.size(), since it
// reads that byte first. SingleCodePoint builds on it, and AppendUtf8 goes the other way.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& pos) {
  const auto lead = static_cast<uint8_t>(text[pos]);
  size_t length = 0;
  uint32_t value = 0;
  if (lead < 0x80) {
    length = 1;
    value = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  }
  // Length 0 means a lead of 0x80-0xBF or 0xF8 and up. The size test comes before the loop reads
  // further bytes.
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return std::nullopt;
  }
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      // Skipping just the lead lets the next call start at the byte that broke the sequence: E2 41
      // 42 still yields "A" and "B".
      ++pos;
      return std::nullopt;
    }
    // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
    value = (value << 6) | (next & 0x3F);
  }
  // The shortest form only (an overlong "/" must not slip past a check for "/"), and no
  // surrogate halves or values past U+10FFFF, which are no characters at all.
  static constexpr uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 AF decodes to 0x2F, below the two-byte minimum 0x80.
  if (value < Smallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    ++pos;
    return std::nullopt;
  }
  pos += length;
  return static_cast<char32_t>(value);
}

std::optional<char32_t> SingleCodePoint(std::string_view text) {
  if (text.empty()) return std::nullopt;
  size_t pos = 0;
  const std::optional<char32_t> codepoint = NextCodePoint(text, pos);
  if (!codepoint || pos != text.size()) return std::nullopt;
  return codepoint;
}

void AppendUtf8(std::string& out, char32_t codepoint) {
  const auto c = static_cast<uint32_t>(codepoint);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Shifts bind tighter than `|`: U+00E9 gives C3 A9.
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace dos
