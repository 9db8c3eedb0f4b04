// The emulated video hardware's mode changes and the standard colour table.
#include "platform/dos/Video.h"

namespace dos {

// Holds the colour table and the switches between text and graphics. Each mode change resets the
// state of the mode it enters and ends in Changed(), so hosts see a new version.
const std::array<Rgb, 16>& StandardColors() {
  static const std::array<Rgb, 16> colors = {{
      {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
      {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
      {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
      {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
  }};
  return colors;
}

Video::Video(bool monoText) : monoText_(monoText) { SetTextMode(); }

void Video::SetTextMode() {
  graphics_ = false;
  cells_.fill(TextCell{});
  cursor_ = Cursor{};
  if (monoText_) {
    cursor_.firstLine = 12;
    cursor_.lastLine = 13;
  }
  pixels_.clear();
  pixels_.shrink_to_fit();
  graphicsInfo_ = GraphicsModeInfo{};
  Changed();
}

void Video::SetGraphicsMode(const GraphicsModeInfo& info) {
  graphics_ = true;
  graphicsInfo_ = info;
  // Missing entries become black and surplus ones are cut, so the palette's size equals `colors`,
  // the bound SetPaletteEntry checks.
  graphicsInfo_.palette.resize(static_cast<size_t>(info.colors));
  pixels_.assign(static_cast<size_t>(info.width) * static_cast<size_t>(info.height), 0);
  Changed();
}

void Video::SetPaletteEntry(int index, Rgb color) {
  // SetTextMode leaves the palette empty, so in text mode every index is ignored, without a
  // version bump.
  if (index < 0 || index >= static_cast<int>(graphicsInfo_.palette.size())) return;
  graphicsInfo_.palette[static_cast<size_t>(index)] = color;
  Changed();
}

}  // namespace dos
