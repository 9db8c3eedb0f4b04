// Whole decimal numbers in the command's texts (options, key scripts, run files): digits
// only, no sign, no blanks, at most `max`.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

inline std::optional<uint64_t> ParseDecimal(std::string_view text, uint64_t max) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(ch - '0');
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace host
