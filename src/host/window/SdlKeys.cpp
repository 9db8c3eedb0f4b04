// SDL key presses and text to PC keys.
#include "host/window/SdlKeys.h"

#include "platform/dos/Utf8.h"

namespace host::window {

namespace {

using host::SpecialKey;

// Splits keyboard input into two paths so that a character is not typed twice. TranslateKeyDown
// tries its cases in order and the first match wins: the window's own shortcuts, Ctrl+Pause,
// special keys, then printable keys with Ctrl or left Alt. A press it handles sets swallowText;
// one that falls through returns an empty KeyPress, leaving its character to TranslateText. No
// state is kept between calls, so the caller has to act on swallowText.
std::optional<SpecialKey> SpecialFor(SDL_Keycode key, bool numLock) {
  switch (key) {
    case SDLK_UP: return SpecialKey::Up;
    case SDLK_DOWN: return SpecialKey::Down;
    case SDLK_LEFT: return SpecialKey::Left;
    case SDLK_RIGHT: return SpecialKey::Right;
    case SDLK_HOME: return SpecialKey::Home;
    case SDLK_END: return SpecialKey::End;
    case SDLK_PAGEUP: return SpecialKey::PageUp;
    case SDLK_PAGEDOWN: return SpecialKey::PageDown;
    case SDLK_INSERT: return SpecialKey::Insert;
    case SDLK_DELETE: return SpecialKey::Delete;
    case SDLK_ESCAPE: return SpecialKey::Escape;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return SpecialKey::Enter;
    case SDLK_BACKSPACE: return SpecialKey::Backspace;
    case SDLK_TAB: return SpecialKey::Tab;
    default: break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    // Relies on F1 to F12 being consecutive in both enumerations: SDLK_F5 is SDLK_F1 + 4 and so
    // becomes SpecialKey::F1 + 4.
    return static_cast<SpecialKey>(static_cast<int>(SpecialKey::F1) + (key - SDLK_F1));
  }
  if (numLock) return std::nullopt;  // the keypad types its digits as text
  switch (key) {
    case SDLK_KP_8: return SpecialKey::Up;
    case SDLK_KP_2: return SpecialKey::Down;
    case SDLK_KP_4: return SpecialKey::Left;
    case SDLK_KP_6: return SpecialKey::Right;
    case SDLK_KP_7: return SpecialKey::Home;
    case SDLK_KP_1: return SpecialKey::End;
    case SDLK_KP_9: return SpecialKey::PageUp;
    case SDLK_KP_3: return SpecialKey::PageDown;
    case SDLK_KP_0: return SpecialKey::Insert;
    case SDLK_KP_PERIOD: return SpecialKey::Delete;
    default: return std::nullopt;
  }
}

KeyPress Type(host::PcKey key) { return {KeyPress::Action::Type, key, true}; }

}  // namespace

KeyPress TranslateKeyDown(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool anyAlt = (modifiers & KMOD_ALT) != 0;
  // Right Alt is AltGr on many layouts: characters typed with it come as text. Only the
  // left Alt makes Alt+letter; with keys that have no character either Alt will do.
  const bool leftAlt = (modifiers & KMOD_LALT) != 0 && (modifiers & KMOD_MODE) == 0;

  // Tested before SpecialFor, which would otherwise turn Enter into a key for the PC.
  if (anyAlt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) {
    return {KeyPress::Action::ToggleFullscreen, {}, true};
  }
  if (ctrl && anyAlt && (key == SDLK_s || key == SDLK_r)) {
    return {key == SDLK_s ? KeyPress::Action::Screenshot : KeyPress::Action::ToggleRecording, {}, true};
  }
  if (ctrl && (scancode == SDL_SCANCODE_PAUSE || key == SDLK_PAUSE)) {
    return Type({host::PcKey::Kind::Break, 3});
  }
  if (const std::optional<SpecialKey> special = SpecialFor(key, (modifiers & KMOD_NUM) != 0)) {
    return Type(host::KeyForSpecial(*special, {shift, ctrl, anyAlt}));
  }
  const bool printable = key >= 0x20 && key < 0x7F;
  // Left Alt wins over Ctrl: Ctrl+left Alt+A is looked up with alt set and ctrl cleared, just like
  // Alt+A. Ctrl with only the right Alt fails this test, so an AltGr character still arrives as
  // text.
  if (printable && (leftAlt || (ctrl && !anyAlt))) {
    const std::optional<host::PcKey> pcKey =
        host::KeyForChar(static_cast<uint32_t>(key), {shift, ctrl && !leftAlt, leftAlt});
    if (!pcKey) return {KeyPress::Action::None, {}, true};  // the PC has no code for it
    return Type(*pcKey);
  }
  return {};
}

std::vector<host::PcKey> TranslateText(std::string_view utf8) {
  std::vector<host::PcKey> keys;
  size_t i = 0;
  // The loop has no step of its own: NextCodePoint has to move i forward even when it yields
  // nothing, or a broken byte would be read forever.
  while (i < utf8.size()) {
    const std::optional<char32_t> decoded = dos::NextCodePoint(utf8, i);
    if (!decoded) continue;  // a stray or broken byte
    const auto codepoint = static_cast<uint32_t>(*decoded);
    if (codepoint < 0x20 || codepoint == 0x7F) continue;  // control keys come as key presses
    const std::optional<host::PcKey> key = host::KeyForChar(codepoint);
    if (key) keys.push_back(*key);
  }
  return keys;
}

}  // namespace host::window
