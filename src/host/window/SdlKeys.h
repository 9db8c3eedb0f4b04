// SDL's keyboard events in the PC's key codes, through the key table shared with the
// terminal display (KeyTable.h). Keys without a character arrive as key presses; keys
// with one arrive as typed text, so the keyboard's layout decides the character. A press
// with Ctrl or Alt is taken from the key itself, and the text that SDL may send after it
// is dropped.
//
// The window keeps a few presses for itself, which the PC never sees: Alt+Enter (full
// screen), Ctrl+Alt+S (a screenshot) and Ctrl+Alt+R (start or stop a GIF recording).
// The PC's keyboard BIOS gave Ctrl+Alt+letter no code of its own (a program reads it as
// Alt+letter, which plain Alt+letter still types), so no program of the time needed
// them, which is why resident utilities took their hot keys there.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/KeyTable.h"

namespace host::window {

struct KeyPress {
  enum class Action : uint8_t {
    None,              // nothing for the PC: wait for the text (or a modifier alone)
    Type,              // type `key`
    ToggleFullscreen,  // Alt+Enter, the window's own key
    Screenshot,        // Ctrl+Alt+S
    ToggleRecording,   // Ctrl+Alt+R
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

}  // namespace host::window
