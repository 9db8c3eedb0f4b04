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
      threeTaps_.clear();
    }
    if (rowTaps_.SourceCount() != sourceHeight_ || rowTaps_.DestCount() != height_) {
      rowTaps_ = AreaTaps(sourceHeight_, height_);
    }
  }
  pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  frameRows_.assign(static_cast<size_t>(std::max(0, sourceHeight_)), FrameRows{});
  if (!averaged_) {
    for (int row = 0; row < height_; ++row) {
      FrameRows& shown = frameRows_[static_cast<size_t>(SourceRow(row, sourceHeight_, height_))];
      if (shown.count == 0) shown.first = row;
      ++shown.count;
    }
  }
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
  if (sameShape && !averaged) return TakeChangedBlocks(picture.pixels);

  std::vector<bool> changed(rows, !sameShape);
  if (sameShape) {
    // Averaged: a changed row is worked out again whole, so only the rows are compared.
    for (size_t row = 0; row < rows; ++row) {
      uint8_t* kept = &source_[row * sourceWidth];
      const uint8_t* in = picture.pixels + row * sourceWidth;
      if (std::memcmp(kept, in, sourceWidth) == 0) continue;
      changed[row] = true;
      std::memcpy(kept, in, sourceWidth);
    }
  } else {
    source_.assign(picture.pixels, picture.pixels + sourceWidth * rows);
  }
  sourceWidth_ = picture.width;
  sourceHeight_ = picture.height;
  palette_ = palette;
  Shape(width, height);
  valid_ = true;
  return Stretch(changed);
}

namespace {

// The unit in which a picture is compared with the last one at a whole scale: 32 pixels,
// two cache lines of the frame (16 and 64 cost more in BM_WindowPolygonFrame).
constexpr size_t Block = 32;

bool SameBlock(const uint8_t* a, const uint8_t* b) {
  uint64_t difference = 0;
  for (size_t i = 0; i < Block; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    difference |= x ^ y;
  }
  return difference == 0;
}

}  // namespace

// A picture of the same shape and colours at a whole scale: each source row is compared
// with the kept one a block at a time, and only the blocks that differ are kept and
// converted, into the first frame row that shows the source row; its repeats below copy
// the part of the row above that changed. A new polygon on a cleared screen changes
// nearly every row but only half of their pixels.
RowSpan StretchedFrame::TakeChangedBlocks(const uint8_t* pixels) {
  const size_t width = static_cast<size_t>(sourceWidth_);
  const std::array<uint32_t, 256> colours = Colours();
  int first = -1;
  int last = -1;
  for (int source = 0; source < sourceHeight_; ++source) {
    uint8_t* kept = &source_[static_cast<size_t>(source) * width];
    const uint8_t* in = pixels + static_cast<size_t>(source) * width;
    const FrameRows shown = frameRows_[static_cast<size_t>(source)];
    uint32_t* out = shown.count > 0 ? &pixels_[static_cast<size_t>(shown.first) * width] : nullptr;
    size_t low = width;
    size_t high = 0;
    auto take = [&](size_t from, size_t to) {
      std::memcpy(kept + from, in + from, to - from);
      if (out) {
        for (size_t x = from; x < to; ++x) out[x] = colours[in[x]];
      }
      low = std::min(low, from);
      high = to;
    };
    size_t x = 0;
    for (; x + Block <= width; x += Block) {
      if (!SameBlock(kept + x, in + x)) take(x, x + Block);
    }
    if (x < width && std::memcmp(kept + x, in + x, width - x) != 0) take(x, width);
    if (high == 0 || !out) continue;
    for (int row = shown.first + 1; row < shown.first + shown.count; ++row) {
      uint32_t* repeat = &pixels_[static_cast<size_t>(row) * width];
      std::memcpy(repeat + low, repeat - width + low, (high - low) * sizeof(uint32_t));
    }
    if (first < 0) first = shown.first;
    last = shown.first + shown.count - 1;
  }
  if (first < 0) return {};
  return {first, last - first + 1};
}

std::array<uint32_t, 256> StretchedFrame::Colours() const {
  std::array<uint32_t, 256> colours{};  // past the palette: opaque black
  colours.fill(0xFF000000u);
  for (size_t i = 0; i < std::min<size_t>(palette_.size(), colours.size()); ++i) {
    const dos::Rgb c = palette_[i];
    colours[i] = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
  }
  return colours;
}

RowSpan StretchedFrame::Restretch(int width, int height) {
  Shape(width, height);
  valid_ = true;
  return Stretch(std::vector<bool>(static_cast<size_t>(sourceHeight_), true));
}

