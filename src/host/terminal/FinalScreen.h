// The text screen left in the terminal after a normal end, as the PC leaves it for the
// DOS prompt: its rows in their colours, down to the last written row or the cursor,
// so that the shell's prompt comes on the row under them.
#pragma once

#include <string>

#include "platform/dos/Video.h"
#include "host/terminal/TermColor.h"

namespace host::terminal {

// The rows as lines for the terminal's main screen (each ends with the pens reset and
// CR LF), cut to `columns` characters.
std::string FinalTextScreen(const dos::Video& video, ColorDepth depth, int columns);

}  // namespace host::terminal
