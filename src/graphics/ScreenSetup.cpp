// The drawing set-up made once after the first help screen. Later returns to graphics
// (SetGraphMode) reset the library to its defaults, which differ from these only in
// the horizontal text justification; the metrics stay right, since the mode is the same.
#include "graphics/ScreenSetup.h"

#include "app/ProgramState.h"
#include "platform/bgi/Graph.h"
#include "platform/dos/Dos.h"

void SetUpScreen() {
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetTextJustify(CenterText, TopText);
  ProgramState.MaxColor = GetMaxColor();
  ProgramState.MaxX = GetMaxX();
  ProgramState.MaxY = GetMaxY();
  SetWriteMode(CopyPut);
  FullViewPort();
  GetAspectRatio(ProgramState.XAspect, ProgramState.YAspect);
  SeedRandom();
}

void FullViewPort() { SetViewPort(0, 0, ProgramState.MaxX, ProgramState.MaxY, ClipOn); }
