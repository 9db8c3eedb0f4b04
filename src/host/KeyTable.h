// The PC's key codes for the keys a person or a key script can type, one table for the
// key script, the terminal display and the window display. A key with a character is
// that character's code; a key without one is 0 followed by its scan code.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/dos/Key.h"

namespace host {

// The PC's own key type, as the host's key sources name it.
using PcKey = dos::PcKey;

// Keys without a character of their own, as displays report them.
enum class SpecialKey : uint8_t {
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Escape, Enter, Backspace, Tab,
};

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// Escape 27, Enter 13, Backspace 8, Tab 9; arrows, Home, End, PgUp, PgDn, Ins, Del and
// F1-F12 as 0 and their scan codes; Shift, Ctrl and Alt with F1-F10 as the PC gives them.
PcKey KeyForSpecial(SpecialKey key, Modifiers modifiers = {});
// A key with a character: Ctrl with a letter gives 1-26, Alt with a letter or digit gives
// 0 and the key's scan code, otherwise the character itself, as its CP437 code above
// ASCII (é is 130). Empty when the PC has no code for it (a character CP437 lacks, or
// one above ASCII with Ctrl or Alt).
std::optional<PcKey> KeyForChar(uint32_t codepoint, Modifiers modifiers = {});
// Scan code of a letter key 'A'-'Z' (either case), 0 for anything else.
uint8_t LetterScanCode(char letter);

// A key script's named key, case-insensitive: "Esc", "Enter", "Ctrl+A", "F11",
// "Alt+F3", "Alt+X", "Ctrl+Break", ... Empty when the name is unknown.
std::optional<PcKey> KeyByName(std::string_view name);

}  // namespace host
