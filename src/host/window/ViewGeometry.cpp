// The window's scaling rule: 4:3 picture, whole-number scale where it fits, letter-boxed.
#include "host/window/ViewGeometry.h"

#include <algorithm>
#include <cstdint>

namespace window {

Size ScaledSize(int sourceWidth, int scale) {
  return {sourceWidth * scale, MonitorHeight(sourceWidth) * scale};
}

int FitScale(int sourceWidth, Size area) {
  // Returns before the division below, which a zero width would break.
  if (sourceWidth <= 0) return 1;
  const int byWidth = area.width / sourceWidth;
  const int byHeight = area.height / std::max(1, MonitorHeight(sourceWidth));
  // The result is 1 even when the picture is larger than the area, so a caller that must stay
  // inside has to check the size itself, as WindowSizeFor does.
  return std::max(1, std::min(byWidth, byHeight));
}

Size Largest4By3(Size area) {
  if (area.width <= 0 || area.height <= 0) return {};
  // Cross-multiplied in 64 bits, so the ratios compare exactly and large sizes cannot overflow.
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
  if (!wholeFits) return fitted;
  // With 1350x720, scale 1 gives 640x480 and the 4:3 fit is 960x720, so the fit wins; with
  // 1904x1032, scale 2 gives 1280x960, which beats the capped 1024x768.
  return whole.width >= upToLargest.width ? whole : upToLargest;
}

Rect PictureRect(int sourceWidth, Size output) {
  if (sourceWidth <= 0 || output.width <= 0 || output.height <= 0) return {};
  const int baseHeight = MonitorHeight(sourceWidth);
  const int scale = std::min(output.width / sourceWidth, output.height / baseHeight);
  Rect rect;
  if (scale >= 1) {
    rect.width = sourceWidth * scale;
    rect.height = baseHeight * scale;
  } else if (static_cast<int64_t>(output.width) * baseHeight <= static_cast<int64_t>(output.height) * sourceWidth) {
    // Narrower than 4:3: the width is the limit.
    rect.width = output.width;
    // Adding half the divisor rounds to nearest: a 640-wide source in 333x400 gets height 250 from
    // 249.75. The branch's test keeps the rounded height within the output.
    rect.height = static_cast<int>((static_cast<int64_t>(output.width) * baseHeight + sourceWidth / 2) / sourceWidth);
  } else {
    rect.height = output.height;
    rect.width = static_cast<int>((static_cast<int64_t>(output.height) * sourceWidth + baseHeight / 2) / baseHeight);
  }
  rect.width = std::max(1, rect.width);
  rect.height = std::max(1, rect.height);
  // An odd spare pixel goes to the right or bottom bar.
  rect.x = (output.width - rect.width) / 2;
  rect.y = (output.height - rect.height) / 2;
  return rect;
}

int SourceColumn(int destColumn, int sourceWidth, int destWidth) {
  return SourceRow(destColumn, sourceWidth, destWidth);
}

}  // namespace window
