// Parsing of the --keys grammar into timed PC keys.
#include "host/KeyScript.h"

#include <limits>

#include "platform/dos/Cp437.h"
#include "platform/dos/Utf8.h"
#include "host/KeyTable.h"

namespace host {

namespace {

bool IsSeparator(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == ','; }

// The CP437 code of a printable character, or -1: ASCII 33-126 but "+" and ",", and
// the characters of the upper half of the code page.
int PrintableCode(std::string_view token) {
  const std::optional<char32_t> codepoint = dos::SingleCodePoint(token);
  if (!codepoint) return -1;
  const long cp = static_cast<long>(*codepoint);
  if (cp < 128) return (cp > 32 && cp < 127 && cp != '+' && cp != ',') ? static_cast<int>(cp) : -1;
  if (cp == 0xA0) return -1;  // a no-break space is a blank, not a printable character
  const std::optional<uint8_t> code = dos::UnicodeToCp437High(static_cast<char32_t>(cp));
  return code ? *code : -1;
}

bool ParseDelay(std::string_view digits, uint64_t& out) {
  if (digits.empty()) return false;
  uint64_t value = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(ch - '0');
    if (value > (std::numeric_limits<uint32_t>::max() - digit) / 10) return false;
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

}  // namespace

KeyScriptResult ParseKeyScript(std::string_view script) {
  KeyScriptResult result;
  uint64_t clock = 0;
  size_t pos = 0;
  while (pos < script.size()) {
    if (IsSeparator(script[pos])) {
      ++pos;
      continue;
    }
    size_t end = pos;
    while (end < script.size() && !IsSeparator(script[end])) ++end;
    const std::string_view token = script.substr(pos, end - pos);
    pos = end;

    if (token[0] == '+' && token.size() > 1 && token[1] >= '0' && token[1] <= '9') {
      uint64_t delay = 0;
      if (!ParseDelay(token.substr(1), delay)) {
        result.ok = false;
        result.badToken = std::string(token);
        return result;
      }
      clock += delay;
      continue;
    }
    const int printable = PrintableCode(token);
    if (printable >= 0) {
      result.keys.push_back({clock, {PcKey::Kind::Char, static_cast<uint8_t>(printable)}});
      continue;
    }
    if (const std::optional<PcKey> key = KeyByName(token)) {
      result.keys.push_back({clock, *key});
      continue;
    }
    result.ok = false;
    result.badToken = std::string(token);
    return result;
  }
  return result;
}

}  // namespace host
