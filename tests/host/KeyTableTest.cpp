// The one key table of the terminal and window displays: what each key gives the PC.
#include <gtest/gtest.h>

#include "host/KeyTable.h"
#include "platform/dos/Keyboard.h"

namespace {

using host::KeyForChar;
using host::KeyForSpecial;
using host::Modifiers;
using host::PcKey;
using host::SpecialKey;

// Pins down which code each key press gives the PC, for named keys through KeyForSpecial and for
// Unicode characters through KeyForChar. The two small helpers build the expected keys: a plain
// character code, or an extended key known by its scan code. A press the PC has no code for gives
// nullopt. The last test follows keys one step further, into the emulated keyboard, and reads back
// the bytes a program would get.
constexpr PcKey Char(uint8_t code) { return {PcKey::Kind::Char, code}; }
constexpr PcKey Ext(uint8_t scan) { return {PcKey::Kind::Extended, scan}; }

// The modifier picks a separate block of scan codes for the function keys: F1 is 59 plain, 84 with
// Shift, 94 with Ctrl and 104 with Alt. F10 lies 9 above F1 in the plain and Alt blocks, but F11
// and F12 have codes of their own, 133 and 134.
TEST(KeyTableTest, SpecialKeysGiveTheirCodes) {
  const Modifiers none, shift{true, false, false}, ctrl{false, true, false}, alt{false, false, true};
  struct Case {
    SpecialKey key;
    Modifiers modifiers;
    PcKey expected;
  } cases[] = {
      {SpecialKey::Up, none, Ext(72)},        {SpecialKey::Down, none, Ext(80)},
      {SpecialKey::Left, none, Ext(75)},      {SpecialKey::Right, none, Ext(77)},
      {SpecialKey::Home, none, Ext(71)},      {SpecialKey::End, none, Ext(79)},
      {SpecialKey::PageUp, none, Ext(73)},    {SpecialKey::PageDown, none, Ext(81)},
      {SpecialKey::Insert, none, Ext(82)},    {SpecialKey::Delete, none, Ext(83)},
      {SpecialKey::F1, none, Ext(59)},        {SpecialKey::F10, none, Ext(68)},
      {SpecialKey::F11, none, Ext(133)},      {SpecialKey::F12, none, Ext(134)},
      {SpecialKey::F1, alt, Ext(104)},        {SpecialKey::F9, alt, Ext(112)},
      {SpecialKey::F10, alt, Ext(113)},       {SpecialKey::F1, shift, Ext(84)},
      {SpecialKey::F1, ctrl, Ext(94)},        {SpecialKey::Escape, none, Char(27)},
      {SpecialKey::Enter, none, Char(13)},    {SpecialKey::Backspace, none, Char(8)},
      {SpecialKey::Tab, none, Char(9)},       {SpecialKey::Tab, shift, Ext(15)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyForSpecial(c.key, c.modifiers), c.expected) << static_cast<int>(c.key);
  }
}

TEST(KeyTableTest, CharactersWithCtrlAndAlt) {
  const Modifiers ctrl{false, true, false}, alt{false, false, true};
  EXPECT_EQ(KeyForChar('p'), Char('p'));
  EXPECT_EQ(KeyForChar('P'), Char('P'));
  // Ctrl gives the letter's place in the alphabet whatever its case, so c is 3 and Z is 26.
  EXPECT_EQ(KeyForChar('c', ctrl), Char(3));
  EXPECT_EQ(KeyForChar('Z', ctrl), Char(26));
  EXPECT_EQ(KeyForChar('x', alt), Ext(45));
  EXPECT_EQ(KeyForChar('H', alt), Ext(35));
  EXPECT_EQ(KeyForChar('1', alt), Ext(120));
  // The digit 0 comes after 9, as on the keyboard, so Alt+0 is 120 + 9 = 129.
  EXPECT_EQ(KeyForChar('0', alt), Ext(129));
  EXPECT_EQ(KeyForChar(0xE9), Char(130));   // é
  EXPECT_EQ(KeyForChar(0xA3), Char(156));   // £
  EXPECT_EQ(KeyForChar(0x2591), Char(176)); // ░
  // Outside ASCII a character has a code only when typed alone, so é with Ctrl or Alt gives
  // nothing rather than falling back to 130.
  EXPECT_EQ(KeyForChar(0xE9, ctrl), std::nullopt);
  EXPECT_EQ(KeyForChar(0xE9, alt), std::nullopt);
  EXPECT_EQ(KeyForChar(0x20AC), std::nullopt);
  EXPECT_EQ(KeyForChar(0x20AC, alt), std::nullopt);
}

TEST(KeyTableTest, TypingPutsTheCodesInTheBuffer) {
  dos::Keyboard keyboard;
  keyboard.Type(Ext(72));
  keyboard.Type(Char('a'));
  keyboard.Type({PcKey::Kind::Break, 3});
  // An extended key is read in two steps, a 0 and then its scan code, which is how a program tells
  // Up from the letter H, also 72.
  EXPECT_EQ(keyboard.Read(), 0);
  EXPECT_EQ(keyboard.Read(), 72);
  EXPECT_EQ(keyboard.Read(), 'a');
  EXPECT_EQ(keyboard.Read(), 3);
  // The break is remembered apart from the buffer: it is still pending after its code 3 has been
  // read.
  EXPECT_TRUE(keyboard.TakeBreak());
}

}  // namespace
