// Pictures of the screen as captures show them: the monitor's colours and the 4:3 shape.
#include "host/record/CaptureLook.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "host/stage/Scaler.h"

namespace host::record {

IndexedImage AspectCorrected(const IndexedImage& image) {
  const int height = stage::MonitorHeight(image.width);
  if (height <= image.height || image.width <= 0) return image;
  // The rows through the one scaler (area averaging down the rows; across, the scale is
  // one), then each colour back to an index: the picture's own colours keep theirs, the
  // blends between rows are added after them.
  host::stage::Scaler scaler(image.width, image.height, image.width, height);
  std::vector<uint8_t> rgb(static_cast<size_t>(image.width) * static_cast<size_t>(height) * 3);
  scaler.Scale(image.pixels.data(), image.width, image.palette, {0, 0, image.width, height},
               host::stage::Scaler::Format::Rgb24, rgb.data(), image.width * 3);
  IndexedImage out = Indexed(rgb.data(), image.width, height, image.palette);
  if (out.palette.size() == 256) out.rgb = std::move(rgb);  // blends past the palette: keep them exact
  return out;
}

IndexedImage Indexed(const uint8_t* rgb, int width, int height, const std::vector<dos::Rgb>& palette) {
  IndexedImage out;
  out.width = width;
  out.height = height;
  out.palette = palette;
  if (out.palette.size() > 256) out.palette.resize(256);
  std::unordered_map<uint32_t, uint8_t> index;
  for (size_t i = out.palette.size(); i-- > 0;) {
    const dos::Rgb c = out.palette[i];
    index[uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b] = static_cast<uint8_t>(i);
  }
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  out.pixels.resize(count);
  for (size_t p = 0; p < count; ++p) {
    const dos::Rgb c{rgb[p * 3], rgb[p * 3 + 1], rgb[p * 3 + 2]};
    const uint32_t key = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
    auto found = index.find(key);
    if (found == index.end()) {
      uint8_t chosen = 0;
      if (out.palette.size() < 256) {
        chosen = static_cast<uint8_t>(out.palette.size());
        out.palette.push_back(c);
      } else {
        // A full table: the nearest colour it has.
        int best = 1 << 30;
        for (size_t i = 0; i < out.palette.size(); ++i) {
          const dos::Rgb q = out.palette[i];
          const int d = (q.r - c.r) * (q.r - c.r) + (q.g - c.g) * (q.g - c.g) + (q.b - c.b) * (q.b - c.b);
          if (d < best) {
            best = d;
            chosen = static_cast<uint8_t>(i);
          }
        }
      }
      found = index.emplace(key, chosen).first;
    }
    out.pixels[p] = found->second;
  }
  return out;
}

IndexedImage RenderCapture(const dos::Video& video, const CaptureLook& look, bool cursorOn) {
  IndexedImage image = RenderScreen(video, cursorOn);
  image.palette = stage::ShownPalette(video, look.monitor);
  return look.aspect ? AspectCorrected(image) : image;
}

}  // namespace host::record
