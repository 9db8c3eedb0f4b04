// Trace line formatting.
#include "platform/bgi/Trace.h"

namespace bgi {

TraceArgs& TraceArgs::Int(long value) {
  line_ += ' ';
  line_ += std::to_string(value);
  return *this;
}

TraceArgs& TraceArgs::Text(std::string_view text) {
  line_ += ' ';
  line_ += QuoteTraceText(text);
  return *this;
}

TraceArgs& TraceArgs::Results() {
  line_ += " ->";
  return *this;
}

std::string QuoteTraceText(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : text) {
    // The cast keeps bytes from 80h up out of the control range: as a signed char they would be
    // negative and pass the test below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      // The high nibble comes first, always as two digits, so a newline (0x0A) becomes \x0A.
      out += Hex[byte >> 4];
      out += Hex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace bgi
