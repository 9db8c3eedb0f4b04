// Widens a row of the window's frame (one pixel per PC column) to the picture's width on
// screen, nearest column (ViewGeometry.h's SourceColumn): what the renderer's texture
// sampling does, for the outputs that draw on the CPU.
#pragma once

#include <cstdint>
#include <vector>

namespace window {

class ColumnWidener {
 public:
  ColumnWidener() = default;
  ColumnWidener(int sourceWidth, int destWidth);

  int SourceWidth() const { return sourceWidth_; }
  int DestWidth() const { return destWidth_; }

  // Writes DestWidth() pixels to `out` from SourceWidth() pixels of `in`.
  void Widen(const uint32_t* in, uint32_t* out) const;

 private:
  int sourceWidth_ = 0;
  int destWidth_ = 0;
  // DestWidth() a whole multiple of SourceWidth(): every pixel repeated this often.
  int wholeFactor_ = 0;
  std::vector<int> sourceColumn_;  // otherwise: the source column of each destination column
};

}  // namespace window
