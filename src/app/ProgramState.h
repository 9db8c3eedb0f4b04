// The program's global state: every variable that outlives a single call, in one
// record with one instance for the whole run. Each field has one writing routine,
// named beside it. Everything is zero, false or empty when the process starts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/Dos.h"

struct ProgramStateRecord {
  Registers VideoRegisters;         // handed to interrupt 10h; written by the text console
  uint8_t ExitCursorShape = 0;      // shape every exit passes to SetCursorShape (0, normal)
  uint8_t SavedTextAttr = 0;        // ConsoleAttr at start; StartUp
  uint8_t TextDisplayKind = 0;      // 'M' monochrome, 'C' colour; DetectTextDisplay
  uint8_t LastKey = 0;              // last key read by a display (upper-cased) or help (as read)
  bool ColorText = false;           // colour requests are carried out; DetectTextDisplay
  bool QuitRequested = false;       // ends the mode cycle; Main
  bool GraphicsActive = false;      // the screen is in graphics; StartGraphics, ShowHelp
  int16_t GraphDriver = 0;          // driver in use; StartGraphics (and InitGraph)
  int16_t GraphMode = 0;            // mode in use; StartGraphics (and InitGraph)
  int16_t BannerRow = 0;            // row of the exit screen's banner; ShutDown
  int16_t ShapeCount = 0;           // rings of PaintRings; points of the polygon display
  int16_t RingRadius = 0;           // radius of the ring being drawn; PaintRings
  int16_t FigureCounter = 0;        // figures since the random display last cleared
  int16_t CurrentColor = 0;         // colour of the figure being painted; PickColorAndFill
  int16_t PreviousColor = 0;        // colour of the figure before; PickColorAndFill
  int16_t MaxX = 0;                 // screen metrics, written once by SetUpScreen
  int16_t MaxY = 0;
  int16_t PreviousFillPattern = 0;  // pattern of the figure before; PickColorAndFill
  int16_t PolygonHalfRange = 0;     // 16 once graphics runs: polygons of 3 to 34 points
  std::string ScratchText;          // work text: summary values, polygon caption (CP437)
  std::string Bgi256Path;           // full path of the BGI256.BGI found, else empty
  uint16_t MaxColor = 0;            // screen metrics, written once by SetUpScreen
  uint16_t YAspect = 0;
  uint16_t XAspect = 0;
};

extern ProgramStateRecord ProgramState;

// Key codes the program compares.
inline constexpr uint8_t EscKey = 27;
inline constexpr uint8_t HKey = 'H';
inline constexpr uint8_t PKey = 'P';
