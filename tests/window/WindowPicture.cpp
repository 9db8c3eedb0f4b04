// The expected window contents for a PC picture, and the pixel comparison.
#include "WindowPicture.h"

#include <cstdio>

#include "host/window/ViewGeometry.h"

namespace windowtest {

RgbImage ExpectedWindow(const record::IndexedImage& picture, int windowWidth, int windowHeight) {
  RgbImage image;
  image.width = windowWidth;
  image.height = windowHeight;
  image.pixels.assign(static_cast<size_t>(windowWidth) * static_cast<size_t>(windowHeight), 0);
  const window::Rect rect = window::PictureRect(picture.width, {windowWidth, windowHeight});
  for (int y = 0; y < rect.height; ++y) {
    const int sourceY = window::SourceRow(y, picture.height, rect.height);
    for (int x = 0; x < rect.width; ++x) {
      const int sourceX = window::SourceColumn(x, picture.width, rect.width);
      const uint8_t index = picture.pixels[static_cast<size_t>(sourceY * picture.width + sourceX)];
      uint32_t colour = 0;
      if (index < picture.palette.size()) {
        const dos::Rgb c = picture.palette[index];
        colour = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
      }
      image.pixels[static_cast<size_t>(rect.y + y) * static_cast<size_t>(windowWidth) + static_cast<size_t>(rect.x + x)] =
          colour;
    }
  }
  return image;
}

std::string FirstDifference(const RgbImage& actual, const RgbImage& expected) {
  char text[160];
  if (actual.width != expected.width || actual.height != expected.height) {
    std::snprintf(text, sizeof text, "window is %dx%d, expected %dx%d", actual.width, actual.height,
                  expected.width, expected.height);
    return text;
  }
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      if (actual.At(x, y) != expected.At(x, y)) {
        std::snprintf(text, sizeof text, "first differing pixel (%d, %d): window #%06X, expected #%06X", x, y,
                      actual.At(x, y), expected.At(x, y));
        return text;
      }
    }
  }
  return {};
}

}  // namespace windowtest
