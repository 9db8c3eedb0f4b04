// The expected window contents for a PC picture, and the pixel comparison.
#include "WindowPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/window/ViewGeometry.h"

namespace windowtest {

// PictureRect decides where the picture sits, and pixels outside it keep the black they are filled
// with here. A rectangle narrower than the picture takes the averaging path, any other the
// one-source-pixel path. On both, an index past the end of the palette counts as black.
RgbImage ExpectedWindow(const record::IndexedImage& picture, int windowWidth, int windowHeight) {
  RgbImage image;
  image.width = windowWidth;
  image.height = windowHeight;
  image.pixels.assign(static_cast<size_t>(windowWidth) * static_cast<size_t>(windowHeight), 0);
  const window::Rect rect = window::PictureRect(picture.width, {windowWidth, windowHeight});
  auto colourOf = [&](int x, int y) {
    const uint8_t index = picture.pixels[static_cast<size_t>(y * picture.width + x)];
    return index < picture.palette.size() ? picture.palette[index] : dos::Rgb{0, 0, 0};
  };
  // Only the widths choose the path. Averaging rounds, so it alone sets a tolerance; the other
  // path expects exact colours.
  if (rect.width < picture.width) {
    // Each window pixel covers [x, x + 1) * sourceWidth / rect.width of the PC's columns
    // and likewise of its rows; its colour is the mean over that area.
    image.tolerance = 1;
    // Steps are source pixels per window pixel. For a 320 wide picture in a 240 wide rectangle
    // stepX is 1.333, so window column 1 spans 1.333 to 2.667 and takes 0.667 each of source
    // columns 1 and 2.
    const double stepX = static_cast<double>(picture.width) / rect.width;
    const double stepY = static_cast<double>(picture.height) / rect.height;
    for (int y = 0; y < rect.height; ++y) {
      const double top = y * stepY, bottom = (y + 1) * stepY;
      for (int x = 0; x < rect.width; ++x) {
        const double left = x * stepX, right = (x + 1) * stepX;
        double r = 0, g = 0, b = 0;
        // Truncating the start brings in a row that is only partly covered, and coverY gives it
        // just the overlapping share. The test against the picture's height stops a bottom edge
        // rounded slightly too high from reading past the last row.
        for (int sy = static_cast<int>(top); sy < picture.height && sy < bottom; ++sy) {
          const double coverY = std::min<double>(bottom, sy + 1) - std::max<double>(top, sy);
          for (int sx = static_cast<int>(left); sx < picture.width && sx < right; ++sx) {
            const double cover = coverY * (std::min<double>(right, sx + 1) - std::max<double>(left, sx));
            const dos::Rgb c = colourOf(sx, sy);
            r += cover * c.r, g += cover * c.g, b += cover * c.b;
          }
        }
        // The cover weights of one window pixel add up to this area, so the division turns the
        // sums into a mean.
        const double area = stepX * stepY;
        const auto channel = [&](double sum) { return static_cast<uint32_t>(std::lround(sum / area)); };
        image.pixels[static_cast<size_t>(rect.y + y) * static_cast<size_t>(windowWidth) + static_cast<size_t>(rect.x + x)] =
            (channel(r) << 16) | (channel(g) << 8) | channel(b);
      }
    }
    return image;
  }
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

// Sizes are compared first because At() does no bounds check and the loop uses one set of
// coordinates for both images. The tolerance is taken from the expected image alone.
std::string FirstDifference(const RgbImage& actual, const RgbImage& expected) {
  char text[160];
  if (actual.width != expected.width || actual.height != expected.height) {
    std::snprintf(text, sizeof text, "window is %dx%d, expected %dx%d", actual.width, actual.height,
                  expected.width, expected.height);
    return text;
  }
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      const uint32_t a = actual.At(x, y), e = expected.At(x, y);
      bool same = true;
      // Channels are compared one by one, since a difference of whole values would mislead:
      // 0x000100 and 0x0000FF are 1 apart as numbers but 255 apart in blue.
      for (int shift : {0, 8, 16}) {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((e >> shift) & 0xFF);
        if (difference > expected.tolerance || difference < -expected.tolerance) same = false;
      }
      if (!same) {
        std::snprintf(text, sizeof text, "first differing pixel (%d, %d): window #%06X, expected #%06X", x, y,
                      actual.At(x, y), expected.At(x, y));
        return text;
      }
    }
  }
  return {};
}

}  // namespace windowtest
