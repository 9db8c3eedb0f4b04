// The pattern bitmaps. A fill pattern is one byte a row, bit 7 the leftmost pixel,
// fixed to the screen. Slashes run from bottom left to top right ("/"):
//
//   light slashes     slashes (3 wide)   hatch             cross-hatch
//   . . . # . . . #   . . . . . # # #    # # # # # # # #   # . . . . . . #
//   . . # . . . # .   . . . . # # # .    # . . . # . . .   . # . . . . # .
//   . # . . . # . .   . . . # # # . .    # . . . # . . .   . . # . . # . .
//   # . . . # . . .   . . # # # . . .    # . . . # . . .   . . . # # . . .
//
// A line pattern is 16 bits, bit 15 the first pixel of the line:
//   dotted  1100110011001100   two on, two off
//   centre  1111111100011000   a long dash, a gap, a short dash, a gap
//   dashed  1111100011111000   five on, three off
#include "platform/bgi/Styles.h"

namespace bgi {

namespace {

constexpr std::array<raster::FillPattern, FillStyleCount> FillPatterns = {{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // lines
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},  // light slashes
    {0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1, 0x83},  // slashes
    {0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83, 0xC1},  // backslashes
    {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},  // light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross-hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleave
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
}};

constexpr std::array<uint16_t, 4> LinePatterns = {0xFFFF, 0xCCCC, 0xFF18, 0xF8F8};

}  // namespace

std::optional<raster::FillPattern> PredefinedFillPattern(uint16_t style) {
  if (style >= FillStyleCount) return std::nullopt;
  return FillPatterns[style];
}

std::optional<uint16_t> LineStylePattern(uint16_t style, uint16_t userPattern) {
  if (style == static_cast<uint16_t>(LineStyle::User)) return userPattern;
  if (style >= LinePatterns.size()) return std::nullopt;
  return LinePatterns[style];
}

}  // namespace bgi
