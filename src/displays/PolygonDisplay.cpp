// The polygon display. Each polygon has 3 to 2 x PolygonHalfRange + 2 points, thick
// outlines and its point count ("17 pts") in colour 14 under it, and stays for 2000
// pauses of 1 ms unless a key comes. The caption goes where the text justification in
// force puts it: centred on the middle column until a help screen has reset the
// library's settings, left-aligned there afterwards.
#include "displays/PolygonDisplay.h"

#include "app/ProgramState.h"
#include "displays/Painters.h"
#include "platform/bgi/Graph.h"
#include "platform/dos/Dos.h"
#include "text/HelpScreen.h"

namespace {

constexpr uint16_t CaptionColor = Yellow;
constexpr int16_t WaitPauses = 2000;

void PaintCaptionedPolygon() {
  ClearDevice();
  ProgramState.ShapeCount = static_cast<int16_t>(Random(static_cast<uint16_t>(2 * ProgramState.PolygonHalfRange)) + 3);
  PaintPolygon(ProgramState.ShapeCount);
  SetColor(CaptionColor);
  ProgramState.ScratchText = IntToText(ProgramState.ShapeCount) + " pts";
  OutTextXY(static_cast<int16_t>(ProgramState.MaxX / 2), static_cast<int16_t>(ProgramState.MaxY - 10),
            ProgramState.ScratchText);
}

// Waits for a key for up to WaitPauses pauses; true when one is waiting.
bool WaitForKey() {
  int16_t waitCount = 0;
  do {
    DelayMs(1);
    ++waitCount;
  } while (!KeyWaiting() && waitCount != WaitPauses);
  return KeyWaiting();
}

}  // namespace

void RunPolygonDisplay() {
  bool leaveDisplay = false;
  while (!leaveDisplay) {
    SetLineStyle(SolidLn, 0, ThickWidth);  // again after a help screen, which reset it to thin
    do {
      PaintCaptionedPolygon();
    } while (!WaitForKey());
    ProgramState.LastKey = UpCaseChar(ReadKeyChar());
    if (ProgramState.LastKey == HKey) {
      ShowHelp(true);
    } else {
      leaveDisplay = true;
    }
  }
  SetLineStyle(SolidLn, 0, NormWidth);
}
