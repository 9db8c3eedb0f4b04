// The PC's 80x25 text screen as terminal cells: CP437 characters as their Unicode
// counterparts, attributes as pens (colour, or the monochrome display's intensity,
// underline and reverse), the cursor where and as the video BIOS shows it. The screen
// sits at the terminal's top left; a terminal too small for it gets a notice instead.
#pragma once

#include "platform/dos/Video.h"
#include "host/terminal/CellGrid.h"

namespace host::terminal {

// Fills `grid` (already sized to the terminal) with the PC's text screen.
void DrawTextScreen(const dos::Video& video, ColorDepth depth, CellGrid& grid);

// The terminal cell for one PC text cell.
TermCell TextCellToTerm(dos::TextCell cell, bool mono, ColorDepth depth);

// Fills `grid` with a centred notice that the terminal is smaller than `needColumns` x
// `needRows`, naming its size.
void DrawTooSmallNotice(int needColumns, int needRows, CellGrid& grid);

}  // namespace host::terminal
