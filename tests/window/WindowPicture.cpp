// The expected window contents for a PC picture, and the pixel comparison.
#include "WindowPicture.h"

#include <cstdio>
#include <vector>

#include "host/stage/Scaler.h"

namespace windowtest {

// Builds the window image a picture should produce and finds where a captured image departs from
// it. ExpectedWindow starts from a black window, asks PlacePicture for the picture's rectangle and
// fills only that, by plain pixel repetition at whole scales or through Scaler otherwise.
// FirstDifference then compares a captured image with such a result and describes the first
// mismatch as text.
RgbImage ExpectedWindow(const host::record::IndexedImage& picture, int windowWidth, int windowHeight) {
  RgbImage image;
  image.width = windowWidth;
  image.height = windowHeight;
  image.pixels.assign(static_cast<size_t>(windowWidth) * static_cast<size_t>(windowHeight), 0);
  const host::stage::Rect rect = host::stage::PlacePicture(picture.width, windowWidth, windowHeight).rect;
  // Nothing to draw leaves the window black; leaving here also keeps zero sizes out of the
  // remainders and divisions below.
  if (rect.Empty() || picture.width <= 0 || picture.height <= 0) return image;
  auto put = [&](int x, int y, uint32_t colour) {
    // Coordinates count from the rectangle's corner, and the mask drops the alpha byte that the
    // scaler's Argb32 pixels have and RgbImage lacks.
    image.pixels[static_cast<size_t>(rect.y + y) * static_cast<size_t>(windowWidth) + static_cast<size_t>(rect.x + x)] =
        colour & 0xFFFFFFu;
  };
  // The axes may repeat by different factors: 320x200 in a 1600x1200 rectangle gives 5 and 6, so
  // (7, 13) there shows picture pixel (1, 2), index 641.
  if (rect.width % picture.width == 0 && rect.height % picture.height == 0) {
    const int scaleX = rect.width / picture.width, scaleY = rect.height / picture.height;
    for (int y = 0; y < rect.height; ++y) {
      for (int x = 0; x < rect.width; ++x) {
        const uint8_t index = picture.pixels[static_cast<size_t>((y / scaleY) * picture.width + x / scaleX)];
        // An index past the palette's end counts as black.
        const dos::Rgb c = index < picture.palette.size() ? picture.palette[index] : dos::Rgb{0, 0, 0};
        put(x, y, (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b);
      }
    }
    return image;
  }
  host::stage::Scaler scaler(picture.width, picture.height, rect.width, rect.height);
  std::vector<uint32_t> scaled(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height));
  // The buffer holds the rectangle alone, hence the origin 0, 0 and a row length in bytes of four
  // per pixel; put adds the window offset afterwards.
  scaler.Scale(picture.pixels.data(), picture.width, picture.palette, {0, 0, rect.width, rect.height},
               host::stage::Scaler::Format::Argb32, reinterpret_cast<uint8_t*>(scaled.data()),
               rect.width * static_cast<int>(sizeof(uint32_t)));
  for (int y = 0; y < rect.height; ++y) {
    for (int x = 0; x < rect.width; ++x) put(x, y, scaled[static_cast<size_t>(y) * static_cast<size_t>(rect.width) + x]);
  }
  return image;
}

std::string FirstDifference(const RgbImage& actual, const RgbImage& expected) {
  char text[160];
  // Sizes come first because the loops index both images by the actual one's bounds.
  if (actual.width != expected.width || actual.height != expected.height) {
    std::snprintf(text, sizeof text, "window is %dx%d, expected %dx%d", actual.width, actual.height,
                  expected.width, expected.height);
    return text;
  }
  // Row by row, so the pixel named is the leftmost in the topmost differing row.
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
