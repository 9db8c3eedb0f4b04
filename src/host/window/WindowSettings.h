// The window display's own options (--scale, --fullscreen, --window-id, --root) and the
// settings they make. Built whether or not the build has the window, so that a build
// without it takes and checks the same options (window/Missing.cpp).
#pragma once

#include "host/OptionRow.h"

namespace host::window {

struct WindowSettings {
  int scale = 0;               // the window N times 640x480; 0: the largest that fits the desktop
  bool fullscreen = false;     // the whole screen
  unsigned long windowId = 0;  // a screensaver: draw into this X window, which gives no keys
  bool root = false;           // a screensaver: the same in XSCREENSAVER_WINDOW or the root window

  bool Screensaver() const { return windowId != 0 || root; }
};

// The keys a screensaver run types when --keys gives none: the help screen shows for a
// moment, then Enter starts the random display, which runs until the run is ended.
inline constexpr const char* ScreensaverKeys = "+3000 Enter";

// The window's option rows and the paragraph of --help on its own keys.
const host::FrontendOptionSet& WindowOptions();

}  // namespace host::window
