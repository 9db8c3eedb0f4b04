// The text console routines over the console of the PC and its video BIOS
// (interrupt 10h, functions 01h set cursor shape and 0Fh read video mode). The
// registers travel in ProgramState.VideoRegisters; each call sets only the halves it
// needs, the rest keep what the previous call returned.
#include "text/TextConsole.h"

#include "app/ProgramState.h"
#include "platform/dos/Dos.h"

namespace {

constexpr uint8_t MonoTextMode = 7;
constexpr uint8_t SetCursorShapeFunction = 0x01;
constexpr uint8_t ReadVideoModeFunction = 0x0F;
constexpr uint8_t CursorOff = 0x20;  // scan line 0 with bit 5, which hides the cursor

void CallCursorShape(uint8_t firstLine, uint8_t lastLine) {
  Registers& regs = ProgramState.VideoRegisters;
  regs.setAh(SetCursorShapeFunction);
  regs.setCh(firstLine);
  regs.setCl(lastLine);
  CallVideoBios(regs);
}

}  // namespace

void DetectTextDisplay() {
  Registers& regs = ProgramState.VideoRegisters;
  regs.setAh(ReadVideoModeFunction);
  CallVideoBios(regs);
  const bool mono = regs.al() == MonoTextMode;
  ProgramState.TextDisplayKind = mono ? 'M' : 'C';
  ProgramState.ColorText = !mono;
  ProgramState.ExitCursorShape = 0;
}

void HideCursor() { CallCursorShape(CursorOff, CursorOff); }

void SetCursorShape(uint8_t shape) {
  const bool mono = ProgramState.TextDisplayKind == 'M';
  const uint8_t lastLine = mono ? 13 : 7;
  if (shape == 0) {
    CallCursorShape(mono ? 12 : 6, lastLine);
  } else if (shape == 1) {
    CallCursorShape(0, lastLine);
  }
  // No caller passes another shape; such a request leaves the cursor alone.
}

void WriteCentered(int16_t row, std::string_view text) {
  const auto length = static_cast<int16_t>(text.size());
  MoveCursor(static_cast<int16_t>(40 - length / 2), row);
  WriteText(text);
  EndLine();
}

void WriteCenteredInColor(int16_t row, int16_t color, std::string_view text) {
  if (ProgramState.ColorText) SetTextColor(color);
  WriteCentered(row, text);
}

void SetTextColorIfColor(int16_t color) {
  if (ProgramState.ColorText) SetTextColor(color);
}

void WriteInColor(int16_t color, std::string_view text) {
  SetTextColorIfColor(color);
  WriteText(text);
}

// Keeps no state beyond the colour in force: brackets need not pair and do not nest.
void WriteMarkup(std::string_view text, int16_t lineEnd) {
  constexpr int16_t PlainColor = 15, BracketColor = 14, MarkedColor = 11;
  SetTextColorIfColor(PlainColor);
  for (char ch : text) {
    if (ch == '<') {
      WriteInColor(BracketColor, "<");
      SetTextColorIfColor(MarkedColor);
    } else if (ch == '>') {
      WriteInColor(BracketColor, ">");
      SetTextColorIfColor(PlainColor);
    } else {
      WriteText(ch);
    }
  }
  if (lineEnd == 1) EndLine();
  SetTextColorIfColor(PlainColor);
}
