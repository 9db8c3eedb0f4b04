// DOM key names to PC keys. Keys without a character go through KeyForSpecial, keys with
// one through KeyForChar. With Ctrl or Alt held the layout may turn a letter into some
// other character (Option on a Mac keyboard makes "å" of A), so the physical key decides
// then, as the PC's keyboard would.
#include "host/web/DomKeys.h"

#include <array>
#include <cstdint>

#include "platform/dos/Utf8.h"

namespace host::web {

namespace {

using host::SpecialKey;

struct NamedSpecial {
  std::string_view name;
  SpecialKey key;
};

constexpr std::array<NamedSpecial, 30> SpecialNames = {{
    {"ArrowUp", SpecialKey::Up},       {"ArrowDown", SpecialKey::Down},
    {"ArrowLeft", SpecialKey::Left},   {"ArrowRight", SpecialKey::Right},
    {"Up", SpecialKey::Up},            {"Down", SpecialKey::Down},  // older browsers' names
    {"Left", SpecialKey::Left},        {"Right", SpecialKey::Right},
    {"Home", SpecialKey::Home},        {"End", SpecialKey::End},
    {"PageUp", SpecialKey::PageUp},    {"PageDown", SpecialKey::PageDown},
    {"Insert", SpecialKey::Insert},    {"Delete", SpecialKey::Delete},
    {"Escape", SpecialKey::Escape},    {"Esc", SpecialKey::Escape},
    {"Enter", SpecialKey::Enter},      {"Backspace", SpecialKey::Backspace},
    {"Tab", SpecialKey::Tab},          {"F1", SpecialKey::F1},
    {"F2", SpecialKey::F2},            {"F3", SpecialKey::F3},
    {"F4", SpecialKey::F4},            {"F5", SpecialKey::F5},
    {"F6", SpecialKey::F6},            {"F7", SpecialKey::F7},
    {"F8", SpecialKey::F8},            {"F9", SpecialKey::F9},
    {"F10", SpecialKey::F10},          {"F11", SpecialKey::F11},
}};

std::optional<SpecialKey> SpecialByName(std::string_view name) {
  if (name == "F12") return SpecialKey::F12;
  for (const NamedSpecial& entry : SpecialNames) {
    if (entry.name == name) return entry.key;
  }
  return std::nullopt;
}

// The character of a physical letter or digit key ("KeyQ" -> 'q', "Digit7" -> '7').
std::optional<uint32_t> CharOfCode(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<uint32_t>(code[3] - 'A' + 'a');
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
    return static_cast<uint32_t>(code[5]);
  }
  return std::nullopt;
}

bool IsAsciiLetterOrDigit(uint32_t ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

}  // namespace

std::optional<host::PcKey> PcKeyForDom(const DomKey& press) {
  const host::Modifiers& modifiers = press.modifiers;
  // Ctrl+Break: browsers name the key "Cancel" when Ctrl is held, "Pause" otherwise.
  if (press.key == "Cancel" || (press.key == "Pause" && modifiers.ctrl)) {
    return host::PcKey{host::PcKey::Kind::Break, 3};
  }
  if (const std::optional<SpecialKey> special = SpecialByName(press.key)) {
    return host::KeyForSpecial(*special, modifiers);
  }
  if (press.key == "Spacebar") return host::KeyForChar(' ', modifiers);
  std::optional<uint32_t> ch;
  if (const std::optional<char32_t> single = dos::SingleCodePoint(press.key)) ch = static_cast<uint32_t>(*single);
  if ((modifiers.ctrl || modifiers.alt) && (!ch || !IsAsciiLetterOrDigit(*ch))) {
    if (const std::optional<uint32_t> physical = CharOfCode(press.code)) ch = physical;
  }
  if (!ch) return std::nullopt;  // "Shift", "Dead", "Unidentified", "CapsLock", ...
  return host::KeyForChar(*ch, modifiers);
}

}  // namespace host::web
