// Frame encoding of recordings: change detection, transparency and colour tables; the
// bytes are the encoder's.
#include "host/record/GifStream.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace record {

namespace {

constexpr uint16_t MaxDelayCs = 65535;

uint32_t Packed(const dos::Rgb& color) {
  return static_cast<uint32_t>(color.r) << 16 | static_cast<uint32_t>(color.g) << 8 | color.b;
}

// The palette padded with black to a colour-table size: a power of two from 2 to 256.
std::vector<dos::Rgb> TableOf(const std::vector<dos::Rgb>& palette) {
  size_t size = 2;
  while (size < palette.size()) size *= 2;
  std::vector<dos::Rgb> table(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(palette.size(), 256)));
  table.resize(size);
  return table;
}

}  // namespace

bool GifStream::Start(GifSink sink, int width, int height, const std::vector<dos::Rgb>& globalPalette) {
  started_ = true;
  encoder_ = MakeGifEncoder([this, sink = std::move(sink)](std::string_view bytes) {
    if (sink(bytes)) return true;
    writeFailed_ = true;
    return false;
  });
  width_ = width;
  height_ = height;
  globalTable_ = TableOf(globalPalette);
  shown_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  if (encoder_->Start(width, height, globalTable_)) return true;
  failure_ = encoder_->Failure();
  return false;
}

bool GifStream::PutFrame(int left, int top, int width, int height, const std::vector<uint8_t>& rows,
                         const std::vector<dos::Rgb>& table, int transparent, uint16_t delayCs) {
  if (encoder_->PutFrame(left, top, width, height, rows.data(), table == globalTable_ ? nullptr : &table, transparent,
                         delayCs)) {
    return true;
  }
  if (failure_.empty()) failure_ = encoder_->Failure();
  return false;
}

bool GifStream::AddFrame(const IndexedImage& frame, uint64_t delayCs) {
  if (!encoder_ || !failure_.empty()) return false;
  const std::vector<dos::Rgb> table = TableOf(frame.palette);
  std::array<uint32_t, 256> colorOf{};
  for (size_t i = 0; i < table.size(); ++i) colorOf[i] = Packed(table[i]);

  // The bounding box of the pixels whose colour differs from what is shown.
  int left = width_, top = height_, right = -1, bottom = -1;
  for (int y = 0; y < height_; ++y) {
    const size_t base = static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int x = 0; x < width_; ++x) {
      if (anyFrame_ && colorOf[frame.pixels[base + static_cast<size_t>(x)]] == shown_[base + static_cast<size_t>(x)]) {
        continue;
      }
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) left = top = right = bottom = 0;  // nothing changed: repaint one pixel
  const int width = right - left + 1;
  const int height = bottom - top + 1;

  // Unchanged pixels in the box, and the indices the changed ones use.
  std::array<bool, 256> used{};
  size_t unchanged = 0;
  std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(top + y) * static_cast<size_t>(width_) + static_cast<size_t>(left + x);
      const uint8_t index = frame.pixels[at];
      rows[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = index;
      if (anyFrame_ && colorOf[index] == shown_[at]) {
        ++unchanged;
      } else {
        used[index] = true;
      }
    }
  }
  int transparent = NoTransparentIndex;
  if (unchanged > 0 && right >= 0) {
    for (size_t i = 0; i < table.size(); ++i) {
      if (!used[i]) {
        transparent = static_cast<int>(i);
        break;
      }
    }
  }
  if (transparent != NoTransparentIndex) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const size_t at = static_cast<size_t>(top + y) * static_cast<size_t>(width_) + static_cast<size_t>(left + x);
        uint8_t& index = rows[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        if (colorOf[index] == shown_[at]) index = static_cast<uint8_t>(transparent);
      }
    }
  }

  const uint16_t firstDelay = static_cast<uint16_t>(std::min<uint64_t>(delayCs, MaxDelayCs));
  if (!PutFrame(left, top, width, height, rows, table, transparent, firstDelay)) return false;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
      shown_[at] = colorOf[frame.pixels[at]];
    }
  }
  anyFrame_ = true;

  // The rest of a long delay: 1x1 frames that repaint the top-left pixel as it is.
  for (uint64_t remaining = delayCs - firstDelay; remaining > 0;) {
    const uint16_t part = static_cast<uint16_t>(std::min<uint64_t>(remaining, MaxDelayCs));
    if (!PutFrame(0, 0, 1, 1, {frame.pixels[0]}, table, NoTransparentIndex, part)) return false;
    remaining -= part;
  }
  return true;
}

bool GifStream::Close() {
  if (!encoder_) return failure_.empty();
  const bool closed = encoder_->Close();
  if (!closed && failure_.empty()) failure_ = encoder_->Failure();
  encoder_.reset();
  return failure_.empty();
}

}  // namespace record
