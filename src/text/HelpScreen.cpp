// The help screen. The return to graphics goes through SetGraphMode, which puts every
// drawing setting back to the library's defaults; the set-up made once at start is not
// repeated, so text justification is left, not centred, from the first return on.
#include "text/HelpScreen.h"

#include "app/ProgramState.h"
#include "app/ShutDown.h"
#include "platform/bgi/Graph.h"
#include "platform/dos/Dos.h"
#include "text/Banner.h"
#include "text/TextConsole.h"

void ShowHelp(bool continuing) {
  RestoreCrtMode();
  ProgramState.GraphicsActive = false;
  HideCursor();
  ClearScreen();

  MoveCursor(25, 3);
  WriteInColor(10, ProgramTitle);
  WriteInColor(14, ": Help");
  MoveCursor(19, 6);
  WriteMarkup("Pressing <ESC> at any time terminates program", 0);
  MoveCursor(8, 8);
  WriteMarkup("During Polygon display pressing <ANY KEY> advances to random display", 0);
  MoveCursor(12, 10);
  WriteMarkup("During random display pressing <P>olygon advances to the", 0);
  MoveCursor(13, 11);
  WriteMarkup("polygon display or <ANY OTHER KEY> to clear the screen", 0);
  MoveCursor(17, 13);
  WriteText("Random display screen is cleared every 300 loops");  // in the 15 left above
  MoveCursor(9, 15);
  WriteMarkup("Press <H>elp from any graphic screen to redisplay this screen!", 0);
  MoveCursor(26, 18);
  WriteMarkup(continuing ? "Press <ANY KEY> to Continue" : "  Press <ANY KEY> to start", 0);
  ShowBanner(21);

  // One key, not upper-cased: the second code of an extended key stays waiting for
  // the display that resumes.
  ProgramState.LastKey = ReadKeyChar();
  if (ProgramState.LastKey == EscKey) ShutDown();
  SetGraphMode(ProgramState.GraphMode);
  ProgramState.GraphicsActive = true;
}
