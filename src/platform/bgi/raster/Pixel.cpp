// PutPixel: one pixel, mapped to the viewport and clipped; XOR mode flips its bits.
#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"

namespace bgi::raster {

void PutPixel(Canvas& canvas, const DrawState& state, int x, int y, uint8_t color) {
  const ClipBox clip = ClipBoxOf(canvas, state.view);
  const int64_t ax = MapX(state.view, x), ay = MapY(state.view, y);
  if (!clip.Contains(ax, ay)) return;
  uint8_t& pixel = RowOf(canvas, static_cast<int>(ay))[ax];
  pixel = state.writeMode == WriteMode::Xor ? static_cast<uint8_t>(pixel ^ color) : color;
}

}  // namespace bgi::raster
