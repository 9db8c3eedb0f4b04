// Escaping the command's error lines.
#include "host/ErrorLine.h"

#include <cstdint>
#include <cstdio>

#include "platform/dos/Utf8.h"

namespace host {

namespace {

void AppendHex(std::string& out, unsigned value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, digits == 2 ? "\\x%02x" : "\\u%04x", value);
  out += buffer;
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    // Nothing else in the loop moves `pos`, so the loop's end rests on this call advancing it,
    // also when it finds no valid character.
    const std::optional<char32_t> codepoint = dos::NextCodePoint(text, pos);
    if (!codepoint) {
      AppendHex(out, static_cast<uint8_t>(text[start]), 2);
      continue;
    }
    const char32_t c = *codepoint;
    switch (c) {
      case U'\n': out += "\\n"; continue;
      case U'\r': out += "\\r"; continue;
      case U'\t': out += "\\t"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      AppendHex(out, static_cast<unsigned>(c), 2);
    } else if (c >= 0x80 && c < 0xA0) {
      // A C1 control takes two bytes in UTF-8, so it is shown by its code point.
      AppendHex(out, static_cast<unsigned>(c), 4);
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

void WriteErrorLine(std::ostream& err, std::string_view message) {
  err << "kaleidrome: " << EscapeControls(message) << "\n";
  err.flush();
}

}  // namespace host
