// Terminal detection.
#include "host/terminal/Capabilities.h"

#include <chafa.h>
#include <sys/ioctl.h>

#include <string_view>

namespace host::terminal {

ColorDepth DetectColorDepth(const char* colorTerm, const char* term) {
  const std::string_view colors = colorTerm ? colorTerm : "";
  const std::string_view type = term ? term : "";
  if (colors == "truecolor" || colors == "24bit" || type.ends_with("-direct")) return ColorDepth::TrueColor;
  if (type.find("256") != std::string_view::npos) return ColorDepth::Indexed256;
  return ColorDepth::Ansi16;
}

PixelMode DetectPixelMode(const TerminalSize& size) {
  if (size.cellWidthPx <= 0 || size.cellHeightPx <= 0) return PixelMode::Symbols;
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), nullptr);
  if (!info) return PixelMode::Symbols;
  PixelMode mode = PixelMode::Symbols;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
    mode = PixelMode::Kitty;
  } else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
    mode = PixelMode::Sixel;
  }
  chafa_term_info_unref(info);
  return mode;
}

TerminalSize QueryTerminalSize(int fd) {
  TerminalSize size;
  winsize window{};
  if (ioctl(fd, TIOCGWINSZ, &window) == 0) {
    if (window.ws_col > 0) size.columns = window.ws_col;
    if (window.ws_row > 0) size.rows = window.ws_row;
    if (window.ws_xpixel > 0 && window.ws_ypixel > 0 && window.ws_col > 0 && window.ws_row > 0) {
      size.cellWidthPx = window.ws_xpixel / window.ws_col;
      size.cellHeightPx = window.ws_ypixel / window.ws_row;
    }
  }
  return size;
}

}  // namespace host::terminal
