// The four-line title banner of the text screens.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr std::string_view ProgramTitle = "Kaleidrome Figures Revue";

// Draws on rows `row` to `row` + 3, columns 11 to 69; leaves the cursor in column 1
// of row `row` + 4 and, on a colour display, colour 13 in force.
void ShowBanner(int16_t row);
