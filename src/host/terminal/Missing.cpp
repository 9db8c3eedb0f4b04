// The terminal display's row in a build without it (-DKALEIDROME_TERMINAL=OFF).
#include "host/Displays.h"

namespace host {

DisplayEntry TerminalDisplayEntry() {
  DisplayEntry entry;
  entry.name = "terminal";
  entry.missing = "this build has no terminal display";
  return entry;
}

}  // namespace host
