// The random display loop. The keyboard is looked at only after a figure and its
// pause; after 300 figures with no key waiting the screen is cleared and the count
// starts again. A key waiting at the 300th figure is handled before any clear.
#include "displays/RandomDisplay.h"

#include "app/ProgramState.h"
#include "displays/Painters.h"
#include "platform/bgi/Graph.h"
#include "platform/dos/Dos.h"
#include "text/HelpScreen.h"

namespace {

constexpr uint16_t FigurePauseMs = 125;
constexpr int16_t FiguresPerScreen = 300;

// Paints from a cleared screen until a key is waiting.
void PaintUntilKey() {
  while (true) {
    ClearDevice();
    ProgramState.FigureCounter = 0;
    bool keySeen = false;
    do {
      PaintRandomFigure();
      DelayMs(FigurePauseMs);
      ++ProgramState.FigureCounter;
      keySeen = ProgramState.FigureCounter == FiguresPerScreen || KeyWaiting();
    } while (!keySeen);
    if (KeyWaiting()) return;  // else the 300th figure came with no key: a fresh screen
  }
}

}  // namespace

void RunRandomDisplay() {
  while (true) {
    bool leaveDisplay = false;
    PaintUntilKey();
    ProgramState.LastKey = UpCaseChar(ReadKeyChar());
    if (ProgramState.LastKey == PKey || ProgramState.LastKey == EscKey) leaveDisplay = true;
    if (ProgramState.LastKey == HKey) ShowHelp(true);
    if (leaveDisplay) return;
  }
}

void PaintRandomFigure() {
  const int16_t figureKind = static_cast<int16_t>(Random(9) + 1);
  switch (figureKind) {
    case 1: PaintBlock(); break;
    case 2: PaintLine(); break;
    case 3: PaintFloodedCircle(); break;
    case 4: PaintGrowingBar(); break;
    case 5: PaintPieSlice(); break;
    case 6: PaintEllipse(); break;
    case 7: PaintCircle(); break;
    case 8: {
      const int16_t pointCount = static_cast<int16_t>(Random(4) + 6);  // drawn before the painter's own
      PaintPolygon(pointCount);
      break;
    }
    default: PaintRings(); break;
  }
}