RowSpan StretchedFrame::Stretch(const std::vector<bool>& sourceRowChanged) {
  if (sourceWidth_ <= 0 || sourceHeight_ <= 0 || width_ <= 0 || height_ <= 0) return {};
  const std::array<uint32_t, 256> colours = Colours();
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

namespace {

// A colour's channels spread into three 21-bit lanes of one word, so that one multiply
// weighs all three: a row's weights add up to at most 1024, and 1024 x 255 fits a lane.
constexpr int LaneBits = 21;
constexpr uint64_t LaneMask = (uint64_t{1} << LaneBits) - 1;

uint64_t Spread(uint32_t argb) {
  return (uint64_t{(argb >> 16) & 0xFF} << (2 * LaneBits)) | (uint64_t{(argb >> 8) & 0xFF} << LaneBits) |
         (argb & 0xFF);
}

}  // namespace

RowSpan StretchedFrame::Average(const std::vector<bool>& sourceRowChanged, const uint32_t* colours) {
  const size_t width = static_cast<size_t>(width_);
  const size_t sourceWidth = static_cast<size_t>(sourceWidth_);
  std::array<uint64_t, 256> spread{};
  for (size_t i = 0; i < spread.size(); ++i) spread[i] = Spread(colours[i]);

  // Each changed source row averaged along its length once, kept for the rows below it.
  // Above half size a window pixel lies over at most three source pixels: a fixed
  // three-tap form (missing taps weigh nothing), which the compiler keeps branch-free.
  rowSums_.resize(static_cast<size_t>(sourceHeight_) * width * 3);
  if (threeTaps_.size() != width) {
    threeTaps_.clear();
    for (size_t x = 0; x < width; ++x) {
      const Tap* begin = columnTaps_.Begin(static_cast<int>(x));
      const Tap* end = columnTaps_.End(static_cast<int>(x));
      if (end - begin > 3) {
        threeTaps_.clear();
        break;
      }
      ThreeTaps taps{std::min(begin->source, sourceWidth_ - 3 < 0 ? 0 : sourceWidth_ - 3), {0, 0, 0}};
      for (const Tap* tap = begin; tap != end; ++tap) taps.weight[tap->source - taps.first] = tap->weight;
      threeTaps_.push_back(taps);
    }
  }
  const bool three = threeTaps_.size() == width && sourceWidth_ >= 3;
  for (int source = 0; source < sourceHeight_; ++source) {
    if (!sourceRowChanged[static_cast<size_t>(source)]) continue;
    const uint8_t* in = &source_[static_cast<size_t>(source) * sourceWidth];
    // Kept as three planes of 32-bit sums, red, green, blue, for the rows' pass.
    uint32_t* red = &rowSums_[static_cast<size_t>(source) * width * 3];
    uint32_t* green = red + width;
    uint32_t* blue = green + width;
    for (size_t x = 0; x < width; ++x) {
      uint64_t sum = 0;
      if (three) {
        const ThreeTaps& t = threeTaps_[x];
        const uint8_t* at = in + t.first;
        sum = t.weight[0] * spread[at[0]] + t.weight[1] * spread[at[1]] + t.weight[2] * spread[at[2]];
      } else {
        for (const Tap* tap = columnTaps_.Begin(static_cast<int>(x)); tap != columnTaps_.End(static_cast<int>(x)); ++tap) {
          sum += tap->weight * spread[in[tap->source]];
        }
      }
      red[x] = static_cast<uint32_t>(sum >> (2 * LaneBits));
      green[x] = static_cast<uint32_t>((sum >> LaneBits) & LaneMask);
      blue[x] = static_cast<uint32_t>(sum & LaneMask);
    }
  }

  // Then the rows: every weight of a pixel adds up to total = sourceWidth x sourceHeight
  // (at most 1024 x 768 x 255 per channel, which 32 bits hold), divided by multiplying
  // with a reciprocal that is exact for sums below 255 x total.
  const uint64_t total = static_cast<uint64_t>(sourceWidth_) * static_cast<uint64_t>(sourceHeight_);
  const uint64_t reciprocal = ((uint64_t{1} << 52) + total - 1) / total;
  auto divide = [&](uint64_t sum) { return static_cast<uint32_t>(((sum + total / 2) * reciprocal) >> 52); };
  int first = -1;
  int last = -1;
  for (int row = 0; row < height_; ++row) {
    const Tap* rowBegin = rowTaps_.Begin(row);
    const Tap* rowEnd = rowTaps_.End(row);
    if (std::none_of(rowBegin, rowEnd, [&](const Tap& tap) { return sourceRowChanged[static_cast<size_t>(tap.source)]; })) {
      continue;
    }
    // Row by row of the source, the three lanes apart.
    red_.assign(width, 0);
    green_.assign(width, 0);
    blue_.assign(width, 0);
    for (const Tap* tap = rowBegin; tap != rowEnd; ++tap) {
      const uint32_t* sums = &rowSums_[static_cast<size_t>(tap->source) * width * 3];
      const uint32_t weight = tap->weight;
      for (size_t x = 0; x < width; ++x) red_[x] += weight * sums[x];
      for (size_t x = 0; x < width; ++x) green_[x] += weight * sums[width + x];
      for (size_t x = 0; x < width; ++x) blue_[x] += weight * sums[2 * width + x];
    }
    uint32_t* out = &pixels_[static_cast<size_t>(row) * width];
    for (size_t x = 0; x < width; ++x) {
      out[x] = 0xFF000000u | (divide(red_[x]) << 16) | (divide(green_[x]) << 8) | divide(blue_[x]);
    }
    if (first < 0) first = row;
    last = row;
  }
  if (first < 0) return {};
  return {first, last - first + 1};
}

}  // namespace window
