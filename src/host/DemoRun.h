// One run of the demo on the current machine and graphics library, from Main() to
// whatever ended it: its own exit, --stop-after, the script running out, a signal.
#pragma once

#include <string>

#include "host/Display.h"

namespace host {

// Runs the demo until the run ends and says how it ended. An exception that is not the
// end of a run (a fault of the host's own) gives status 3 and its text in
// `internalError`.
RunOutcome RunDemo(std::string& internalError);

}  // namespace host
