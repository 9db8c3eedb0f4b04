// The browser's key presses in the PC's key codes, through the key table shared with the
// terminal and window displays (KeyTable.h). The page hands over each keydown as the DOM
// reports it: `key` (what the layout makes of the press: "a", "A", "ArrowUp", "F5",
// "Escape", ...), `code` (the physical key: "KeyA", "Digit1", ...) and the modifiers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/KeyTable.h"

namespace host::web {

struct DomKey {
  std::string key;
  std::string code;
  host::Modifiers modifiers;
};

// The PC key for a keydown; empty for presses the PC has no code for (a modifier alone,
// a dead key, a character outside ASCII).
std::optional<host::PcKey> PcKeyForDom(const DomKey& press);

}  // namespace host::web
