// Row-wise conversion of the PC's indexed picture into the window's ARGB frame: rows
// repeated at a whole scale, areas averaged below one PC pixel per pixel.
#include "host/window/StretchedFrame.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/window/ViewGeometry.h"

namespace window {

AreaTaps::AreaTaps(int sourceCount, int destCount)
    : sourceCount_(std::max(0, sourceCount)), destCount_(std::max(0, destCount)) {
  first_.reserve(static_cast<size_t>(destCount_) + 1);
  // In units of 1/destCount of a source pixel, destination pixel i spans
  // [i * sourceCount, (i + 1) * sourceCount) and source pixel j [j * destCount, (j + 1) * destCount).
  for (int64_t i = 0; i < destCount_; ++i) {
    first_.push_back(taps_.size());
    const int64_t low = i * sourceCount_;
    const int64_t high = (i + 1) * sourceCount_;
    for (int64_t j = low / destCount_; j * destCount_ < high && j < sourceCount_; ++j) {
      const int64_t overlap = std::min(high, (j + 1) * destCount_) - std::max(low, j * destCount_);
      if (overlap > 0) taps_.push_back({static_cast<int>(j), static_cast<uint32_t>(overlap)});
    }
  }
  first_.push_back(taps_.size());
}

void StretchedFrame::Shape(int width, int height) {
  averaged_ = width < sourceWidth_;
  width_ = averaged_ ? std::max(0, width) : sourceWidth_;
  height_ = std::max(0, height);
  if (averaged_) {
    if (columnTaps_.SourceCount() != sourceWidth_ || columnTaps_.DestCount() != width_) {
      columnTaps_ = AreaTaps(sourceWidth_, width_);
    }
    if (rowTaps_.SourceCount() != sourceHeight_ || rowTaps_.DestCount() != height_) {
      rowTaps_ = AreaTaps(sourceHeight_, height_);
    }
  }
  pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
}

RowSpan StretchedFrame::Update(const IndexedView& picture, int width, int height) {
  const size_t sourceWidth = static_cast<size_t>(std::max(0, picture.width));
  const size_t rows = static_cast<size_t>(std::max(0, picture.height));
  const std::vector<dos::Rgb> noColours;
  const std::vector<dos::Rgb>& palette = picture.palette ? *picture.palette : noColours;
  const bool averaged = width < picture.width;
  const bool sameShape = valid_ && picture.width == sourceWidth_ && picture.height == sourceHeight_ &&
                         height == height_ && averaged == averaged_ && (!averaged || width == width_) &&
                         palette == palette_;

  std::vector<bool> changed(rows, !sameShape);
  if (sameShape) {
    for (size_t row = 0; row < rows; ++row) {
      changed[row] = std::memcmp(&source_[row * sourceWidth], picture.pixels + row * sourceWidth, sourceWidth) != 0;
    }
  }
  sourceWidth_ = picture.width;
  sourceHeight_ = picture.height;
  palette_ = palette;
  source_.assign(picture.pixels, picture.pixels + sourceWidth * rows);
  Shape(width, height);
  valid_ = true;
  return Stretch(changed);
}

RowSpan StretchedFrame::Restretch(int width, int height) {
  Shape(width, height);
  valid_ = true;
  return Stretch(std::vector<bool>(static_cast<size_t>(sourceHeight_), true));
}

RowSpan StretchedFrame::Stretch(const std::vector<bool>& sourceRowChanged) {
  if (sourceWidth_ <= 0 || sourceHeight_ <= 0 || width_ <= 0 || height_ <= 0) return {};
  std::array<uint32_t, 256> colours{};  // past the palette: opaque black
  colours.fill(0xFF000000u);
  for (size_t i = 0; i < std::min<size_t>(palette_.size(), colours.size()); ++i) {
    const dos::Rgb c = palette_[i];
    colours[i] = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
  }
  if (averaged_) return Average(sourceRowChanged, colours.data());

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

RowSpan StretchedFrame::Average(const std::vector<bool>& sourceRowChanged, const uint32_t* colours) {
  // Every weight of a pixel adds up to sourceWidth x sourceHeight; at most 1024 x 768 x
  // 255 per channel, which a 32-bit sum holds.
  const uint32_t total = static_cast<uint32_t>(sourceWidth_) * static_cast<uint32_t>(sourceHeight_);
  const size_t width = static_cast<size_t>(width_);
  sums_.resize(width * 3);
  int first = -1;
  int last = -1;
  for (int row = 0; row < height_; ++row) {
    const Tap* rowBegin = rowTaps_.Begin(row);
    const Tap* rowEnd = rowTaps_.End(row);
    if (std::none_of(rowBegin, rowEnd, [&](const Tap& tap) { return sourceRowChanged[static_cast<size_t>(tap.source)]; })) {
      continue;
    }
    std::fill(sums_.begin(), sums_.end(), 0u);
    for (const Tap* rowTap = rowBegin; rowTap != rowEnd; ++rowTap) {
      const uint8_t* in = &source_[static_cast<size_t>(rowTap->source) * static_cast<size_t>(sourceWidth_)];
      for (size_t x = 0; x < width; ++x) {
        uint32_t r = 0, g = 0, b = 0;
        for (const Tap* tap = columnTaps_.Begin(static_cast<int>(x)); tap != columnTaps_.End(static_cast<int>(x)); ++tap) {
          const uint32_t c = colours[in[tap->source]];
          r += tap->weight * ((c >> 16) & 0xFF);
          g += tap->weight * ((c >> 8) & 0xFF);
          b += tap->weight * (c & 0xFF);
        }
        sums_[3 * x] += rowTap->weight * r;
        sums_[3 * x + 1] += rowTap->weight * g;
        sums_[3 * x + 2] += rowTap->weight * b;
      }
    }
    uint32_t* out = &pixels_[static_cast<size_t>(row) * width];
    for (size_t x = 0; x < width; ++x) {
      const uint32_t r = (sums_[3 * x] + total / 2) / total;
      const uint32_t g = (sums_[3 * x + 1] + total / 2) / total;
      const uint32_t b = (sums_[3 * x + 2] + total / 2) / total;
      out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    if (first < 0) first = row;
    last = row;
  }
  if (first < 0) return {};
  return {first, last - first + 1};
}

}  // namespace window
