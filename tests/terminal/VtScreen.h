// A terminal in memory (libvterm) for reading back what the terminal display sends:
// each cell's character and colours, the cursor's position, visibility and shape.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace terminal_test {

struct VtColor {
  bool indexed = false;
  bool isDefault = false;
  uint32_t value = 0;  // RGB as 0xRRGGBB, or the palette index
  bool operator==(const VtColor&) const = default;
};

struct VtCell {
  char32_t ch = U' ';
  VtColor fg, bg;
  bool blink = false;
  bool underline = false;
};

VtColor Rgb(uint32_t rgb);
VtColor Indexed(uint32_t index);

class VtScreen {
 public:
  VtScreen(int columns, int rows);
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  void Feed(std::string_view bytes);
  VtCell Cell(int column, int row) const;  // 0-based
  // The row's characters as UTF-8, trailing blanks kept.
  std::string RowText(int row) const;
  int CursorColumn() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursorProps_[0] != 0; }
  int CursorShape() const { return cursorProps_[1]; }  // libvterm's: 1 block, 2 underline
  bool CursorBlinks() const { return cursorProps_[2] != 0; }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int columns_, rows_;
  // What libvterm last said of the cursor: visible, shape, blinking.
  int cursorProps_[3] = {1, 1, 0};
};

}  // namespace terminal_test
