// Drawing text. Each 1 bit of a glyph becomes a size x size block, clipped to the
// viewport (when clipping is on) and to the framebuffer, then filled row by row.
#include "platform/bgi/Text.h"

#include <algorithm>

#include "platform/fonts/Fonts.h"

namespace bgi {

namespace {

struct Clip {
  int left, top, right, bottom;  // inclusive
};

void FillBlock(raster::Canvas& canvas, const Clip& clip, int x, int y, int size, uint8_t color) {
  const int x1 = std::max(x, clip.left), x2 = std::min(x + size - 1, clip.right);
  const int y1 = std::max(y, clip.top), y2 = std::min(y + size - 1, clip.bottom);
  if (x1 > x2 || y1 > y2) return;
  for (int row = y1; row <= y2; ++row) {
    uint8_t* line = canvas.pixels + static_cast<size_t>(row) * static_cast<size_t>(canvas.width);
    std::fill(line + x1, line + x2 + 1, color);
  }
}

}  // namespace

void DrawText(raster::Canvas& canvas, const raster::ViewPort& view, int x, int y, std::string_view text,
              const TextSettings& settings, uint8_t color) {
  if (text.empty() || canvas.pixels == nullptr) return;
  Clip clip{0, 0, canvas.width - 1, canvas.height - 1};
  if (view.clip) {
    clip.left = std::max(clip.left, view.left);
    clip.top = std::max(clip.top, view.top);
    clip.right = std::min(clip.right, view.right);
    clip.bottom = std::min(clip.bottom, view.bottom);
  }
  if (clip.left > clip.right || clip.top > clip.bottom) return;

  const int size = settings.size;
  const int cell = 8 * size;
  const long along = static_cast<long>(cell) * static_cast<long>(text.size());
  const bool vertical = settings.direction == TextDirection::Vertical;
  const long width = vertical ? cell : along;
  const long height = vertical ? along : cell;
  const long left = x - width * static_cast<long>(settings.horizontal) / 2;
  const long top = y - height * (2 - static_cast<long>(settings.vertical)) / 2;
  // Whole text outside the clip: nothing to do (this also keeps the arithmetic below
  // within int for any text length).
  if (left > clip.right || top > clip.bottom || left + width - 1 < clip.left || top + height - 1 < clip.top) return;

  for (size_t i = 0; i < text.size(); ++i) {
    const long offset = static_cast<long>(i) * cell;
    // The glyph cell's top left corner on the screen.
    const long cellX = vertical ? left : left + offset;
    const long cellY = vertical ? top + height - offset - cell : top;
    if (cellX > clip.right || cellY > clip.bottom || cellX + cell - 1 < clip.left || cellY + cell - 1 < clip.top) {
      continue;
    }
    const std::span<const uint8_t, 8> glyph = fonts::Glyph8x8(static_cast<uint8_t>(text[i]));
    for (int gy = 0; gy < 8; ++gy) {
      const uint8_t bits = glyph[static_cast<size_t>(gy)];
      if (bits == 0) continue;
      for (int gx = 0; gx < 8; ++gx) {
        if ((bits & (0x80 >> gx)) == 0) continue;
        // Vertical: the glyph's top row is the cell's left column, its left column the
        // cell's bottom row.
        const int px = static_cast<int>(vertical ? cellX + gy * size : cellX + gx * size);
        const int py = static_cast<int>(vertical ? cellY + (7 - gx) * size : cellY + gy * size);
        FillBlock(canvas, clip, px, py, size, color);
      }
    }
  }
}

}  // namespace bgi
