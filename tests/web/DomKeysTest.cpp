// The page's key presses, as the DOM names them, in the PC's codes.
#include <gtest/gtest.h>

#include "host/web/DomKeys.h"

namespace {

using host::Modifiers;
using host::PcKey;
using host::web::DomKey;
using host::web::PcKeyForDom;

// Checks the translation of a browser key press (key value, key code, modifiers) into the PC's
// key: a character, an extended scan code or Break. One table lists presses with the PC key each
// must give, the other presses that must give no key at all. The small builders and modifier
// constants below keep both tables short.
constexpr PcKey Char(uint8_t code) { return {PcKey::Kind::Char, code}; }
constexpr PcKey Ext(uint8_t scan) { return {PcKey::Kind::Extended, scan}; }
// Carries the number 3, as Ctrl+C does in the table below, so only the kind tells the two apart.
constexpr PcKey Break() { return {PcKey::Kind::Break, 3}; }

const Modifiers None{};
// The flags go by position: Shift, Ctrl, Alt. {true, true, false} in the table is therefore Shift
// and Ctrl together, and its Z still gives 26, the letter's place in the alphabet.
const Modifiers Shift{true, false, false};
const Modifiers Ctrl{false, true, false};
const Modifiers Alt{false, false, true};

TEST(DomKeysTest, KeysGiveTheirPcCodes) {
  struct Case {
    const char* key;
    // The physical key, whatever the layout types with it. It settles the Alt and Ctrl rows: Alt
    // with Digit2 gives 121 though the key value is an accented letter.
    const char* code;
    Modifiers modifiers;
    PcKey expected;
  } cases[] = {
      {"ArrowUp", "ArrowUp", None, Ext(72)},      {"ArrowDown", "ArrowDown", None, Ext(80)},
      {"ArrowLeft", "ArrowLeft", None, Ext(75)},  {"ArrowRight", "ArrowRight", None, Ext(77)},
      {"Home", "Home", None, Ext(71)},            {"End", "End", None, Ext(79)},
      {"PageUp", "PageUp", None, Ext(73)},        {"PageDown", "PageDown", None, Ext(81)},
      {"Insert", "Insert", None, Ext(82)},        {"Delete", "Delete", None, Ext(83)},
      {"F1", "F1", None, Ext(59)},                {"F10", "F10", None, Ext(68)},
      {"F3", "F3", Alt, Ext(106)},                {"F10", "F10", Alt, Ext(113)},
      {"F11", "F11", None, Ext(133)},             {"F12", "F12", None, Ext(134)},
      {"Escape", "Escape", None, Char(27)},       {"Esc", "Escape", None, Char(27)},
      {"Enter", "NumpadEnter", None, Char(13)},   {"Backspace", "Backspace", None, Char(8)},
      {"Tab", "Tab", None, Char(9)},              {"Tab", "Tab", Shift, Ext(15)},
      {"p", "KeyP", None, Char('p')},             {"P", "KeyP", Shift, Char('P')},
      {"h", "KeyH", None, Char('h')},             {"?", "Slash", Shift, Char('?')},
      {" ", "Space", None, Char(' ')},            {"Spacebar", "Space", None, Char(' ')},
      {"c", "KeyC", Ctrl, Char(3)},               {"Z", "KeyZ", {true, true, false}, Char(26)},
      {"x", "KeyX", Alt, Ext(45)},                {"1", "Digit1", Alt, Ext(120)},
      // A layout that makes another character of Alt or Ctrl with a letter: the key decides.
      {"\xE2\x89\x88", "KeyX", Alt, Ext(45)},     {"\xC3\xA7", "KeyC", Ctrl, Char(3)},
      {"\xC3\xA9", "Digit2", Alt, Ext(121)},
      // A character above ASCII that CP437 has types its CP437 code, as in the other displays.
      {"\xC3\xA9", "Digit2", None, Char(130)},
      {"Cancel", "Pause", Ctrl, Break()},         {"Pause", "Pause", Ctrl, Break()},
  };
  for (const Case& c : cases) {
    // The expected key is wrapped in an optional, so a press that wrongly gives nothing fails the
    // comparison instead of being dereferenced.
    EXPECT_EQ(PcKeyForDom(DomKey{c.key, c.code, c.modifiers}), std::optional<PcKey>(c.expected))
        << "key " << c.key << " code " << c.code;
  }
}

// The edges are a modifier pressed alone, Pause without Ctrl, a character CP437 lacks (the euro
// sign), a UTF-8 sequence cut after its first byte, and Alt with a non-ASCII character but an
// empty code, which leaves no physical key to decide by.
TEST(DomKeysTest, PressesWithoutAPcCodeGiveNothing) {
  const DomKey presses[] = {
      {"Shift", "ShiftLeft", Shift},   {"Control", "ControlLeft", Ctrl}, {"Alt", "AltLeft", Alt},
      {"CapsLock", "CapsLock", None},  {"Dead", "BracketLeft", None},   {"Unidentified", "", None},
      {"Pause", "Pause", None},        {"", "", None},                   {"\xE2\x82\xAC", "KeyE", None},
      {"\xC3", "KeyE", None},          {"AudioVolumeUp", "", None},      {"\xC3\xA9", "", Alt},
  };
  for (const DomKey& press : presses) {
    EXPECT_EQ(PcKeyForDom(press), std::nullopt) << "key " << press.key << " code " << press.code;
  }
}

}  // namespace
