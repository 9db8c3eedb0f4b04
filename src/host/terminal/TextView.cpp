// The text screen's cells and cursor in terminal terms.
//
// Attribute byte: bit 7 blink, bits 4-6 background, bits 0-3 foreground (colour).
// On the monochrome display the same byte means: 07 normal, 0F bright, 01 underlined,
// 70 reverse, 00 invisible; the intensity bit 3 brightens any of them.
#include "host/terminal/TextView.h"

#include <algorithm>
#include <string>

#include "platform/dos/Cp437.h"

namespace host::terminal {

namespace {

TermCell MonoCell(uint8_t attr, ColorDepth depth) {
  const int fore = attr & 0x07;
  const int back = attr >> 4 & 0x07;
  const bool bright = (attr & 0x08) != 0;
  TermCell cell;
  cell.blink = (attr & 0x80) != 0;
  const Pen black = PenForPcColor(0, depth);
  const Pen lit = PenForPcColor(bright ? 15 : 7, depth);
  if (back == 7 && fore == 0) {  // reverse video
    cell.fg = black;
    cell.bg = PenForPcColor(7, depth);
  } else if (back == 0 && fore == 0) {  // invisible
    cell.fg = black;
    cell.bg = black;
  } else {
    cell.fg = lit;
    cell.bg = black;
    cell.underline = fore == 1;
  }
  return cell;
}

}  // namespace

TermCell TextCellToTerm(dos::TextCell textCell, bool mono, ColorDepth depth) {
  TermCell cell;
  if (mono) {
    cell = MonoCell(textCell.attr, depth);
  } else {
    cell.fg = PenForPcColor(textCell.attr & 0x0F, depth);
    cell.bg = PenForPcColor(textCell.attr >> 4 & 0x07, depth);
    cell.blink = (textCell.attr & 0x80) != 0;
  }
  cell.ch = dos::Cp437ToUnicode(textCell.ch);
  return cell;
}

TextWindow FitTextScreen(const dos::Video& video, int columns, int rows) {
  TextWindow window;
  if (columns < dos::TextColumns || rows < MinTextRows) return window;
  window.fits = true;
  window.rows = std::min(rows, dos::TextRows);
  window.left = (columns - dos::TextColumns) / 2;
  window.top = (rows - window.rows) / 2;
  if (window.rows == dos::TextRows) return window;
  // Blank rows at the bottom are left out first; if that is not enough, the window
  // follows the cursor's row.
  auto blank = [&video](int row) {
    for (int column = 1; column <= dos::TextColumns; ++column) {
      const dos::TextCell cell = video.Cell(column, row);
      const bool empty = cell.ch == 0 || cell.ch == ' ' || cell.ch == 0xFF;
      if (!empty || (cell.attr & 0x70) != 0) return false;
    }
    return true;
  };
  int used = dos::TextRows;
  while (used > 0 && blank(used)) --used;
  if (used <= window.rows) return window;
  const int cursorRow = video.CursorState().row - 1;
  window.firstRow = std::clamp(cursorRow - window.rows + 1, 0, dos::TextRows - window.rows);
  return window;
}

void DrawTextScreen(const dos::Video& video, ColorDepth depth, CellGrid& grid) {
  const TextWindow window = FitTextScreen(video, grid.Width(), grid.Height());
  if (!window.fits) {
    DrawTooSmallNotice("80x25 screen", dos::TextColumns, MinTextRows, grid);
    return;
  }
  TermCell outside;
  outside.fg = PenForPcColor(7, depth);
  outside.bg = PenForPcColor(0, depth);
  grid.Fill(outside);
  for (int i = 0; i < window.rows; ++i) {
    for (int column = 1; column <= dos::TextColumns; ++column) {
      grid.At(window.left + column - 1, window.top + i) =
          TextCellToTerm(video.Cell(column, window.firstRow + i + 1), video.MonoText(), depth);
    }
  }
  // The BIOS cursor: scan lines first to last of a character cell (8 lines in the
  // colour modes' CGA-compatible terms, 14 on the monochrome display). A start line
  // past the end line shows no cursor on EGA and VGA.
  const dos::Cursor& cursor = video.CursorState();
  const int cellLines = video.MonoText() ? 14 : 8;
  TermCursor& shown = grid.cursor;
  const int row = cursor.row - 1 - window.firstRow;
  shown.visible = !cursor.hidden && cursor.firstLine <= cursor.lastLine && row >= 0 && row < window.rows;
  shown.column = window.left + cursor.column - 1;
  shown.row = window.top + std::clamp(row, 0, window.rows - 1);
  const int lines = cursor.lastLine - cursor.firstLine + 1;
  shown.shape = 2 * lines > cellLines ? CursorShape::Block : CursorShape::Underline;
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
