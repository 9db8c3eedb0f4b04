// The program's spine: the start-up order, the first help screen, the drawing set-up
// and the mode cycle between the random display and the polygon display.
//
//   StartUp -> ShowHelp(start form) -> SetUpScreen -> { RunRandomDisplay
//              [-> RunPolygonDisplay on P] } until Esc -> ShutDown
#include "app/Main.h"

#include "app/ProgramState.h"
#include "app/ShutDown.h"
#include "displays/PolygonDisplay.h"
#include "displays/RandomDisplay.h"
#include "graphics/ScreenSetup.h"
#include "graphics/StartGraphics.h"
#include "platform/dos/Dos.h"
#include "text/HelpScreen.h"
#include "text/TextConsole.h"

void StartUp() {
  BreakCheck = false;  // Ctrl-Break is an ordinary key (code 3) from here on
  ProgramState.SavedTextAttr = ConsoleAttr;
  DetectTextDisplay();
  HideCursor();
  SeedRandom();
  StartGraphics();
}

void Main() {
  StartUp();
  ShowHelp(false);
  SetUpScreen();
  // LastKey is tested after the polygon display too: Esc there ends the cycle, any
  // other key (P included) starts the next pass with the random display.
  do {
    ProgramState.QuitRequested = false;
    RunRandomDisplay();
    if (ProgramState.LastKey == PKey) RunPolygonDisplay();
    if (ProgramState.LastKey == EscKey) ProgramState.QuitRequested = true;
  } while (!ProgramState.QuitRequested);
  ShutDown();
}
