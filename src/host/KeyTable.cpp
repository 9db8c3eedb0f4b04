// The PC key codes of named and special keys.
#include "host/KeyTable.h"

#include <array>
#include <cctype>
#include <string>

#include "platform/dos/Cp437.h"

namespace host {

namespace {

PcKey Char(uint8_t code) { return {PcKey::Kind::Char, code}; }
PcKey Extended(uint8_t scan) { return {PcKey::Kind::Extended, scan}; }

// Scan codes of the letter keys A to Z.
constexpr std::array<uint8_t, 26> LetterScans = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

std::string Lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values other than EOF, hence the step through unsigned char.
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

}  // namespace

// No entry of LetterScans is 0, so callers can use the result directly as a condition. The codes
// follow the keyboard's layout and not the alphabet (A is 30, B is 48), which is why they need a
// table.
uint8_t LetterScanCode(char letter) {
  const int upper = std::toupper(static_cast<unsigned char>(letter));
  if (upper < 'A' || upper > 'Z') return 0;
  return LetterScans[static_cast<size_t>(upper - 'A')];
}

// With several modifiers held, Alt wins over Ctrl and Ctrl over Shift. The keys from Up to Delete
// give the same code whatever is held.
PcKey KeyForSpecial(SpecialKey key, Modifiers m) {
  switch (key) {
    case SpecialKey::Up: return Extended(72);
    case SpecialKey::Down: return Extended(80);
    case SpecialKey::Left: return Extended(75);
    case SpecialKey::Right: return Extended(77);
    case SpecialKey::Home: return Extended(71);
    case SpecialKey::End: return Extended(79);
    case SpecialKey::PageUp: return Extended(73);
    case SpecialKey::PageDown: return Extended(81);
    case SpecialKey::Insert: return Extended(82);
    case SpecialKey::Delete: return Extended(83);
    case SpecialKey::F11: return Extended(m.alt ? 139 : m.ctrl ? 137 : m.shift ? 135 : 133);
    case SpecialKey::F12: return Extended(m.alt ? 140 : m.ctrl ? 138 : m.shift ? 136 : 134);
    case SpecialKey::Escape: return Char(27);
    case SpecialKey::Enter: return Char(m.ctrl ? 10 : 13);
    case SpecialKey::Backspace: return Char(m.ctrl ? 127 : 8);
    case SpecialKey::Tab: return m.shift ? Extended(15) : Char(9);
    default: break;
  }
  // F1 to F10: 59-68, Shift 84-93, Ctrl 94-103, Alt 104-113.
  const int index = static_cast<int>(key) - static_cast<int>(SpecialKey::F1);
  // Only F1 to F10 get this far, and the index relies on their being consecutive in SpecialKey.
  // Ctrl+F3 has index 2 and gives 94 + 2 = 96.
  const int base = m.alt ? 104 : m.ctrl ? 94 : m.shift ? 84 : 59;
  return Extended(static_cast<uint8_t>(base + index));
}

std::optional<PcKey> KeyForChar(uint32_t codepoint, Modifiers m) {
  // Alt is tested first, so Ctrl held with it changes nothing, and a character without an Alt code
  // gives no key instead of typing itself.
  if (m.alt) {
    if (codepoint < 128) {
      const char ch = static_cast<char>(codepoint);
      if (const uint8_t scan = LetterScanCode(ch)) return Extended(scan);
      // The digit keys run from 1 to 9 and then 0, so 1 is 120, 9 is 128 and 0 follows as 129.
      if (ch >= '1' && ch <= '9') return Extended(static_cast<uint8_t>(120 + (ch - '1')));
      if (ch == '0') return Extended(129);
    }
    return std::nullopt;
  }
  // The bound of 128 keeps isalpha within the range it accepts. Both cases give one code: c and C
  // are 3.
  if (m.ctrl && codepoint < 128 && std::isalpha(static_cast<int>(codepoint))) {
    return Char(static_cast<uint8_t>(std::toupper(static_cast<int>(codepoint)) - 'A' + 1));
  }
  if (codepoint < 128) return Char(static_cast<uint8_t>(codepoint));
  if (m.ctrl) return std::nullopt;
  if (const std::optional<uint8_t> code = dos::UnicodeToCp437High(codepoint)) return Char(*code);
  return std::nullopt;
}

std::optional<PcKey> KeyByName(std::string_view name) {
  const std::string key = Lower(name);
  static const struct {
    const char* name;
    PcKey key;
  } named[] = {
      {"esc", Char(27)},        {"enter", Char(13)},    {"backspace", Char(8)},
      {"tab", Char(9)},         {"space", Char(32)},    {"comma", Char(44)},
      {"plus", Char(43)},       {"ctrl+break", {PcKey::Kind::Break, 3}},
      {"up", Extended(72)},     {"down", Extended(80)}, {"left", Extended(75)},
      {"right", Extended(77)},  {"home", Extended(71)}, {"end", Extended(79)},
      {"pgup", Extended(73)},   {"pgdn", Extended(81)}, {"ins", Extended(82)},
      {"del", Extended(83)},    {"f11", Extended(133)}, {"f12", Extended(134)},
  };
  for (const auto& entry : named) {
    if (key == entry.name) return entry.key;
  }
  // 0 means "no such key", so callers can test the number directly. A leading zero passes, so F03
  // is F3; 11 and 12 do not, as the table above holds F11 and F12.
  auto functionNumber = [](std::string_view digits) -> int {
    if (digits.empty() || digits.size() > 2) return 0;
    int n = 0;
    for (char ch : digits) {
      if (ch < '0' || ch > '9') return 0;
      n = n * 10 + (ch - '0');
    }
    return (n >= 1 && n <= 10) ? n : 0;
  };
  const std::string_view view(key);
  if (view.size() >= 2 && view[0] == 'f') {
    if (const int n = functionNumber(view.substr(1))) return Extended(static_cast<uint8_t>(58 + n));
  }
  // The size test lets plain "alt+f" go on to the next check, where it is Alt with the letter F,
  // scan code 33. Alt+F3 is 103 + 3 = 106.
  if (view.starts_with("alt+f") && view.size() > 5) {
    if (const int n = functionNumber(view.substr(5))) return Extended(static_cast<uint8_t>(103 + n));
  }
  if (view.size() == 5 && view.starts_with("alt+")) {
    if (const uint8_t scan = LetterScanCode(view[4])) return Extended(scan);
  }
  if (view.size() == 6 && view.starts_with("ctrl+") && view[5] >= 'a' && view[5] <= 'z') {
    // Ctrl+C gives character 3. Ctrl+Break carries a 3 as well and differs from it only in its
    // kind.
    return Char(static_cast<uint8_t>(view[5] - 'a' + 1));
  }
  return std::nullopt;
}

}  // namespace host
