// The text screen's cells and cursor in terminal terms. How an attribute byte and the
// cursor look is the PC's rule (platform/dos/TextScreen.h); this file says it in pens,
// SGR attributes and the terminal's cursor shapes.
#include "host/terminal/TextView.h"

#include <algorithm>
#include <string>

#include "platform/dos/Cp437.h"
#include "platform/dos/TextScreen.h"

namespace host::terminal {

TermCell TextCellToTerm(dos::TextCell textCell, bool mono, ColorDepth depth) {
  const dos::CellLook look = dos::LookOfAttribute(textCell.attr, mono);
  TermCell cell;
  cell.fg = PenForPcColor(look.foreground, depth);
  cell.bg = PenForPcColor(look.background, depth);
  cell.underline = look.underline;
  cell.blink = look.blink;
  cell.ch = dos::Cp437ToUnicode(textCell.ch);
  return cell;
}

void DrawTextScreen(const dos::Video& video, ColorDepth depth, CellGrid& grid) {
  if (grid.Width() < dos::TextColumns || grid.Height() < dos::TextRows) {
    DrawTooSmallNotice(dos::TextColumns, dos::TextRows, grid);
    return;
  }
  TermCell outside;
  outside.fg = PenForPcColor(7, depth);
  outside.bg = PenForPcColor(0, depth);
  grid.Fill(outside);
  for (int row = 1; row <= dos::TextRows; ++row) {
    for (int column = 1; column <= dos::TextColumns; ++column) {
      grid.At(column - 1, row - 1) = TextCellToTerm(video.Cell(column, row), video.MonoText(), depth);
    }
  }
  // The terminal has two cursor shapes: a cursor over more than half the cell's scan
  // lines is a block, a lower one an underline.
  const dos::CursorLook cursor = dos::CursorLookOf(video);
  TermCursor& shown = grid.cursor;
  shown.visible = cursor.visible;
  shown.column = cursor.column - 1;
  shown.row = cursor.row - 1;
  const int lines = cursor.lastLine - cursor.firstLine + 1;
  shown.shape = 2 * lines > cursor.cellLines ? CursorShape::Block : CursorShape::Underline;
}

void DrawTooSmallNotice(int needColumns, int needRows, CellGrid& grid) {
  TermCell blank;
  grid.Fill(blank);
  grid.cursor = TermCursor{};
  const std::string size = std::to_string(grid.Width()) + "x" + std::to_string(grid.Height());
  const std::string need = std::to_string(needColumns) + "x" + std::to_string(needRows);
  // Longest first; the first that fits is shown.
  const std::string lines[][2] = {
      {"The PC's screen needs a terminal of " + need + ".", "This one is " + size + ": please enlarge it."},
      {"Terminal too small: " + size, "Needs " + need + "."},
      {"Too small", need},
      {size, ""},
  };
  for (const auto& pair : lines) {
    const int width = static_cast<int>(std::max(pair[0].size(), pair[1].size()));
    if (width > grid.Width() && &pair != &lines[3]) continue;
    const int rows = pair[1].empty() ? 1 : 2;
    const int top = std::max(0, (grid.Height() - rows) / 2);
    TermCell style;
    style.fg = Pen::Index(15);
    for (int i = 0; i < rows; ++i) {
      const int left = std::max(0, (grid.Width() - static_cast<int>(pair[i].size())) / 2);
      grid.Put(left, top + i, pair[i].c_str(), style);
    }
    return;
  }
}

}  // namespace host::terminal
