// The web display: the PC's screen on the page's canvas, the page's keys into the PC's
// keyboard, and waits that give the browser its turn. Built with emscripten only.
#pragma once

#include <memory>
#include <string>

#include "host/Frontend.h"
#include "host/record/CaptureLook.h"
#include "host/web/Frame.h"

namespace host::web {

class WebFrontend : public host::Frontend {
 public:
  // Shows the final screen (blinking its cursor) until the page asks for a new run.
  virtual void Linger(const dos::Video& finalScreen) = 0;

  // The page's controls, called while the PC waits (the only time the page runs).
  // The screen as the command's screenshot takes it (its capture look), as RGBA; empty
  // before the first screen.
  virtual const RgbaFrame& Screenshot() = 0;
  // Starts a GIF recording of the screen from now on, as the command's --record makes
  // one; false when one is under way already.
  virtual bool StartRecording() = 0;
  // Ends the recording now: the whole GIF, or empty with a one-line reason.
  virtual std::string StopRecording(std::string& error) = 0;
  virtual bool Recording() const = 0;
};

// `look` is the captures' look (the page's capture-aspect and monitor options); the
// canvas shows the screen in the monitor's colours.
std::unique_ptr<WebFrontend> MakeWebFrontend(host::record::CaptureLook look = {});

// The page's address query string ("?adapter=ega&seed=3", or empty).
std::string PageQuery();
// Tells the page that the run could not start: one line, shown instead of the PC.
void ShowPageError(const std::string& message);

}  // namespace host::web
