// The 4:3 rule and the monitor's phosphor, applied to pictures of the screen.
#include "host/record/CaptureLook.h"

#include <cstdint>
#include <cstring>

namespace record {

// Renders of the PC's screen get their outside look here. RenderCapture is the full path: it
// renders the screen, swaps in the colours from ShownPalette and, if the look asks for it, repeats
// rows up to MonitorHeight, with SourceRow choosing each one. Tinting touches palette entries and
// stretching touches whole rows, so neither depends on the other and no pixel index changes.
// Nothing is kept between calls, and the video is only read.
int MonitorHeight(int sourceWidth) { return (sourceWidth * 3 + 2) / 4; }

int SourceRow(int destRow, int sourceHeight, int destHeight) {
  // floor((destRow + 1/2) * sourceHeight / destHeight), in whole numbers.
  return static_cast<int>((static_cast<int64_t>(2 * destRow + 1) * sourceHeight) /
                          (2 * static_cast<int64_t>(destHeight)));
}

IndexedImage AspectCorrected(const IndexedImage& image) {
  const int height = MonitorHeight(image.width);
  if (height <= image.height || image.width <= 0) return image;
  IndexedImage out;
  out.width = image.width;
  out.height = height;
  out.palette = image.palette;
  const size_t rowBytes = static_cast<size_t>(image.width);
  out.pixels.resize(rowBytes * static_cast<size_t>(height));
  for (int row = 0; row < height; ++row) {
    // For 640x200 the height is 480: row 0 takes 1 * 200 / 960 = 0, row 2 takes 5 * 200 / 960 = 1
    // and row 479 takes 959 * 200 / 960 = 199, the last source row.
    const int source = SourceRow(row, image.height, height);
    std::memcpy(out.pixels.data() + rowBytes * static_cast<size_t>(row),
                image.pixels.data() + rowBytes * static_cast<size_t>(source), rowBytes);
  }
  return out;
}

bool MonitorTints(const dos::Video& video) {
  return video.Graphics() ? video.Palette().size() == 2 : video.MonoText();
}

void TintPalette(std::vector<dos::Rgb>& palette, host::MonitorChoice monitor) {
  dos::Rgb phosphor;
  switch (monitor) {
    case host::MonitorChoice::Color: return;
    case host::MonitorChoice::White: phosphor = {0xF0, 0xF4, 0xFF}; break;  // P4, a faintly blue white
    case host::MonitorChoice::Green: phosphor = {0x33, 0xFF, 0x33}; break;  // P1
    case host::MonitorChoice::Amber: phosphor = {0xFF, 0xB0, 0x00}; break;  // P3
  }
  for (dos::Rgb& color : palette) {
    // The weights add up to 1000, so luma stays within 0..255 and the cast in glow cannot
    // overflow. Grey 170 has luma 170; amber's green then becomes (176 * 170 + 127) / 255 = 117.
    const unsigned luma = (299u * color.r + 587u * color.g + 114u * color.b + 500u) / 1000u;
    auto glow = [luma](uint8_t full) { return static_cast<uint8_t>((full * luma + 127u) / 255u); };
    color = {glow(phosphor.r), glow(phosphor.g), glow(phosphor.b)};
  }
}

std::vector<dos::Rgb> ShownPalette(const dos::Video& video, host::MonitorChoice monitor) {
  std::vector<dos::Rgb> palette;
  if (video.Graphics()) {
    palette = video.Palette();
  } else {
    const auto& colors = dos::StandardColors();
    palette.assign(colors.begin(), colors.end());
  }
  if (MonitorTints(video)) TintPalette(palette, monitor);
  return palette;
}

IndexedImage RenderCapture(const dos::Video& video, const CaptureLook& look, bool cursorOn) {
  IndexedImage image = RenderScreen(video, cursorOn);
  image.palette = ShownPalette(video, look.monitor);
  return look.aspect ? AspectCorrected(image) : image;
}

}  // namespace record
