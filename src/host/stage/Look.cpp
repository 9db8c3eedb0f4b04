// The 4:3 rule and the monitor's phosphor.
#include "host/stage/Look.h"

namespace host::stage {

// Adding 2 rounds to nearest, halves up. A width of 1 or more gives at least 1, so PlacePicture
// can divide by it.
int MonitorHeight(int sourceWidth) { return (sourceWidth * 3 + 2) / 4; }

bool MonitorTints(const dos::Video& video) {
  // Graphics modes are judged by palette length alone, whatever the two colours are.
  return video.Graphics() ? video.Palette().size() == 2 : video.MonoText();
}

void TintPalette(std::vector<dos::Rgb>& palette, MonitorChoice monitor) {
  dos::Rgb phosphor;
  switch (monitor) {
    case MonitorChoice::Color: return;
    case MonitorChoice::White: phosphor = {0xF0, 0xF4, 0xFF}; break;  // P4, a faintly blue white
    case MonitorChoice::Green: phosphor = {0x33, 0xFF, 0x33}; break;  // P1
    case MonitorChoice::Amber: phosphor = {0xFF, 0xB0, 0x00}; break;  // P3
  }
  for (dos::Rgb& color : palette) {
    // The weights add up to 1000, so luma stays within 0 to 255 and no channel exceeds the
    // phosphor's: grey 170 in amber becomes 170, 117, 0.
    const unsigned luma = (299u * color.r + 587u * color.g + 114u * color.b + 500u) / 1000u;
    auto glow = [luma](uint8_t full) { return static_cast<uint8_t>((full * luma + 127u) / 255u); };
    color = {glow(phosphor.r), glow(phosphor.g), glow(phosphor.b)};
  }
}

std::vector<dos::Rgb> ShownPalette(const dos::Video& video, MonitorChoice monitor) {
  std::vector<dos::Rgb> palette;
  if (video.Graphics()) {
    palette = video.Palette();
  } else {
    const auto& colors = dos::StandardColors();
    palette.assign(colors.begin(), colors.end());
  }
  // Only the local copy is tinted; the video's palette keeps its colours.
  if (MonitorTints(video)) TintPalette(palette, monitor);
  return palette;
}

}  // namespace host::stage
