// The web display: the PC's screen on the page's canvas, the page's keys into the PC's
// keyboard, and waits that give the browser its turn. Built with emscripten only.
#pragma once

#include <memory>
#include <string>

#include "host/Display.h"

namespace web {

class WebDisplay : public host::Display {
 public:
  // Shows the final screen (blinking its cursor) until the page asks for a new run.
  virtual void Linger(const dos::Video& finalScreen) = 0;
};

// `monitor` colours two-colour graphics and monochrome text (the page's monitor option).
std::unique_ptr<WebDisplay> MakeWebDisplay(host::MonitorChoice monitor = host::MonitorChoice::Color);

// The page's address query string ("?adapter=ega&seed=3", or empty).
std::string PageQuery();
// Tells the page that the run could not start: one line, shown instead of the PC.
void ShowPageError(const std::string& message);

}  // namespace web
