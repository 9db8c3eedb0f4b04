// The final text screen as plain lines. Trailing blanks on a black background are left
// out, so that a narrower terminal or a copy of the lines does not fill with spaces.
//
// A terminal too small for the screen's text (a summary box cut through, its right half
// gone) gets the text alone instead: the frames left out, each row's fields (the runs of
// text between wide gaps) laid out from the left and wrapped at the terminal's width,
// the PC's black background left to the terminal's own.
#include "host/terminal/FinalScreen.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "host/terminal/ScreenWriter.h"
#include "host/terminal/TextView.h"
#include "platform/dos/TextScreen.h"

namespace host::terminal {

namespace {

bool BlankCharacter(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 0xFF; }

// A blank that shows nothing but black: no background colour, no underline.
bool Plain(dos::TextCell cell, bool mono) {
  const dos::CellLook look = dos::LookOfAttribute(cell.attr, mono);
  return BlankCharacter(cell.ch) && look.background == 0 && !look.underline;
}

// Code page 437's line and box drawing characters, from the light vertical to the
// light down-and-right corner.
bool FrameCharacter(uint8_t ch) { return ch >= 0xB3 && ch <= 0xDA; }

// How far a row's characters reach, blanks not counted however they are coloured.
int TextEnd(const dos::Video& video, int row) {
  int end = 0;
  for (int column = 1; column <= dos::TextColumns; ++column) {
    if (!BlankCharacter(video.Cell(column, row).ch)) end = column;
  }
  return end;
}

// Where a row's first character stands, blanks not counted; past the row when it has none.
int TextStart(const dos::Video& video, int row) {
  for (int column = 1; column <= dos::TextColumns; ++column) {
    if (!BlankCharacter(video.Cell(column, row).ch)) return column;
  }
  return dos::TextColumns + 1;
}

// One row of the PC's screen as it stands from column `first`, cut to `width` columns.
void AppendRow(const dos::Video& video, ColorDepth depth, int row, int first, int width, std::string& out) {
  int end = 0;
  const int last = std::min(dos::TextColumns, first + width - 1);
  for (int column = first; column <= last; ++column) {
    if (!Plain(video.Cell(column, row), video.MonoText())) end = column;
  }
  std::optional<TermCell> pens;
  for (int column = first; column <= end; ++column) {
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

// A run of a row's cells between gaps of two blanks or more.
using Field = std::vector<dos::TextCell>;

std::vector<Field> FieldsOf(const dos::Video& video, int row) {
  std::vector<Field> fields;
  Field field;
  int blanks = 0;
  for (int column = 1; column <= dos::TextColumns + 2; ++column) {
    dos::TextCell cell = column <= dos::TextColumns ? video.Cell(column, row) : dos::TextCell{' ', 0x07};
    if (FrameCharacter(cell.ch)) cell.ch = ' ';
    if (BlankCharacter(cell.ch)) {
      if (++blanks == 2 && !field.empty()) {
        while (!field.empty() && BlankCharacter(field.back().ch)) field.pop_back();
        fields.push_back(field);
        field.clear();
      }
      if (blanks < 2 && !field.empty()) field.push_back(cell);
      continue;
    }
    blanks = 0;
    field.push_back(cell);
  }
  return fields;
}

// The text of the screen's rows, wrapped at `width`: each line its cells, an empty one
// a blank line.
std::vector<Field> LaidOut(const dos::Video& video, int lastRow, int width) {
  std::vector<Field> lines;
  const dos::TextCell gap{' ', 0x07};
  for (int row = 1; row <= lastRow; ++row) {
    const std::vector<Field> fields = FieldsOf(video, row);
    if (fields.empty()) {
      // One blank line between blocks of text, none before the first; a row of a box
      // that holds only its frame is no gap.
      if (TextEnd(video, row) == 0 && !lines.empty() && !lines.back().empty()) lines.emplace_back();
      continue;
    }
    Field line;
    for (const Field& field : fields) {
      // Words of the field, where it is wider than the terminal: split at its blanks,
      // and a word wider than the terminal cut.
      std::vector<Field> words;
      if (static_cast<int>(field.size()) <= width) {
        words.push_back(field);
      } else {
        Field word;
        for (const dos::TextCell& cell : field) {
          if (BlankCharacter(cell.ch)) {
            if (!word.empty()) words.push_back(word);
            word.clear();
          } else {
            word.push_back(cell);
            if (static_cast<int>(word.size()) == width) {
              words.push_back(word);
              word.clear();
            }
          }
        }
        if (!word.empty()) words.push_back(word);
      }
      for (size_t w = 0; w < words.size(); ++w) {
        const size_t separator = line.empty() ? 0 : (w == 0 ? 2 : 1);
        if (!line.empty() && line.size() + separator + words[w].size() > static_cast<size_t>(width)) {
          lines.push_back(line);
          line.clear();
        }
        if (!line.empty()) line.insert(line.end(), w == 0 ? 2 : 1, gap);
        line.insert(line.end(), words[w].begin(), words[w].end());
      }
    }
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The lines of LaidOut in the cells' colours, on the terminal's own background where the
// PC's was black.
std::string TextAlone(const dos::Video& video, ColorDepth depth, int lastRow, int width) {
  std::string out;
  for (const Field& line : LaidOut(video, lastRow, width)) {
    std::optional<TermCell> pens;
    for (const dos::TextCell& cell : line) {
      TermCell term = TextCellToTerm(cell, video.MonoText(), depth);
      const bool blackBackground = dos::LookOfAttribute(cell.attr, video.MonoText()).background == 0;
      TermCell style = term;
      style.ch = U' ';
      if (BlankCharacter(cell.ch) && blackBackground && !term.underline) {
        // A gap: nothing to show but the terminal's background.
        if (pens) out += "\x1b[0m";
        pens.reset();
        out += ' ';
        continue;
      }
      if (!pens || *pens != style) {
        out += "\x1b[0;";
        if (term.blink) out += "5;";
        if (term.underline) out += "4;";
        AppendPenParameters(out, term.fg, false);
        if (!blackBackground) {
          out += ';';
          AppendPenParameters(out, term.bg, true);
        }
        out += 'm';
        pens = style;
      }
      AppendUtf8(out, term.ch);
    }
    if (pens) out += "\x1b[0m";
    out += "\r\n";
  }
  return out;
}

}  // namespace

std::string FinalTextScreen(const dos::Video& video, ColorDepth depth, int columns, int rows) {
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

  // Coloured blanks may be cut at the edges; text may not. Text that reaches past the
  // right edge is moved left as far as it must, when the rows' common indent allows it.
  // The prompt needs a row too.
  int textEnd = 0, textStart = dos::TextColumns + 1;
  for (int row = 1; row <= lastRow; ++row) {
    textEnd = std::max(textEnd, TextEnd(video, row));
    textStart = std::min(textStart, TextStart(video, row));
  }
  const int shift = std::max(0, textEnd - width);
  if (shift >= textStart || (rows > 0 && lastRow >= rows)) return TextAlone(video, depth, lastRow, width);

  std::string out;
  for (int row = 1; row <= lastRow; ++row) AppendRow(video, depth, row, 1 + shift, width, out);
  return out;
}

}  // namespace host::terminal
