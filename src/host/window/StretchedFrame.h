// The window's copy of the PC's picture, in the form its outputs take (FrameOutput.h),
// each pixel its palette colour as 32-bit ARGB:
//   - at a whole scale (the picture's place at least as wide as the source), every
//     source row repeated to the place's height (nearest row, ViewGeometry.h); the
//     outputs widen the columns;
//   - below one PC pixel per pixel, the picture averaged down to the place's exact size:
//     each pixel is the mean of the source area under it (a box filter, partial pixels
//     weighed by how much of them it covers), so a one-pixel line or a row of text
//     shows, only fainter, where dropping rows or columns would lose it.
// Each update compares the new picture with the last one, so only the rows that changed
// are drawn, and at a whole scale only their pixels that changed are converted.
#pragma once

#include <array>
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

// The part of one source pixel (of `sourceCount`) that one destination pixel covers, in
// 1/destCount of a pixel: a destination pixel's weights add up to sourceCount.
struct Tap {
  int source = 0;
  uint32_t weight = 0;
};

// Each of `destCount` pixels' taps along one axis, for the averaged picture.
class AreaTaps {
 public:
  AreaTaps() = default;
  AreaTaps(int sourceCount, int destCount);
  int SourceCount() const { return sourceCount_; }
  int DestCount() const { return destCount_; }
  const Tap* Begin(int dest) const { return taps_.data() + first_[static_cast<size_t>(dest)]; }
  const Tap* End(int dest) const { return taps_.data() + first_[static_cast<size_t>(dest) + 1]; }

 private:
  int sourceCount_ = 0;
  int destCount_ = 0;
  std::vector<Tap> taps_;
  std::vector<size_t> first_;
};

class StretchedFrame {
 public:
  // Shows `picture` in a place of `size` on screen; returns the frame rows that changed.
  RowSpan Update(const IndexedView& picture, int width, int height);
  // Puts the last picture to a new size on screen; every row counts as changed.
  RowSpan Restretch(int width, int height);
  // The next update repaints every row (the texture that held them was lost).
  void Invalidate() { valid_ = false; }

  bool HasPicture() const { return sourceWidth_ > 0 && sourceHeight_ > 0; }
  // The picture is averaged down to the place's size (else its rows are repeats of
  // source rows and its columns the source's own).
  bool Averaged() const { return averaged_; }
  // The source's width at a whole scale; the place's width when averaged.
  int Width() const { return width_; }
  int Height() const { return height_; }
  int SourceHeight() const { return sourceHeight_; }
  // ARGB8888 pixels, Width() per row, Height() rows.
  const uint32_t* Pixels() const { return pixels_.data(); }

 private:
  void Shape(int width, int height);
  RowSpan TakeChangedBlocks(const uint8_t* pixels);
  std::array<uint32_t, 256> Colours() const;
  RowSpan Stretch(const std::vector<bool>& sourceRowChanged);
  RowSpan Average(const std::vector<bool>& sourceRowChanged, const uint32_t* colours);

  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool averaged_ = false;
  AreaTaps columnTaps_;
  AreaTaps rowTaps_;
  // At a whole scale: the frame rows that show each source row, one after another (none
  // where the place is lower than the source).
  struct FrameRows {
    int first = 0;
    int count = 0;
  };
  std::vector<FrameRows> frameRows_;
  // Averaged: each source row averaged along (red, green and blue planes), the taps of each
  // window column when there are at most three, and one window row's sums.
  struct ThreeTaps {
    int first;
    uint64_t weight[3];
  };
  std::vector<uint32_t> rowSums_;
  std::vector<ThreeTaps> threeTaps_;
  std::vector<uint32_t> red_, green_, blue_;
  bool valid_ = false;
  std::vector<uint8_t> source_;
  std::vector<dos::Rgb> palette_;
  std::vector<uint32_t> pixels_;
};

}  // namespace window
