// Text in graphics: the built-in 8x8 font (fonts::Glyph8x8) drawn horizontally or
// vertically, each glyph pixel scaled to size x size screen pixels, placed by the
// justification and clipped like every primitive.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/bgi/Styles.h"
#include "platform/bgi/raster/Canvas.h"

namespace bgi {

struct TextSettings {
  uint16_t font = 0;  // 0: the built-in 8x8 font, the only one the library has
  TextDirection direction = TextDirection::Horizontal;
  int size = 1;  // 1 to 10
  HorizontalJustify horizontal = HorizontalJustify::Left;
  VerticalJustify vertical = VerticalJustify::Top;
};

// The text's box: w = 8 * size * length along the text, h = 8 * size across it
// (swapped for vertical text). (x, y) is an edge or the middle of the box:
//   left: the box starts at x    centre: at x - w / 2    right: it ends just before x
//   top:  the box starts at y    centre: at y - h / 2    bottom: it ends just before y
// Vertical text reads from bottom to top, each glyph turned a quarter counter-clockwise.
// (x, y) are screen coordinates; only 1 bits are drawn, in `color`.
void DrawText(raster::Canvas& canvas, const raster::ViewPort& view, int x, int y, std::string_view text,
              const TextSettings& settings, uint8_t color);

}  // namespace bgi
