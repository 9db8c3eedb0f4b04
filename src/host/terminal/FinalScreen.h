// The text screen left in the terminal after a normal end, as the PC leaves it for the
// DOS prompt: its rows in their colours, down to the last written row or the cursor,
// so that the shell's prompt comes on the row under them; in a terminal too small for
// it, its text without the frames.
#pragma once

#include <string>

#include "platform/dos/Video.h"
#include "host/terminal/TermColor.h"

namespace host::terminal {

// The rows as lines for the terminal's main screen (each ends with the pens reset and
// CR LF), cut to `columns` characters. When the text does not fit in `columns`, or the
// rows and the prompt's in `rows` (0: as many as it takes), the text alone, its frames
// left out and its lines wrapped to fit.
std::string FinalTextScreen(const dos::Video& video, ColorDepth depth, int columns, int rows = 0);

}  // namespace host::terminal
