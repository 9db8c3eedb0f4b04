// libvterm behind the test's VtScreen.
#include "VtScreen.h"

#include <vterm.h>

#include "host/terminal/ScreenWriter.h"

namespace terminal_test {

namespace {

// The default flag is set beside the value, so a default colour never equals an explicit one of
// the same RGB.
VtColor ColorOf(const VTermColor& color) {
  VtColor out;
  out.isDefault = VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color);
  if (VTERM_COLOR_IS_INDEXED(&color)) {
    out.indexed = true;
    out.value = color.indexed.idx;
  } else {
    // Red 0x12, green 0x34 and blue 0x56 give 0x123456.
    out.value = static_cast<uint32_t>(color.rgb.red) << 16 | static_cast<uint32_t>(color.rgb.green) << 8 |
                color.rgb.blue;
  }
  return out;
}

// `user` is the cursorProps_ array of the screen that registered the callback; the slots are
// visible, shape, blinking, as the header's getters read them. Returning 1 tells libvterm the
// property was handled.
int TermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* flags = static_cast<int*>(user);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE: flags[0] = value->boolean; break;
    case VTERM_PROP_CURSORSHAPE: flags[1] = value->number; break;
    case VTERM_PROP_CURSORBLINK: flags[2] = value->boolean; break;
    default: break;
  }
  return 1;
}

}  // namespace

VtColor Rgb(uint32_t rgb) { return {false, false, rgb}; }
VtColor Indexed(uint32_t index) { return {true, false, index}; }

VtScreen::VtScreen(int columns, int rows) : columns_(columns), rows_(rows) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer to this table, so it must outlive the constructor. All screens can
  // share it because the state of each travels in the user pointer. Registering comes before the
  // reset so that the cursor properties the reset reports are caught.
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = TermProp;
  vterm_screen_set_callbacks(screen_, &callbacks, cursorProps_);
  vterm_screen_reset(screen_, 1);
}

// This frees the screen layer as well, which belongs to the VTerm.
VtScreen::~VtScreen() { vterm_free(vt_); }

void VtScreen::Feed(std::string_view bytes) {
  // The parser keeps its state between calls, so an escape sequence may be split across two feeds.
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

VtCell VtScreen::Cell(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  VtCell out;
  // A cell never written holds 0 and reads as a space. Only the first code point is kept;
  // combining marks are dropped.
  out.ch = cell.chars[0] ? static_cast<char32_t>(cell.chars[0]) : U' ';
  out.fg = ColorOf(cell.fg);
  out.bg = ColorOf(cell.bg);
  out.blink = cell.attrs.blink != 0;
  out.underline = cell.attrs.underline != 0;
  return out;
}

std::string VtScreen::RowText(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) host::terminal::AppendUtf8(text, Cell(column, row).ch);
  return text;
}

int VtScreen::CursorColumn() const {
  VTermPos pos;
  // The position comes from libvterm's state layer and is 0-based, like the arguments of Cell.
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

int VtScreen::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

}  // namespace terminal_test
