// Parsing of the --keys grammar into timed PC keys.
#include "host/KeyScript.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

#include "host/Decimal.h"
#include "platform/dos/Cp437.h"
#include "platform/dos/Utf8.h"
#include "host/KeyTable.h"

namespace host {

namespace {

// A comma ends a token just as a blank does, so neither can stand for itself in a script; KeyToken
// writes them as "Comma" and "Space".
bool IsSeparator(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == ','; }

// The CP437 code of a printable character, or -1: ASCII 33-126 but "+" and ",", and
// the characters of the upper half of the code page.
int PrintableCode(std::string_view token) {
  const std::optional<char32_t> codepoint = dos::SingleCodePoint(token);
  if (!codepoint) return -1;
  const long cp = static_cast<long>(*codepoint);
  // "+" begins a wait and "," separates tokens, so neither counts as printable here; KeyToken
  // depends on this and names both.
  if (cp < 128) return (cp > 32 && cp < 127 && cp != '+' && cp != ',') ? static_cast<int>(cp) : -1;
  if (cp == 0xA0) return -1;  // a no-break space is a blank, not a printable character
  const std::optional<uint8_t> code = dos::UnicodeToCp437High(static_cast<char32_t>(cp));
  return code ? *code : -1;
}

// "Code+N" (0-255) or "Scan+N" (1-255), case-insensitive: the keys without a name.
std::optional<PcKey> NumberedKey(std::string_view token) {
  auto startsWith = [&](std::string_view prefix) {
    if (token.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      // Only the token's side is lowered, so `prefix` must be given in lower case.
      if (std::tolower(static_cast<unsigned char>(token[i])) != prefix[i]) return false;
    }
    return true;
  };
  PcKey key;
  std::string_view digits;
  if (startsWith("code+")) {
    key.kind = PcKey::Kind::Char;
    digits = token.substr(5);
  } else if (startsWith("scan+")) {
    key.kind = PcKey::Kind::Extended;
    digits = token.substr(5);
  } else {
    return std::nullopt;
  }
  // The length check comes before the value check: "Code+0065" is refused for its four digits,
  // "Code+256" for passing 255.
  const std::optional<uint64_t> value = digits.size() <= 3 ? ParseDecimal(digits, 255) : std::nullopt;
  if (!value || (key.kind == PcKey::Kind::Extended && *value == 0)) return std::nullopt;
  key.code = static_cast<uint8_t>(*value);
  return key;
}

// The token FormatKeyScript writes for a key.
std::string KeyToken(const PcKey& key) {
  using Kind = PcKey::Kind;
  if (key.kind == Kind::Break) return "Ctrl+Break";
  if (key.kind == Kind::Extended) {
    static const struct {
      uint8_t scan;
      const char* name;
    } named[] = {{72, "Up"},   {80, "Down"}, {75, "Left"}, {77, "Right"}, {71, "Home"},
                 {79, "End"},  {73, "PgUp"}, {81, "PgDn"}, {82, "Ins"},   {83, "Del"},
                 {133, "F11"}, {134, "F12"}};
    for (const auto& entry : named) {
      // The names are tried before the ranges below, and a scan code that matches nothing ends as
      // "Scan+N".
      if (entry.scan == key.code) return entry.name;
    }
    // 59 gives F1 and 68 gives F10. F11 and F12 lie outside this run, hence their entries in the
    // table.
    if (key.code >= 59 && key.code <= 68) return "F" + std::to_string(key.code - 58);
    if (key.code >= 104 && key.code <= 113) return "Alt+F" + std::to_string(key.code - 103);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      if (LetterScanCode(letter) == key.code) return std::string("Alt+") + letter;
    }
    return "Scan+" + std::to_string(key.code);
  }
  switch (key.code) {
    case 27: return "Esc";
    case 13: return "Enter";
    case 8: return "Backspace";
    case 9: return "Tab";
    case 32: return "Space";
    case 44: return "Comma";
    case 43: return "Plus";
    default: break;
  }
  if (key.code >= 1 && key.code <= 26) return std::string("Ctrl+") + static_cast<char>('A' + key.code - 1);
  if (key.code > 32 && key.code < 127) return std::string(1, static_cast<char>(key.code));
  if (key.code >= 128) {
    std::string utf8;
    dos::AppendCp437AsUtf8(utf8, key.code);
    // The character is written only if the parser would read the same code back from it. Code 255,
    // the no-break space, fails this and is written as "Code+255".
    if (PrintableCode(utf8) == key.code) return utf8;
  }
  return "Code+" + std::to_string(key.code);
}

}  // namespace

