// The window's copy of the PC's picture, in the form its outputs take (FrameOutput.h):
// every source row repeated to the picture's height on screen (ViewGeometry.h), each
// pixel its palette colour as 32-bit ARGB. Each update compares the new picture with the
// last one row by row, so only the rows that changed are converted and drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dos/Video.h"

namespace window {

// A picture of palette indices: `width` x `height` bytes, row by row, and its palette.
// Indices past the palette's end show black.
struct IndexedView {
  int width = 0;
  int height = 0;
  const uint8_t* pixels = nullptr;
  const std::vector<dos::Rgb>* palette = nullptr;
};

// Rows [first, first + count) of the frame.
struct RowSpan {
  int first = 0;
  int count = 0;
  bool Empty() const { return count == 0; }
  bool operator==(const RowSpan&) const = default;
};

class StretchedFrame {
 public:
  // Shows `picture` stretched to `height` rows; returns the frame rows that changed.
  RowSpan Update(const IndexedView& picture, int height);
  // Re-stretches the last picture to a new height; every row counts as changed.
  RowSpan Restretch(int height);
  // The next update repaints every row (the texture that held them was lost).
  void Invalidate() { valid_ = false; }

  bool HasPicture() const { return sourceWidth_ > 0 && sourceHeight_ > 0; }
  int Width() const { return sourceWidth_; }
  int Height() const { return height_; }
  int SourceHeight() const { return sourceHeight_; }
  // ARGB8888 pixels, Width() per row, Height() rows.
  const uint32_t* Pixels() const { return pixels_.data(); }

 private:
  RowSpan Stretch(const std::vector<bool>& sourceRowChanged);

  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  int height_ = 0;
  bool valid_ = false;
  std::vector<uint8_t> source_;
  std::vector<dos::Rgb> palette_;
  std::vector<uint32_t> pixels_;
};

}  // namespace window
