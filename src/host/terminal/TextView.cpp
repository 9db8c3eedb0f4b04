// The text screen's cells and cursor in terminal terms. How an attribute byte and the
// cursor look is the PC's rule (platform/dos/TextScreen.h); this file says it in pens,
// SGR attributes and the terminal's cursor shapes.
#include "host/terminal/TextView.h"

#include <algorithm>
#include <string>

#include "platform/dos/Cp437.h"
#include "platform/dos/TextScreen.h"

namespace host::terminal {

TermCell TextCellToTerm(dos::TextCell textCell, bool mono, ColorDepth depth, const std::vector<dos::Rgb>* colors) {
  const dos::CellLook look = dos::LookOfAttribute(textCell.attr, mono);
  TermCell cell;
  auto pen = [&](int color) {
    return colors ? PenForRgb((*colors)[static_cast<size_t>(color & 0x0F)], depth) : PenForPcColor(color, depth);
  };
  cell.fg = pen(look.foreground);
  cell.bg = pen(look.background);
  cell.underline = look.underline;
  cell.blink = look.blink;
  cell.ch = dos::Cp437ToUnicode(textCell.ch);
  return cell;
}

TextWindow FitTextScreen(const stage::ShownFrame& frame, int columns, int rows) {
  TextWindow window;
  if (columns < dos::TextColumns || rows < MinTextRows) return window;
  window.fits = true;
  window.rows = std::min(rows, dos::TextRows);
  window.left = (columns - dos::TextColumns) / 2;
  window.top = (rows - window.rows) / 2;
  if (window.rows == dos::TextRows) return window;
  // Blank rows at the bottom are left out first; if that is not enough, the window
  // follows the cursor's row.
  auto blank = [&frame](int row) {
    for (int column = 1; column <= dos::TextColumns; ++column) {
      const dos::TextCell cell = frame.Cell(column, row);
      const bool empty = cell.ch == 0 || cell.ch == ' ' || cell.ch == 0xFF;
      if (!empty || (cell.attr & 0x70) != 0) return false;
    }
    return true;
  };
  int used = dos::TextRows;
  while (used > 0 && blank(used)) --used;
  if (used <= window.rows) return window;
  const int cursorRow = frame.CursorState().row - 1;
  window.firstRow = std::clamp(cursorRow - window.rows + 1, 0, dos::TextRows - window.rows);
  return window;
}

void DrawTextScreen(const stage::ShownFrame& frame, ColorDepth depth, CellGrid& grid) {
  const TextWindow window = FitTextScreen(frame, grid.Width(), grid.Height());
  if (!window.fits) {
    DrawTooSmallNotice("80x25 screen", dos::TextColumns, MinTextRows, grid);
    return;
  }
  // The frame's colours are the 16 text colours; a monochrome monitor's phosphor makes
  // them differ, and then they are drawn as they are, else as the terminal's own 16.
  const std::vector<dos::Rgb>& frameColors = frame.Palette();
  const auto& standard = dos::StandardColors();
  const bool tinted =
      frameColors.size() >= standard.size() && !std::equal(standard.begin(), standard.end(), frameColors.begin());
  const std::vector<dos::Rgb>* colors = tinted ? &frameColors : nullptr;
  TermCell outside;
  outside.fg = PenForPcColor(7, depth);
  outside.bg = PenForPcColor(0, depth);
  grid.Fill(outside);
  for (int i = 0; i < window.rows; ++i) {
    for (int column = 1; column <= dos::TextColumns; ++column) {
      grid.At(window.left + column - 1, window.top + i) =
          TextCellToTerm(frame.Cell(column, window.firstRow + i + 1), frame.MonoText(), depth, colors);
    }
  }
  // The terminal has two cursor shapes: a cursor over more than half the cell's scan
  // lines is a block, a lower one an underline.
  const dos::CursorLook cursor = dos::CursorLookOf(frame.CursorState(), frame.MonoText());
  TermCursor& shown = grid.cursor;
  const int row = cursor.row - 1 - window.firstRow;
  shown.visible = cursor.visible && row >= 0 && row < window.rows;
  shown.column = window.left + cursor.column - 1;
  shown.row = window.top + std::clamp(row, 0, window.rows - 1);
  const int lines = cursor.lastLine - cursor.firstLine + 1;
  shown.shape = 2 * lines > cursor.cellLines ? CursorShape::Block : CursorShape::Underline;
}

void DrawTooSmallNotice(const std::string& what, int needColumns, int needRows, CellGrid& grid) {
  TermCell blank;
  grid.Fill(blank);
  grid.cursor = TermCursor{};
  const std::string size = std::to_string(grid.Width()) + "x" + std::to_string(grid.Height());
  const std::string need = std::to_string(needColumns) + "x" + std::to_string(needRows);
  // Longest first; the first that fits is shown.
  const std::string lines[][3] = {
      {"The PC's " + what + " needs at least " + need + ".",
       "This one is " + size + ": please enlarge it.", "Esc quits."},
      {"Terminal too small: " + size, "Needs " + need + ".", "Esc quits."},
      {"Too small", need, "Esc quits"},
      {size, "Esc quits", ""},
  };
  for (const auto& text : lines) {
    const int width = static_cast<int>(std::max({text[0].size(), text[1].size(), text[2].size()}));
    if (width > grid.Width() && &text != &lines[3]) continue;
    const int rows = std::min(grid.Height(), text[2].empty() ? 2 : 3);
    const int top = std::max(0, (grid.Height() - rows) / 2);
    TermCell style;
    style.fg = Pen::Index(15);
    for (int i = 0; i < rows; ++i) {
      const int left = std::max(0, (grid.Width() - static_cast<int>(text[i].size())) / 2);
      grid.Put(left, top + i, text[i].c_str(), style);
    }
    return;
  }
}

}  // namespace host::terminal
