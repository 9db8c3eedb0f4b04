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
  // The BIOS cursor: scan lines first to last of a character cell (8 lines in the
  // colour modes' CGA-compatible terms, 14 on the monochrome display). A start line
  // past the end line shows no cursor on EGA and VGA.
  const dos::Cursor& cursor = video.CursorState();
  const int cellLines = video.MonoText() ? 14 : 8;
  TermCursor& shown = grid.cursor;
  shown.visible = !cursor.hidden && cursor.firstLine <= cursor.lastLine;
  shown.column = cursor.column - 1;
  shown.row = cursor.row - 1;
  const int lines = cursor.lastLine - cursor.firstLine + 1;
  shown.shape = 2 * lines > cellLines ? CursorShape::Block : CursorShape::Underline;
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
