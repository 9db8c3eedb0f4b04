// Row-wise conversion of the PC's indexed picture into the window's ARGB frame.
#include "host/window/StretchedFrame.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/window/ViewGeometry.h"

namespace window {

RowSpan StretchedFrame::Update(const IndexedView& picture, int height) {
  const size_t width = static_cast<size_t>(std::max(0, picture.width));
  const size_t rows = static_cast<size_t>(std::max(0, picture.height));
  const std::vector<dos::Rgb> noColours;
  const std::vector<dos::Rgb>& palette = picture.palette ? *picture.palette : noColours;
  const bool sameShape = valid_ && picture.width == sourceWidth_ && picture.height == sourceHeight_ &&
                         height == height_ && palette == palette_;

  std::vector<bool> changed(rows, !sameShape);
  if (sameShape) {
    for (size_t row = 0; row < rows; ++row) {
      changed[row] = std::memcmp(&source_[row * width], picture.pixels + row * width, width) != 0;
    }
  }
  sourceWidth_ = picture.width;
  sourceHeight_ = picture.height;
  height_ = std::max(0, height);
  palette_ = palette;
  source_.assign(picture.pixels, picture.pixels + width * rows);
  pixels_.resize(width * static_cast<size_t>(height_));
  valid_ = true;
  return Stretch(changed);
}

RowSpan StretchedFrame::Restretch(int height) {
  height_ = std::max(0, height);
  pixels_.resize(static_cast<size_t>(sourceWidth_) * static_cast<size_t>(height_));
  valid_ = true;
  return Stretch(std::vector<bool>(static_cast<size_t>(sourceHeight_), true));
}

RowSpan StretchedFrame::Stretch(const std::vector<bool>& sourceRowChanged) {
  if (sourceWidth_ <= 0 || sourceHeight_ <= 0 || height_ <= 0) return {};
  std::array<uint32_t, 256> colours{};  // past the palette: opaque black
  colours.fill(0xFF000000u);
  for (size_t i = 0; i < std::min<size_t>(palette_.size(), colours.size()); ++i) {
    const dos::Rgb c = palette_[i];
    colours[i] = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
  }

  const size_t width = static_cast<size_t>(sourceWidth_);
  int first = -1;
  int last = -1;
  int previousSource = -1;
  for (int row = 0; row < height_; ++row) {
    const int source = SourceRow(row, sourceHeight_, height_);
    if (!sourceRowChanged[static_cast<size_t>(source)]) continue;
    uint32_t* out = &pixels_[static_cast<size_t>(row) * width];
    if (source == previousSource) {
      std::memcpy(out, out - width, width * sizeof(uint32_t));  // a repeat of the row above
    } else {
      const uint8_t* in = &source_[static_cast<size_t>(source) * width];
      for (size_t x = 0; x < width; ++x) out[x] = colours[in[x]];
    }
    previousSource = source;
    if (first < 0) first = row;
    last = row;
  }
  if (first < 0) return {};
  return {first, last - first + 1};
}

}  // namespace window
