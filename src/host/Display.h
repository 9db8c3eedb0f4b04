// The host's displays: where the PC's screen is shown and where its keys come from.
// A display is the machine's Host (keys in, real-time waits) and one of its screen
// sinks (the screen out). The headless display always exists; the terminal and window
// displays are built when their libraries are present.
#pragma once

#include <memory>
#include <string>

#include "platform/dos/Machine.h"

namespace host {

struct RunOutcome {
  int status = 0;
  dos::EndReason reason = dos::EndReason::Exit;
};

struct DisplayOptions {
  int scale = 0;           // window: whole-number scale, 0 to fit the desktop
  bool fullscreen = false;  // window: the whole screen
  std::string terminalGraphics = "auto";  // terminal: auto, kitty, sixel, iterm, symbols
  std::string terminalColors = "auto";    // terminal: auto, truecolor, 256, 16
  std::string terminalSymbols;            // terminal: a chafa symbol selector, or empty
  bool verbose = false;                   // one line on stderr: the output chosen and why
};

class Display : public dos::Host, public dos::ScreenSink {
 public:
  // Called once before the demo starts. False, with a one-line reason, when the display
  // cannot be opened (the command then exits 3).
  virtual bool Open(std::string& error) = 0;
  // Called once when the run has ended and the final screen has been shown: restore
  // whatever was changed on the real terminal or desktop.
  virtual void Close(const dos::Video& finalScreen, const RunOutcome& outcome) = 0;
};

std::unique_ptr<Display> MakeHeadlessDisplay();
#ifdef KALEIDROME_HAVE_TERMINAL
std::unique_ptr<Display> MakeTerminalDisplay(const DisplayOptions& options);
// Standard input and output are both terminals.
bool TerminalAvailable();
#endif
#ifdef KALEIDROME_HAVE_WINDOW
std::unique_ptr<Display> MakeWindowDisplay(const DisplayOptions& options);
// A graphical desktop is there to open a window on (DISPLAY or WAYLAND_DISPLAY).
bool DesktopAvailable();
#endif

}  // namespace host
