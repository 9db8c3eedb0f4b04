// Turns the terminal's screen from what was last sent into what a CellGrid says, with
// as little output as it can: only changed cells, a cursor move only where the next
// cell is not where the cursor already stands, an SGR only where the pens change.
#pragma once

#include <optional>
#include <string>

#include "platform/dos/Utf8.h"
#include "host/terminal/CellGrid.h"

namespace host::terminal {

class ScreenWriter {
 public:
  // Appends to `out` what turns the screen into `next`, and remembers `next`.
  // Appends nothing when nothing changed.
  void Update(const CellGrid& next, std::string& out);
  // The screen's contents are unknown (just opened, resized, overwritten by an image):
  // the next update draws every cell and sets the cursor afresh.
  void Invalidate();
  // The terminal's cursor moved or its pens changed behind the writer's back (an image
  // was sent): the next update positions and colours from scratch without redrawing.
  void ForgetCursorAndPens();

  const CellGrid& Shown() const { return shown_; }

 private:
  void MoveTo(int column, int row, std::string& out);
  void SetStyle(const TermCell& cell, std::string& out);
  void UpdateCursor(const TermCursor& cursor, std::string& out);

  CellGrid shown_;
  bool valid_ = false;
  // Where the terminal's cursor stands and which pens it draws with; empty when unknown.
  std::optional<int> atColumn_, atRow_;
  std::optional<TermCell> style_;
  std::optional<TermCursor> cursor_;
};

using dos::AppendUtf8;

// Appends the SGR sequence that selects `cell`'s pens, blink and underline, with
// every other attribute reset.
void AppendCellStyle(std::string& out, const TermCell& cell);

}  // namespace host::terminal
