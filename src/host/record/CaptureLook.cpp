// The 4:3 rule and the monitor's phosphor, applied to pictures of the screen.
#include "host/record/CaptureLook.h"

#include <cstdint>
#include <cstring>

namespace record {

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
    const int source = SourceRow(row, image.height, height);
    std::memcpy(out.pixels.data() + rowBytes * static_cast<size_t>(row),
                image.pixels.data() + rowBytes * static_cast<size_t>(source), rowBytes);
  }
  return out;
}

IndexedImage RenderCapture(const dos::Video& video, const CaptureLook& look, bool cursorOn) {
  IndexedImage image = RenderScreen(video, cursorOn);
  image.palette = ShownPalette(video, look.monitor);
  return look.aspect ? AspectCorrected(image) : image;
}

}  // namespace record
