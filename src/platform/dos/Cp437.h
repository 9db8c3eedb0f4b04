// Code page 437, the PC's character set, as Unicode: for the screen dump and for
// displays that show the text screen as characters.
#pragma once

#include <cstdint>
#include <string>

namespace dos {

// The Unicode counterpart of CP437 code `ch`. Code 0 maps to U+0020, as a blank cell.
char32_t Cp437ToUnicode(uint8_t ch);
// Appends the UTF-8 form of CP437 code `ch` to `out`.
void AppendCp437AsUtf8(std::string& out, uint8_t ch);

}  // namespace dos
