// Hand-made expected text screens: 80x25 cells that start blank in one attribute and
// get texts put at given columns and rows in given attributes. Comparison with the
// PC's screen names the first cell that differs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/Video.h"

namespace demotest {

// CP437 characters the screens use.
inline constexpr char Heart = '\x03';
inline const std::string BoxTop = "\xDA" + std::string(29, '\xC4') + "\xBF";
inline const std::string BoxSide = "\xB3" + std::string(29, ' ') + "\xB3";
inline const std::string BoxBottom = "\xC0" + std::string(29, '\xC4') + "\xD9";

class ExpectedScreen {
 public:
  explicit ExpectedScreen(uint8_t blankAttr = 0x07);
  // Puts `text` (CP437) from `column` of `row` on, and returns the column after it.
  int Put(int column, int row, std::string_view text, uint8_t attr);
  // The banner of the demo, top border on `row`, in colour (or all in `monoAttr`).
  void PutBanner(int row, bool color = true, uint8_t monoAttr = 0x07);
  // Empty when `video`'s text cells match; else the first differing cell described.
  std::string Compare(const dos::Video& video) const;

 private:
  dos::TextCell cells_[dos::TextRows][dos::TextColumns];
};

// One row of the screen as CP437 bytes, 80 of them.
std::string RowText(const dos::Video& video, int row);

}  // namespace demotest
