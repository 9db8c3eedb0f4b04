// The demo-facing console, keyboard, clock, random, environment, file and video BIOS
// routines, acting on the current machine. These are the routines a DOS program would
// take from its runtime library; the names are the program's own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/Files.h"
#include "platform/dos/Machine.h"

// The console's text attribute: read and assigned like the variable it is.
struct ConsoleAttrVariable {
  operator uint8_t() const { return dos::CurrentMachine().consoleAttr; }
  ConsoleAttrVariable& operator=(uint8_t attr) {
    dos::CurrentMachine().consoleAttr = attr;
    return *this;
  }
};
inline ConsoleAttrVariable ConsoleAttr;

// Whether Ctrl-Break ends the program.
struct BreakCheckVariable {
  operator bool() const { return dos::CurrentMachine().breakCheck; }
  BreakCheckVariable& operator=(bool on) {
    dos::CurrentMachine().breakCheck = on;
    return *this;
  }
};
inline BreakCheckVariable BreakCheck;

using Registers = dos::Registers;
using FileRec = dos::FileRec;

inline void ClearScreen() { dos::CurrentMachine().ClearScreen(); }
inline void MoveCursor(int16_t column, int16_t row) { dos::CurrentMachine().MoveCursor(column, row); }
inline int16_t CursorRow() { return static_cast<int16_t>(dos::CurrentMachine().CursorRow()); }
inline void SetTextColor(int16_t color) { dos::CurrentMachine().SetTextColor(color); }
inline void WriteText(std::string_view text) { dos::CurrentMachine().WriteText(text); }
inline void WriteText(char ch) { dos::CurrentMachine().WriteChar(static_cast<uint8_t>(ch)); }
inline void EndLine() { dos::CurrentMachine().EndLine(); }
inline void CallVideoBios(Registers& regs) { dos::CurrentMachine().CallVideoBios(regs); }

inline void DelayMs(uint16_t ms) { dos::CurrentMachine().DelayMs(ms); }
inline bool KeyWaiting() { return dos::CurrentMachine().KeyWaiting(); }
inline uint8_t ReadKeyChar() { return dos::CurrentMachine().ReadKeyChar(); }
inline uint8_t UpCaseChar(uint8_t ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}

inline std::string GetEnvVar(std::string_view name) { return dos::CurrentMachine().GetEnvVar(name); }

inline uint16_t Random(uint16_t n) { return dos::CurrentMachine().Random(n); }
inline void SeedRandom() { dos::CurrentMachine().SeedRandom(); }

using dos::AllocBlock;
using dos::CloseFile;
using dos::ExpandPath;
using dos::FileLength;
using dos::FindOnPath;
using dos::OpenFile;
using dos::ReadBlock;
using dos::SplitPath;

// Decimal, "-" when negative, no blanks.
std::string IntToText(long value);

[[noreturn]] inline void ExitWithCode(int code) { dos::CurrentMachine().ExitWithCode(code); }
