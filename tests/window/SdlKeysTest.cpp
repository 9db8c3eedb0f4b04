// SDL's key presses and text in the PC's codes. The codes themselves belong to the shared
// key table (tested with it); here: which SDL key is which PC key, which presses wait for
// their text, and that Ctrl, Alt and AltGr go the right way.
#include <gtest/gtest.h>

#include "host/window/SdlKeys.h"

namespace {

using host::PcKey;
using host::window::KeyPress;
using host::window::TranslateKeyDown;
using host::window::TranslateText;

constexpr PcKey Char(uint8_t code) { return {PcKey::Kind::Char, code}; }
constexpr PcKey Ext(uint8_t scan) { return {PcKey::Kind::Extended, scan}; }
KeyPress Types(PcKey key) { return {KeyPress::Action::Type, key, true}; }
const KeyPress WaitsForText{};
const KeyPress TypesNothing{KeyPress::Action::None, {}, true};

TEST(SdlKeysTest, KeyPressesGiveThePcKeys) {
  struct Case {
    SDL_Keycode key;
    SDL_Scancode scancode;
    uint16_t modifiers;
    KeyPress expected;
  } cases[] = {
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, Types(Char(27))},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, Types(Char(13))},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, Types(Char(13))},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, Types(Char(8))},
      {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, Types(Ext(15))},
      {SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, Types(Ext(72))},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, Types(Ext(81))},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, Types(Ext(83))},
      {SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, Types(Ext(59))},
      {SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, Types(Ext(68))},
      {SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, Types(Ext(134))},
      {SDLK_F3, SDL_SCANCODE_F3, KMOD_LALT, Types(Ext(106))},
      {SDLK_F3, SDL_SCANCODE_F3, KMOD_RALT, Types(Ext(106))},
      {SDLK_F2, SDL_SCANCODE_F2, KMOD_RCTRL, Types(Ext(95))},
      // The keypad: navigation without Num Lock, digits (as text) with it.
      {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, Types(Ext(72))},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NONE, Types(Ext(82))},
      {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, WaitsForText},
      // Characters come as text, so that the layout decides them.
      {SDLK_a, SDL_SCANCODE_A, KMOD_NONE, WaitsForText},
      {SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, WaitsForText},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, WaitsForText},
      // Ctrl and Alt with a character key: the key itself, its text dropped.
      {SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, Types(Char(3))},
      {SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL | KMOD_LSHIFT, Types(Char(26))},
      {SDLK_x, SDL_SCANCODE_X, KMOD_LALT, Types(Ext(45))},
      {SDLK_1, SDL_SCANCODE_1, KMOD_LALT, Types(Ext(120))},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, KMOD_LALT, TypesNothing},
      // Right Alt is AltGr: AltGr+Q types what the layout puts there ('@' on a German one).
      {SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, WaitsForText},
      {SDLK_q, SDL_SCANCODE_Q, KMOD_MODE, WaitsForText},
      {SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, Types({PcKey::Kind::Break, 3})},
      // Alt+Enter belongs to the window.
      {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, {KeyPress::Action::ToggleFullscreen, {}, true}},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT, {KeyPress::Action::ToggleFullscreen, {}, true}},
      // So do Ctrl+Alt+S and Ctrl+Alt+R; Alt+S and Alt+R, and Ctrl+S, still reach the PC.
      {SDLK_s, SDL_SCANCODE_S, KMOD_LCTRL | KMOD_LALT, {KeyPress::Action::Screenshot, {}, true}},
      {SDLK_r, SDL_SCANCODE_R, KMOD_RCTRL | KMOD_LALT, {KeyPress::Action::ToggleRecording, {}, true}},
      {SDLK_s, SDL_SCANCODE_S, KMOD_LALT, Types(Ext(31))},
      {SDLK_r, SDL_SCANCODE_R, KMOD_LALT, Types(Ext(19))},
      {SDLK_s, SDL_SCANCODE_S, KMOD_LCTRL, Types(Char(19))},
  };
  for (const Case& c : cases) {
    const KeyPress press = TranslateKeyDown(c.key, c.scancode, c.modifiers);
    EXPECT_EQ(press.action, c.expected.action) << SDL_GetKeyName(c.key) << " mod " << c.modifiers;
    EXPECT_EQ(press.key, c.expected.key) << SDL_GetKeyName(c.key) << " mod " << c.modifiers;
    EXPECT_EQ(press.swallowText, c.expected.swallowText) << SDL_GetKeyName(c.key) << " mod " << c.modifiers;
  }
}

TEST(SdlKeysTest, TextTypesEachCharacterThePcHas) {
  EXPECT_EQ(TranslateText("pH7?"), (std::vector<PcKey>{Char('p'), Char('H'), Char('7'), Char('?')}));
  EXPECT_EQ(TranslateText(" "), (std::vector<PcKey>{Char(' ')}));
  // Above ASCII: CP437's characters as their codes (é 130, £ 156, ß 225), others (€) none;
  // control characters come as key presses.
  EXPECT_EQ(TranslateText("a\xE2\x82\xAC" "b\xC3\xA9\xC2\xA3\xC3\x9F"),
            (std::vector<PcKey>{Char('a'), Char('b'), Char(130), Char(156), Char(225)}));
  EXPECT_EQ(TranslateText("\r\t\x7F"), std::vector<PcKey>{});
  // Broken UTF-8 is skipped, not misread.
  EXPECT_EQ(TranslateText("\x80q\xC3"), (std::vector<PcKey>{Char('q')}));
}

}  // namespace
