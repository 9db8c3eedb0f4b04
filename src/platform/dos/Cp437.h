// Code page 437, the PC's character set, as Unicode: for the screen dump and for
// displays that show the text screen as characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dos {

// The Unicode counterpart of CP437 code `ch`. Code 0 maps to U+0020, as a blank cell.
char32_t Cp437ToUnicode(uint8_t ch);
// The CP437 code above 127 whose character is `codepoint` (é is 130, £ is 156); empty
// for ASCII and for characters CP437 does not have.
std::optional<uint8_t> UnicodeToCp437High(char32_t codepoint);
// Appends the UTF-8 form of CP437 code `ch` to `out`.
void AppendCp437AsUtf8(std::string& out, uint8_t ch);

}  // namespace dos
