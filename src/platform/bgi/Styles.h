// The library's numbered styles as it keeps them: the twelve predefined fill patterns,
// the line styles, the text justifications and directions, numbered as Graph.h names
// them for the library's callers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/bgi/Graph.h"
#include "platform/bgi/raster/Canvas.h"

namespace bgi {

enum class FillStyle : uint16_t {
  Empty = EmptyFill, Solid = SolidFill, Lines = LineFill, LightSlashes = LtSlashFill, Slashes = SlashFill,
  Backslashes = BkSlashFill, LightBackslashes = LtBkSlashFill, Hatch = HatchFill, CrossHatch = XHatchFill,
  Interleave = InterleaveFill, WideDots = WideDotFill, CloseDots = CloseDotFill,
};
inline constexpr uint16_t FillStyleCount = CloseDotFill + 1;

enum class LineStyle : uint16_t {
  Solid = SolidLn, Dotted = DottedLn, Centre = CenterLn, Dashed = DashedLn, User = UserBitLn,
};

enum class HorizontalJustify : uint16_t { Left = LeftText, Centre = CenterText, Right = RightText };
enum class VerticalJustify : uint16_t { Bottom = BottomText, Centre = CenterText, Top = TopText };
enum class TextDirection : uint16_t { Horizontal = HorizDir, Vertical = VertDir };

// The 8x8 bitmap of a predefined pattern; nothing for a number above 11.
std::optional<raster::FillPattern> PredefinedFillPattern(uint16_t style);
// The 16-bit pattern of a line style, `userPattern` for style 4; nothing above 4.
std::optional<uint16_t> LineStylePattern(uint16_t style, uint16_t userPattern);

}  // namespace bgi
