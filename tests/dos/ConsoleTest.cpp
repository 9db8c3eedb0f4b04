// The text console at cell level: writing, wrapping, scrolling, control codes, cursor
// moves, colours, the video BIOS calls and the state at power-on.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos/Dos.h"
#include "platform/dos/Machine.h"
#include "host/headless/HeadlessPc.h"

namespace {

// Checks the text console by calling the free console functions and then reading the cells and the
// cursor directly from the machine's video. The fixture's scope makes its machine the one those
// functions and ConsoleAttr act on, and the members are declared in the order they need one
// another: host, machine, scope, video. A second machine made inside a test is asked through its
// own methods instead. Columns and rows count from 1.
class ConsoleTest : public ::testing::Test {
 protected:
  host::HeadlessHost headless;
  dos::Machine machine{dos::MachineConfig{}, headless.Host()};
  dos::MachineScope scope{machine};
  dos::Video& video = machine.GetVideo();

  // Each cell gives one byte, its character code, so the result is always TextColumns long and
  // column n is at offset n - 1, even where a cell holds code 0.
  std::string Row(int row) const {
    std::string text;
    for (int column = 1; column <= dos::TextColumns; ++column) {
      text += static_cast<char>(video.Cell(column, row).ch);
    }
    return text;
  }
  std::string RowStart(int row, size_t length) const { return Row(row).substr(0, length); }
  int Column() const { return video.CursorState().column; }
};

TEST_F(ConsoleTest, PowerOnIsBlankColourTextWithNormalCursor) {
  EXPECT_EQ(video.TextMode(), 3);
  EXPECT_EQ(uint8_t{ConsoleAttr}, 0x07);
  EXPECT_TRUE(bool{BreakCheck});
  for (const dos::TextCell& cell : video.Cells()) ASSERT_EQ(cell, (dos::TextCell{0x20, 0x07}));
  EXPECT_EQ(video.CursorState(), (dos::Cursor{1, 1, 6, 7, false}));

  dos::MachineConfig mono;
  mono.monoText = true;
  dos::Machine monoMachine(mono, headless.Host());
  EXPECT_EQ(monoMachine.GetVideo().TextMode(), 7);
  EXPECT_EQ(monoMachine.GetVideo().CursorState().firstLine, 12);
  EXPECT_EQ(monoMachine.GetVideo().CursorState().lastLine, 13);
}

TEST_F(ConsoleTest, WritesInTheAttributeAndWrapsAtColumn80) {
  ConsoleAttr = 0x1E;
  MoveCursor(78, 3);
  WriteText("abcd");
  // From column 78, "abc" fills columns 78 to 80 and "d" wraps to column 1 of row 4. The cell
  // after it keeps attribute 07, as wrapping blanks nothing.
  EXPECT_EQ(Row(3).substr(77), "abc");
  EXPECT_EQ(RowStart(4, 2), "d ");
  EXPECT_EQ(video.Cell(78, 3).attr, 0x1E);
  EXPECT_EQ(video.Cell(1, 4).attr, 0x1E);
  EXPECT_EQ(video.Cell(2, 4).attr, 0x07);
  EXPECT_EQ(Column(), 2);
  EXPECT_EQ(CursorRow(), 4);
}

TEST_F(ConsoleTest, ScrollsAtTheBottomWithABlankRowInTheAttribute) {
  MoveCursor(1, 1);
  WriteText("top");
  MoveCursor(1, 25);
  WriteText("bottom");
  ConsoleAttr = 0x20;
  // The attribute changed after "bottom" was written, so 20 on row 25 can only come from the blank
  // row that the scroll brings in.
  EndLine();
  EXPECT_EQ(RowStart(1, 3), "   ");  // "top" scrolled away
  EXPECT_EQ(RowStart(24, 6), "bottom");
  EXPECT_EQ(Row(25), std::string(80, ' '));
  EXPECT_EQ(video.Cell(1, 25).attr, 0x20);
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(Column(), 1);

  // Writing the last cell of the screen scrolls too.
  MoveCursor(80, 25);
  WriteText("z");
  // The scroll comes at once, not with the next character, so the "z" written on row 25 is already
  // on row 24.
  EXPECT_EQ(video.Cell(80, 24).ch, 'z');
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(Column(), 1);
}

TEST_F(ConsoleTest, ControlCodesActAndEveryOtherCodeIsAGlyph) {
  MoveCursor(10, 5);
  WriteText("ab\bX");  // BS moves back without erasing
  // "ab" fills columns 10 and 11, BS goes back to 11, and "X" replaces the "b".
  EXPECT_EQ(Row(5).substr(9, 2), "aX");
  WriteText("\rS");  // CR goes to column 1
  EXPECT_EQ(video.Cell(1, 5).ch, 'S');
  WriteText("\nL");  // LF goes down, same column
  EXPECT_EQ(video.Cell(2, 6).ch, 'L');
  WriteText("\a");  // BEL shows nothing
  EXPECT_EQ(Column(), 3);
  MoveCursor(1, 1);
  WriteText("\b");  // BS at column 1 stays
  EXPECT_EQ(Column(), 1);
  // The string is built from a list of characters because a literal passed as a C string would end
  // at the 00 byte.
  const std::string glyphs{'\x03', '\x00', '\x1b', '\xda', '\xff'};
  WriteText(glyphs);
  EXPECT_EQ(video.Cell(1, 1).ch, 3);
  EXPECT_EQ(video.Cell(2, 1).ch, 0);
  EXPECT_EQ(video.Cell(3, 1).ch, 27);
  EXPECT_EQ(video.Cell(4, 1).ch, 218);
  EXPECT_EQ(video.Cell(5, 1).ch, 255);
}

TEST_F(ConsoleTest, OffScreenMovesAreIgnored) {
  MoveCursor(7, 9);
  // One bad coordinate cancels the whole move: {32767, 5} has a valid row, yet the cursor stays on
  // row 9.
  for (auto [column, row] : {std::pair{0, 9}, {81, 9}, {7, 0}, {7, 26}, {-1, -1}, {32767, 5}}) {
    MoveCursor(static_cast<int16_t>(column), static_cast<int16_t>(row));
    EXPECT_EQ(Column(), 7) << column << "," << row;
    EXPECT_EQ(CursorRow(), 9) << column << "," << row;
  }
  MoveCursor(80, 25);
  EXPECT_EQ(Column(), 80);
}

TEST_F(ConsoleTest, TextColorReplacesForegroundKeepsBackgroundClearsBlink) {
  struct Case {
    uint8_t before;
    int16_t color;
    uint8_t after;
  } cases[] = {{0x07, 14, 0x0E}, {0x1F, 4, 0x14}, {0x9A, 11, 0x1B}, {0x70, 31, 0x7F}, {0xF0, 0, 0x70}};
  // The result is (before & 70h) | (color & 0Fh). For 9A and 11 the background 1 stays, blink goes
  // and B comes in: 1B. Colour 31 counts as 15, so 70 becomes 7F.
  for (const Case& c : cases) {
    ConsoleAttr = c.before;
    SetTextColor(c.color);
    EXPECT_EQ(uint8_t{ConsoleAttr}, c.after) << int{c.before} << " " << c.color;
  }
}

TEST_F(ConsoleTest, ClearScreenBlanksInTheAttributeAndHomesTheCursor) {
  WriteText("junk");
  ConsoleAttr = 0x4F;
  MoveCursor(30, 12);
  ClearScreen();
  for (const dos::TextCell& cell : video.Cells()) ASSERT_EQ(cell, (dos::TextCell{0x20, 0x4F}));
  EXPECT_EQ(Column(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(ConsoleTest, VideoBiosSetsCursorShapeReadsModeLeavesOthers) {
  Registers regs;
  regs.setAh(0x01);
  regs.setCh(0x20);
  regs.setCl(0x20);
  // An arbitrary value in a register the call does not use, so that the comparison would show it
  // being disturbed.
  regs.si = 0x1234;
  const Registers before = regs;
  CallVideoBios(regs);
  EXPECT_EQ(regs, before);
  EXPECT_TRUE(video.CursorState().hidden);
  EXPECT_EQ(video.CursorState().firstLine, 0);

  // AH still holds 01, because the call left the registers alone; only the two cursor lines need
  // new values.
  regs.setCh(6);
  regs.setCl(7);
  CallVideoBios(regs);
  EXPECT_FALSE(video.CursorState().hidden);
  EXPECT_EQ(video.CursorState().firstLine, 6);
  EXPECT_EQ(video.CursorState().lastLine, 7);

  regs.ax = 0x0F00;
  CallVideoBios(regs);
  EXPECT_EQ(regs.al(), 3);

  Registers other;
  other.ax = 0x0E41;  // teletype output: not emulated
  other.bx = 7;
  const Registers otherBefore = other;
  CallVideoBios(other);
  EXPECT_EQ(other, otherBefore);
  EXPECT_EQ(video.Cell(1, 1).ch, 0x20);

  dos::MachineConfig mono;
  mono.monoText = true;
  dos::Machine monoMachine(mono, headless.Host());
  Registers read;
  read.setAh(0x0F);
  // Called on the machine itself, since the free function would reach the fixture's colour machine
  // and read mode 3.
  monoMachine.CallVideoBios(read);
  EXPECT_EQ(read.al(), 7);
}

TEST(IntToTextTest, DecimalWithoutBlanks) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(17), "17");
  EXPECT_EQ(IntToText(-32768), "-32768");
  // 65536 does not fit in 16 bits, so the argument has to be wider than the int16_t used for
  // coordinates.
  EXPECT_EQ(IntToText(65536), "65536");
}

}  // namespace
