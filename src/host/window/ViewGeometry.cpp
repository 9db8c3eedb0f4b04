// The window's choice of its own size: the text screen at a whole scale, or up to 1024x768.
#include "host/window/ViewGeometry.h"

#include <algorithm>
#include <cstdint>

#include "host/stage/Look.h"

namespace host::window {

Size ScaledSize(int sourceWidth, int scale) {
  return {sourceWidth * scale, host::stage::MonitorHeight(sourceWidth) * scale};
}

int FitScale(int sourceWidth, Size area) {
  if (sourceWidth <= 0) return 1;
  const int byWidth = area.width / sourceWidth;
  // A height of zero counts as 1 here, so the division is always defined.
  const int byHeight = area.height / std::max(1, host::stage::MonitorHeight(sourceWidth));
  return std::max(1, std::min(byWidth, byHeight));
}

Size Largest4By3(Size area) {
  if (area.width <= 0 || area.height <= 0) return {};
  // Cross-multiplied in 64 bits, the ratios compare without rounding or overflow: 1264x720 gives
  // 3792 > 2880, so the height is the limit and the result 960x720.
  if (static_cast<int64_t>(area.width) * 3 <= static_cast<int64_t>(area.height) * 4) {
    return {area.width, area.width * 3 / 4};
  }
  return {area.height * 4 / 3, area.height};
}

Size WindowSizeFor(Size area) {
  const Size whole = ScaledSize(FirstPictureWidth, FitScale(FirstPictureWidth, area));
  const Size fitted = Largest4By3(area);
  const Size largest = ScaledSize(LargestPictureWidth, 1);
  const Size upToLargest = fitted.width > largest.width ? largest : fitted;
  const bool wholeFits = whole.width <= area.width && whole.height <= area.height;
  // FitScale never goes below 1, so in an area smaller than 640x480 the whole size sticks out.
  if (!wholeFits) return fitted;
  // An area of 1264x720 compares 640 with 960 and takes 960x720; 1904x1032 compares 1280 with 1024
  // and takes 1280x960.
  return whole.width >= upToLargest.width ? whole : upToLargest;
}

}  // namespace host::window
