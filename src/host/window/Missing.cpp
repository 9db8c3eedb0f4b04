// The window display's row in a build without it (SDL2 not found, or
// -DKALEIDROME_WINDOW=OFF).
#include "host/Displays.h"

namespace host {

DisplayEntry WindowDisplayEntry() {
  DisplayEntry entry;
  entry.name = "window";
  entry.missing = "this build has no window display (SDL2 was not found)";
  return entry;
}

}  // namespace host
