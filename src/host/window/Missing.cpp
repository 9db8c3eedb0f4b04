// The window display's row in a build without it (SDL2 not found, or
// -DKALEIDROME_WINDOW=OFF): its options are still taken and checked, so that --help and
// scripts are the same on every build.
#include "host/Frontends.h"
#include "host/window/WindowSettings.h"

namespace host {

FrontendEntry WindowFrontendEntry() {
  FrontendEntry entry;
  entry.name = "window";
  entry.missing = "this build has no window display (SDL2 was not found)";
  entry.options = &host::window::WindowOptions();
  return entry;
}

}  // namespace host
