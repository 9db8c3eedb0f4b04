// The final text screen as plain lines. Trailing blanks on a black background are left
// out, so that a narrower terminal or a copy of the lines does not fill with spaces.
#include "host/terminal/FinalScreen.h"

#include <algorithm>
#include <optional>

#include "host/terminal/ScreenWriter.h"
#include "host/terminal/TextView.h"
#include "platform/dos/TextScreen.h"

namespace host::terminal {

namespace {

// A blank that shows nothing but black: no background colour, no underline.
bool Plain(dos::TextCell cell, bool mono) {
  const dos::CellLook look = dos::LookOfAttribute(cell.attr, mono);
  return (cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF) && look.background == 0 && !look.underline;
}

}  // namespace

std::string FinalTextScreen(const dos::Video& video, ColorDepth depth, int columns) {
  int lastRow = 0;
  for (int row = 1; row <= dos::TextRows; ++row) {
    for (int column = 1; column <= dos::TextColumns; ++column) {
      if (!Plain(video.Cell(column, row), video.MonoText())) lastRow = row;
    }
  }
  const dos::Cursor& cursor = video.CursorState();
  // The prompt goes where the PC's cursor is: on its row if text stands left of it,
  // else the row is left to the prompt.
  lastRow = std::max(lastRow, cursor.column > 1 ? cursor.row : cursor.row - 1);
  const int width = std::clamp(columns, 1, dos::TextColumns);

  std::string out;
  for (int row = 1; row <= lastRow; ++row) {
    int end = 0;
    for (int column = 1; column <= width; ++column) {
      if (!Plain(video.Cell(column, row), video.MonoText())) end = column;
    }
    std::optional<TermCell> pens;
    for (int column = 1; column <= end; ++column) {
      const TermCell cell = TextCellToTerm(video.Cell(column, row), video.MonoText(), depth);
      TermCell style = cell;
      style.ch = U' ';
      if (!pens || *pens != style) {
        AppendCellStyle(out, cell);
        pens = style;
      }
      AppendUtf8(out, cell.ch);
    }
    if (pens) out += "\x1b[0m";
    out += "\r\n";
  }
  return out;
}

}  // namespace host::terminal
