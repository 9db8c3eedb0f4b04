// Frame encoding of recordings: the changed rectangle, transparency and colour tables;
// the bytes are the encoder's.
#include "host/record/GifStream.h"

#include "host/record/GifRecorder.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace host::record {

namespace {

// Turns pictures and their changed spans into GIF frames for the encoder. Start makes the encoder
// and fixes the canvas and the global table; AddFrame then chooses between a whole canvas, a
// changed rectangle and a one-pixel pause; Close ends and drops the encoder. Those choices all go
// through PutFrame, which passes a local table only when it differs from the global one. Once
// failure_ is set, AddFrame refuses further frames.
constexpr uint16_t MaxDelayCs = 65535;

// The palette padded with black to a colour-table size: a power of two from 2 to 256.
std::vector<dos::Rgb> TableOf(const std::vector<dos::Rgb>& palette) {
  // Doubling from 2 finds the first power of two that fits: 5 colours go 2, 4, 8 and gain three
  // entries; an empty palette still gets two.
  size_t size = 2;
  while (size < palette.size()) size *= 2;
  std::vector<dos::Rgb> table(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(palette.size(), 256)));
  table.resize(size);
  return table;
}

}  // namespace

bool GifStream::Start(GifSink sink, int width, int height, const std::vector<dos::Rgb>& globalPalette) {
  started_ = true;
  // The wrapper notes a refused write apart from the encoder's own failures. It holds `this`, so
  // the stream must stay at one address while the encoder lives.
  encoder_ = MakeGifEncoder([this, sink = std::move(sink)](std::string_view bytes) {
    if (sink(bytes)) return true;
    writeFailed_ = true;
    return false;
  });
  width_ = width;
  height_ = height;
  globalTable_ = TableOf(globalPalette);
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

bool FrameChanges::Any() const {
  if (whole) return true;
  for (size_t row = 0; row < first.size(); ++row) {
    if (first[row] < end[row]) return true;
  }
  return false;
}

void FrameChanges::Clear(int rows) {
  whole = false;
  first.assign(static_cast<size_t>(std::max(0, rows)), 0);
  end.assign(static_cast<size_t>(std::max(0, rows)), 0);
}

bool GifStream::AddFrame(const IndexedImage& picture, const FrameChanges& changes, uint64_t delayCs) {
  if (!encoder_ || !failure_.empty()) return false;
  const uint16_t firstDelay = static_cast<uint16_t>(std::min<uint64_t>(delayCs, MaxDelayCs));
  // A frame that changes nothing (and each further part of a long delay): one transparent
  // pixel, so that its delay still counts.
  auto pause = [this](uint16_t cs) { return PutFrame(0, 0, 1, 1, {0}, globalTable_, 0, cs); };

  // Before the first frame the canvas holds no picture to build on, so even a partial change is
  // drawn whole.
  if (changes.whole || !anyFrame_) {
    const IndexedImage canvas = CentreOnBlack(picture, width_, height_);
    if (!PutFrame(0, 0, width_, height_, canvas.pixels, TableOf(canvas.palette), NoTransparentIndex, firstDelay)) {
      return false;
    }
  } else {
    // Must agree with where CentreOnBlack puts whole frames, or spans would land beside the
    // picture they update. A 640x400 picture on a 640x480 canvas has offsetY 40; a larger picture
    // has negative offsets.
    const int offsetX = (width_ - picture.width) / 2, offsetY = (height_ - picture.height) / 2;
    // The rectangle of the canvas that holds every changed span.
    int left = width_, top = height_, right = 0, bottom = 0;
    const int rows = std::min<int>(picture.height, static_cast<int>(changes.first.size()));
    for (int y = 0; y < rows; ++y) {
      // Spans move to canvas coordinates and are cut at its edges: with offsetX -80 and a canvas
      // 640 wide, [60, 200) becomes [0, 120).
      const int from = std::max(changes.first[static_cast<size_t>(y)] + offsetX, 0);
      const int to = std::min(changes.end[static_cast<size_t>(y)] + offsetX, width_);
      const int canvasY = y + offsetY;
      if (from >= to || canvasY < 0 || canvasY >= height_) continue;
      left = std::min(left, from);
      right = std::max(right, to);
      top = std::min(top, canvasY);
      bottom = std::max(bottom, canvasY + 1);
    }
    // The bounds start inside out (left at width_, right at 0) and stay so when no span is visible
    // on the canvas.
    if (right <= left) {
      if (!pause(firstDelay)) return false;
    } else {
      std::vector<dos::Rgb> palette = picture.palette;
      if (palette.size() > 256) palette.resize(256);
      // Taken before BlackIndex may append an entry, so indices are judged against the picture's
      // own palette: with 16 colours, index 16 is out of range even if black is then added there.
      const size_t colours = palette.size();
      const bool outOfRange = std::any_of(picture.pixels.begin(), picture.pixels.end(),
                                          [colours](uint8_t index) { return index >= colours; });
      const uint8_t black = outOfRange ? BlackIndex(palette) : 0;
      const std::vector<dos::Rgb> table = TableOf(palette);
      const int width = right - left, height = bottom - top;
      std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
      // A separate mark is needed because 0 in `out` is also a valid colour index.
      std::vector<uint8_t> inSpan(out.size(), 0);
      std::array<bool, 256> used{};
      bool anyUnchanged = false;
      for (int y = 0; y < height; ++y) {
        // Back to the picture's row. Unchanged rows between two changed ones fall in the rectangle
        // too; their empty spans mark every pixel unchanged.
        const int row = top + y - offsetY;
        const int from = changes.first[static_cast<size_t>(row)] + offsetX;
        const int to = changes.end[static_cast<size_t>(row)] + offsetX;
        const uint8_t* source = picture.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(picture.width);
        for (int x = 0; x < width; ++x) {
          const int canvasX = left + x;
          const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
          if (canvasX < from || canvasX >= to) {
            anyUnchanged = true;
            continue;
          }
          uint8_t index = source[canvasX - offsetX];
          if (index >= colours) index = black;
          out[at] = index;
          inSpan[at] = 1;
          // Only changed pixels count, so an index seen just in unchanged pixels stays free to be
          // the transparent one.
          used[index] = true;
        }
      }
      int transparent = NoTransparentIndex;
      if (anyUnchanged) {
        // The search covers the padding as well: a palette of 17 padded to 32 leaves at least
        // indices 17 to 31 free.
        for (size_t i = 0; i < table.size(); ++i) {
          if (!used[i]) {
            transparent = static_cast<int>(i);
            break;
          }
        }
      }
      if (anyUnchanged && transparent == NoTransparentIndex) {
        // Every index in use: the rectangle as plain replacement, the unchanged pixels
        // as the picture has them (the same colours the canvas shows there).
        for (int y = 0; y < height; ++y) {
          const int row = top + y - offsetY;
          const uint8_t* source = picture.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(picture.width);
          for (int x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (inSpan[at]) continue;
            const uint8_t index = source[left + x - offsetX];
            out[at] = index >= colours ? black : index;
          }
        }
      } else if (transparent != NoTransparentIndex) {
        for (size_t at = 0; at < out.size(); ++at) {
          if (!inSpan[at]) out[at] = static_cast<uint8_t>(transparent);
        }
      }
      if (!PutFrame(left, top, width, height, out, table, transparent, firstDelay)) return false;
    }
  }
  anyFrame_ = true;
  // With delayCs 140000, the frame itself takes 65535 and the pauses take 65535 and 8930.
  for (uint64_t remaining = delayCs - firstDelay; remaining > 0;) {
    const uint16_t part = static_cast<uint16_t>(std::min<uint64_t>(remaining, MaxDelayCs));
    if (!pause(part)) return false;
    remaining -= part;
  }
  return true;
}

bool GifStream::Close() {
  // Without an encoder, Start was never called or Close already ran; a second call repeats the
  // first result.
  if (!encoder_) return failure_.empty();
  const bool closed = encoder_->Close();
  if (!closed && failure_.empty()) failure_ = encoder_->Failure();
  encoder_.reset();
  return failure_.empty();
}

}  // namespace host::record
