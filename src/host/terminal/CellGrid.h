// What the terminal's screen should show: a grid of character cells, each a Unicode
// character with its pens and attributes, and the cursor. The text and picture views
// fill one in; the screen writer turns the difference between two into output.
#pragma once

#include <cstdint>
#include <vector>

#include "host/terminal/TermColor.h"

namespace host::terminal {

struct TermCell {
  char32_t ch = U' ';
  Pen fg = Pen::Index(7);
  Pen bg = Pen::Index(0);
  bool blink = false;
  bool underline = false;
  bool operator==(const TermCell&) const = default;
};

enum class CursorShape : uint8_t { Underline, Block };

struct TermCursor {
  bool visible = false;
  int column = 0;  // 0-based
  int row = 0;
  CursorShape shape = CursorShape::Underline;
  bool operator==(const TermCursor&) const = default;
};

class CellGrid {
 public:
  CellGrid() = default;
  CellGrid(int width, int height, TermCell fill = {})
      : width_(width), height_(height), cells_(static_cast<size_t>(width * height), fill) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  TermCell& At(int column, int row) { return cells_[static_cast<size_t>(row * width_ + column)]; }
  const TermCell& At(int column, int row) const { return cells_[static_cast<size_t>(row * width_ + column)]; }
  bool Contains(int column, int row) const {
    return column >= 0 && row >= 0 && column < width_ && row < height_;
  }
  void Fill(TermCell cell) { cells_.assign(cells_.size(), cell); }
  // Writes `text` (ASCII) from (column, row) on, clipped at the grid's edges.
  void Put(int column, int row, const char* text, TermCell style);

  TermCursor cursor;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TermCell> cells_;
};

inline void CellGrid::Put(int column, int row, const char* text, TermCell style) {
  for (; *text; ++text, ++column) {
    if (!Contains(column, row)) continue;
    style.ch = static_cast<unsigned char>(*text);
    At(column, row) = style;
  }
}

}  // namespace host::terminal
