// The library's numbered styles: the twelve predefined fill patterns, the line styles
// and the text justifications, with the numbers that the library's callers pass.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/bgi/raster/Canvas.h"

namespace bgi {

enum class FillStyle : uint16_t {
  Empty = 0, Solid = 1, Lines = 2, LightSlashes = 3, Slashes = 4, Backslashes = 5,
  LightBackslashes = 6, Hatch = 7, CrossHatch = 8, Interleave = 9, WideDots = 10, CloseDots = 11,
};
inline constexpr uint16_t FillStyleCount = 12;

enum class LineStyle : uint16_t { Solid = 0, Dotted = 1, Centre = 2, Dashed = 3, User = 4 };

enum class HorizontalJustify : uint16_t { Left = 0, Centre = 1, Right = 2 };
enum class VerticalJustify : uint16_t { Bottom = 0, Centre = 1, Top = 2 };
enum class TextDirection : uint16_t { Horizontal = 0, Vertical = 1 };

// The 8x8 bitmap of a predefined pattern; nothing for a number above 11.
std::optional<raster::FillPattern> PredefinedFillPattern(uint16_t style);
// The 16-bit pattern of a line style, `userPattern` for style 4; nothing above 4.
std::optional<uint16_t> LineStylePattern(uint16_t style, uint16_t userPattern);

}  // namespace bgi
