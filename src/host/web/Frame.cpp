// The screenshot as RGBA: the capture's indexed picture with each index looked up in its
// palette, so that the page's PNG and the command's hold the same pixels.
#include "host/web/Frame.h"

namespace host::web {

void DrawCapture(const dos::Video& video, const host::record::CaptureLook& look, bool cursorOn, RgbaFrame& frame) {
  const host::record::IndexedImage image = host::record::RenderCapture(video, look, cursorOn);
  frame.width = image.width;
  frame.height = image.height;
  frame.rgba.resize(image.pixels.size() * 4);
  uint8_t* out = frame.rgba.data();
  for (const uint8_t index : image.pixels) {
    const dos::Rgb color = index < image.palette.size() ? image.palette[index] : dos::Rgb{};
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = 255;
    out += 4;
  }
}

}  // namespace host::web
