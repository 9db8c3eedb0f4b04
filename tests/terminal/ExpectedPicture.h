// What the image modes must show of a graphics screen: the PC's frame through the one
// scaler of every display, at the size the layout gives the picture, as 0xRRGGBB.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/stage/Scaler.h"
#include "host/terminal/ImageView.h"
#include "platform/dos/Video.h"

namespace terminal_test {

inline std::vector<uint32_t> ExpectedPicture(const dos::Video& video, const host::terminal::ImageLayout& layout) {
  const int width = layout.pictureWidth, height = layout.pictureHeight;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  host::stage::Scaler scaler(video.Width(), video.Height(), width, height);
  scaler.Scale(video.Pixels(), video.Width(), video.Palette(), {0, 0, width, height}, host::stage::Scaler::Format::Rgb24,
               rgb.data(), width * 3);
  std::vector<uint32_t> picture(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < picture.size(); ++i) {
    picture[i] = uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
  }
  return picture;
}

// What the terminal's pixel (x, y) must be, counted from its first cell, with cells of
// `cellWidth` x `cellHeight`: the pixel of `picture` (ExpectedPicture) where the layout
// places it, black in the margin around it.
inline uint32_t ExpectedPixel(const std::vector<uint32_t>& picture, const host::terminal::ImageLayout& layout,
                              int cellWidth, int cellHeight, int x, int y) {
  const int px = x - layout.left * cellWidth - layout.pictureX;
  const int py = y - layout.top * cellHeight - layout.pictureY;
  if (px < 0 || py < 0 || px >= layout.pictureWidth || py >= layout.pictureHeight) return 0;
  return picture[static_cast<size_t>(py * layout.pictureWidth + px)];
}

// Whether `expected` is one of the PC's own colours (a pixel of one PC colour under it),
// which every image mode sends exactly.
inline bool PcColour(const dos::Video& video, uint32_t expected) {
  for (const dos::Rgb& c : video.Palette()) {
    if ((uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b) == expected) return true;
  }
  return false;
}

// The largest difference of one channel.
inline int ChannelDistance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {16, 8, 0}) {
    most = std::max(most, std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
  }
  return most;
}

}  // namespace terminal_test
