// The screen writer's diff and its escape sequences (ECMA-48 / xterm: CUP, SGR, DECTCEM,
// DECSCUSR).
#include "host/terminal/ScreenWriter.h"

namespace host::terminal {

void ScreenWriter::Invalidate() {
  valid_ = false;
  ForgetCursorAndPens();
  cursor_.reset();
}

void ScreenWriter::ForgetCursorAndPens() {
  atColumn_.reset();
  atRow_.reset();
  style_.reset();
}

void ScreenWriter::MoveTo(int column, int row, std::string& out) {
  if (atColumn_ == column && atRow_ == row) return;
  out += "\x1b[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(column + 1);
  out += 'H';
  atColumn_ = column;
  atRow_ = row;
}

void ScreenWriter::SetStyle(const TermCell& cell, std::string& out) {
  if (style_ && style_->fg == cell.fg && style_->bg == cell.bg && style_->blink == cell.blink &&
      style_->underline == cell.underline) {
    return;
  }
  AppendCellStyle(out, cell);
  style_ = cell;
}

void AppendCellStyle(std::string& out, const TermCell& cell) {
  // A full SGR each time: "0" first, so no attribute of the previous pen lingers.
  out += "\x1b[0;";
  if (cell.blink) out += "5;";
  if (cell.underline) out += "4;";
  AppendPenParameters(out, cell.fg, false);
  out += ';';
  AppendPenParameters(out, cell.bg, true);
  out += 'm';
}

void ScreenWriter::UpdateCursor(const TermCursor& cursor, std::string& out) {
  const bool wasVisible = cursor_ && cursor_->visible;
  if (cursor.visible) {
    MoveTo(cursor.column, cursor.row, out);
    if (!cursor_ || cursor_->shape != cursor.shape || !wasVisible) {
      // DECSCUSR: 1 blinking block, 3 blinking underline, as the PC's cursor blinks.
      out += cursor.shape == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
    }
    if (!wasVisible) out += "\x1b[?25h";
  } else if (wasVisible || !cursor_) {
    out += "\x1b[?25l";
  }
  cursor_ = cursor;
}

void ScreenWriter::Update(const CellGrid& next, std::string& out) {
  const size_t before = out.size();
  const bool redraw = !valid_ || shown_.Width() != next.Width() || shown_.Height() != next.Height();
  bool hidCursor = false;
  for (int row = 0; row < next.Height(); ++row) {
    for (int column = 0; column < next.Width(); ++column) {
      const TermCell& cell = next.At(column, row);
      if (!redraw && shown_.At(column, row) == cell) continue;
      if (!redraw) shown_.At(column, row) = cell;
      if (!hidCursor && cursor_ && cursor_->visible) {
        // Drawing with the cursor on shows it flitting about the screen.
        out += "\x1b[?25l";
        cursor_->visible = false;
      }
      hidCursor = true;
      MoveTo(column, row, out);
      SetStyle(cell, out);
      AppendUtf8(out, cell.ch);
      // At the right edge the terminal's cursor waits to wrap: where it stands then
      // differs between terminals, so the next cell is placed explicitly.
      if (column + 1 < next.Width()) {
        atColumn_ = column + 1;
      } else {
        atColumn_.reset();
      }
    }
  }
  if (out.size() != before || !cursor_ || *cursor_ != next.cursor) UpdateCursor(next.cursor, out);
  // What the terminal shows now: copied whole only when it was drawn whole, else cell by
  // cell above, as a frame changes few of a large grid's cells.
  if (redraw) shown_ = next;
  shown_.cursor = next.cursor;
  valid_ = true;
}

}  // namespace host::terminal
