// SDL's keyboard events in the PC's key codes, through the key table shared with the
// terminal display (KeyTable.h). Keys without a character arrive as key presses; keys
// with one arrive as typed text, so the keyboard's layout decides the character. A press
// with Ctrl or Alt is taken from the key itself, and the text that SDL may send after it
// is dropped.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/KeyTable.h"

namespace window {

struct KeyPress {
  enum class Action : uint8_t {
    None,              // nothing for the PC: wait for the text (or a modifier alone)
    Type,              // type `key`
    ToggleFullscreen,  // Alt+Enter, the window's own key
  };
  Action action = Action::None;
  host::PcKey key{};
  // The text that SDL sends for this press, if any, is not to be typed.
  bool swallowText = false;
  bool operator==(const KeyPress&) const = default;
};

KeyPress TranslateKeyDown(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers);

// The keys of typed text (UTF-8), one per character that the PC has a code for: ASCII
// through the key table, the characters of CP437's upper half as their codes.
std::vector<host::PcKey> TranslateText(std::string_view utf8);

}  // namespace window
