// The terminal display's row in a build without it (-DKALEIDROME_TERMINAL=OFF): its
// options are still taken and checked, so that --help and scripts are the same on every
// build.
#include "host/Frontends.h"
#include "host/terminal/TerminalSettings.h"

namespace host {

FrontendEntry TerminalFrontendEntry() {
  FrontendEntry entry;
  entry.name = "terminal";
  entry.missing = "this build has no terminal display";
  entry.options = &terminal::TerminalOptions();
  return entry;
}

}  // namespace host
