// A key as the PC's keyboard buffer takes it, the one key type of the whole program: the
// key script, the terminal, window and web displays all produce it, and
// Keyboard::Type() puts it into the buffer.
#pragma once

#include <cstdint>

namespace dos {

struct PcKey {
  // Char: a key with a character, `code` is its CP437 code.
  // Extended: a key without one (arrows, function keys), read as 0 and then `code`, its
  //   scan code.
  // Break: Ctrl-Break, read as 3 and seen by the break check.
  enum class Kind : uint8_t { Char, Extended, Break };
  Kind kind = Kind::Char;
  uint8_t code = 0;
  bool operator==(const PcKey&) const = default;
};

// One key of a key script, typed once the PC's clock reaches timeMs.
struct ScriptedKey {
  uint64_t timeMs = 0;
  PcKey key;
  bool operator==(const ScriptedKey&) const = default;
};

}  // namespace dos
