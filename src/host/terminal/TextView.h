// The PC's 80x25 text screen as terminal cells: CP437 characters as their Unicode
// counterparts, attributes as pens (colour, or the monochrome display's intensity,
// underline and reverse), the cursor where and as the video BIOS shows it. The screen
// is centred; a terminal of fewer than 25 rows shows 25 less its blank last rows, or,
// when those are not blank, the rows around the cursor; one narrower than 80 columns
// or lower than MinTextRows gets a notice instead, which says how to quit.
#pragma once

#include <vector>

#include <string>

#include "host/stage/Stage.h"
#include "platform/dos/Video.h"
#include "host/terminal/CellGrid.h"

namespace host::terminal {

inline constexpr int MinTextRows = 12;
// The smallest terminal a graphics picture is drawn into; below it, the notice.
inline constexpr int MinGraphicsColumns = 40;
inline constexpr int MinGraphicsRows = 12;

// Which of the PC's 25 rows a terminal shows, and where.
struct TextWindow {
  bool fits = false;
  int left = 0, top = 0;  // the first cell, 0-based
  int firstRow = 0;       // the first PC row shown, 0-based
  int rows = 0;           // how many are shown
};
TextWindow FitTextScreen(const stage::ShownFrame& frame, int columns, int rows);

// Fills `grid` (already sized to the terminal) with the text screen of the shown frame:
// its cells and cursor as presented, in the frame's 16 colours where the monitor tints
// them (a monochrome monitor's phosphor), else in the terminal's own 16.
void DrawTextScreen(const stage::ShownFrame& frame, ColorDepth depth, CellGrid& grid);

// The terminal cell for one PC text cell.
TermCell TextCellToTerm(dos::TextCell cell, bool mono, ColorDepth depth, const std::vector<dos::Rgb>* colors = nullptr);

// Fills `grid` with a centred notice that the terminal is smaller than `needColumns` x
// `needRows`, naming its size and that Esc quits.
// `what` names what cannot be shown ("80x25 screen").
void DrawTooSmallNotice(const std::string& what, int needColumns, int needRows, CellGrid& grid);

}  // namespace host::terminal
