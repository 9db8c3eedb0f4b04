// The icon, painted from a rule rather than stored: rings of the demo's colours, cut
// into eight mirrored sectors as a kaleidoscope shows them.
//
//        each pixel: r = distance from the centre, a = angle folded into 0..45 degrees
//        ring = r / 5, sector = a / 15     colour = Colours[(ring + sector) % 6]
//        r > 30: black (the screen around the figure)
#include "host/icon/Icon.h"

#include <array>
#include <cmath>
#include <numbers>

namespace icon {

host::record::IndexedImage KaleidromeIcon() {
  // Light magenta, light cyan, yellow, light green, light red, white: the banner's and
  // the help screen's colours.
  constexpr std::array<uint8_t, 6> Colours = {13, 11, 14, 10, 12, 15};
  host::record::IndexedImage image;
  image.width = IconSize;
  image.height = IconSize;
  image.palette.assign(dos::StandardColors().begin(), dos::StandardColors().end());
  image.pixels.assign(IconSize * IconSize, 0);
  constexpr double Centre = (IconSize - 1) / 2.0;
  for (int y = 0; y < IconSize; ++y) {
    for (int x = 0; x < IconSize; ++x) {
      const double dx = x - Centre, dy = y - Centre;
      const double r = std::hypot(dx, dy);
      if (r > 30.5) continue;
      // Folding the angle into the first eighth mirrors each sector onto the next.
      double degrees = std::atan2(std::abs(dy), std::abs(dx)) * 180.0 / std::numbers::pi;
      if (degrees > 45.0) degrees = 90.0 - degrees;
      const int ring = static_cast<int>(r / 5.0);
      const int sector = static_cast<int>(degrees / 15.0);
      image.pixels[static_cast<size_t>(y * IconSize + x)] = Colours[(ring + sector) % Colours.size()];
    }
  }
  return image;
}

}  // namespace icon
