// The texts of the library's status codes, as GraphErrorMsg gives them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bgi {

// `driverFile` and `fontFile` are the last driver and font file names looked for; they
// stand in the texts of -3, -4, -8 and -13.
std::string ErrorText(int16_t code, std::string_view driverFile, std::string_view fontFile);

}  // namespace bgi