std::string KeyScriptResult::Problem() const {
  if (ok) return "";
  if (pastClock) {
    return "'" + badToken + "' takes the script's clock past " + std::to_string(dos::MaxClockMs) +
           " ms, the end of the PC's clock";
  }
  return "unknown key or token '" + badToken + "'";
}

// Reading stops at the first bad token; the keys before it stay in the result, and endMs is the
// clock reached so far. `startMs` must not exceed MaxClockMs, since the bound on the sum below
// rests on it.
KeyScriptResult ParseKeyScript(std::string_view script, uint64_t startMs) {
  KeyScriptResult result;
  uint64_t clock = startMs;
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

    // Without a digit after the "+", the token is no wait and goes on to the key lookups.
    if (token[0] == '+' && token.size() > 1 && token[1] >= '0' && token[1] <= '9') {
      const std::optional<uint64_t> delay = ParseDecimal(token.substr(1), std::numeric_limits<uint32_t>::max());
      // Each wait is below 2^32 and the clock at most MaxClockMs, so the sum cannot wrap.
      if (!delay || clock + *delay > dos::MaxClockMs) {
        result.ok = false;
        // Set only when the number itself was readable but the sum too large; a wait that does not
        // parse is reported as an unknown token.
        result.pastClock = delay.has_value();
        result.badToken = std::string(token);
        result.endMs = clock;
        return result;
      }
      clock += *delay;
      continue;
    }
    const int printable = PrintableCode(token);
    if (printable >= 0) {
      // Keys do not move the clock: "a b +50 c" from 0 gives times 0, 0 and 50.
      result.keys.push_back({clock, {PcKey::Kind::Char, static_cast<uint8_t>(printable)}});
      continue;
    }
    if (const std::optional<PcKey> numbered = NumberedKey(token)) {
      result.keys.push_back({clock, *numbered});
      continue;
    }
    if (const std::optional<PcKey> key = KeyByName(token)) {
      result.keys.push_back({clock, *key});
      continue;
    }
    result.ok = false;
    result.badToken = std::string(token);
    result.endMs = clock;
    return result;
  }
  // A trailing wait counts: "a +500" ends at 500 although its only key is at 0.
  result.endMs = clock;
  return result;
}

std::string FormatKeyScript(const std::vector<dos::ScriptedKey>& keys, size_t lineWidth) {
  std::string out;
  size_t lineStart = 0;
  uint64_t clock = 0;
  auto append = [&](const std::string& token) {
    if (!out.empty()) {
      // The 1 is the blank before the token. With a width of 100, a line of 95 characters still
      // takes a token of 4 but not one of 5.
      if (out.size() - lineStart + 1 + token.size() > lineWidth) {
        out += '\n';
        lineStart = out.size();
      } else {
        out += ' ';
      }
    }
    out += token;
  };
  for (const dos::ScriptedKey& key : keys) {
    // A wait longer than one token can say is split into several.
    while (key.timeMs > clock) {
      // The cap is the largest wait ParseKeyScript accepts in one token: 5000000000 ms becomes
      // "+4294967295 +705032705". A key no later than the clock gets no wait, so keys out of time
      // order would not keep their times.
      const uint64_t wait = std::min<uint64_t>(key.timeMs - clock, std::numeric_limits<uint32_t>::max());
      append("+" + std::to_string(wait));
      clock += wait;
    }
    append(KeyToken(key.key));
  }
  return out;
}

}  // namespace host
