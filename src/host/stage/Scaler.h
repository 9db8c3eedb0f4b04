// The one rule by which every display and capture fits the shown frame into its room.
//
// Place. The PC's monitor showed every mode on the same 4:3 tube, so a W x H frame is
// shown as a 4:3 picture: N times W x (3/4 W) for the largest whole N that fits the
// room, else the largest 4:3 rectangle that fits; centred.
//
// Scale. Each shown pixel is the mean of the frame's area under it, per axis: a source
// pixel covering a shown pixel wholly gives it its colour, one covering part of it
// gives that part (a box filter). Where the scale is whole this is exact (every shown
// pixel one source colour); shrinking, nothing is dropped: a one-pixel line or a row of
// text shows fainter rather than vanishing, and a fill pattern keeps its average;
// enlarging by a factor that is not whole, it is the whole-number enlargement followed
// by the smooth step to the room: every source pixel becomes the same block of full
// pixels with at most one blended pixel on each side, so strokes keep even widths where
// nearest-neighbour would make some a pixel wider than others.
//
//       source pixels  |   0   |   1   |   2   |        (3 source pixels onto 4)
//       shown pixels   |  0  |  1  |  2  |  3  |
//       weights        0: 1*c0   1: 1/3 c0 + 2/3 c1 ...
//
// Colours are averaged as the sRGB values they are (as the monitor's own blur did).
// Weights are fixed-point with 8 bits per axis, adding up to exactly 256, so a whole
// scale and flat areas come out exact.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/stage/Stage.h"

namespace host::stage {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const Rect&) const = default;
};

// Where the 4:3 picture of a `sourceWidth`-wide frame goes in a room of `roomWidth` x
// `roomHeight` pixels (see above). `scale` is the whole N, 0 when it is not whole.
struct Placement {
  Rect rect;
  int scale = 0;
  bool operator==(const Placement&) const = default;
};
Placement PlacePicture(int sourceWidth, int roomWidth, int roomHeight);

// The shown picture's size for a whole `scale` of a `sourceWidth`-wide frame.
Rect ScaledPicture(int sourceWidth, int scale);

// How the shown pixels take their colours, for one source size onto one shown size.
class Scaler {
 public:
  // Output pixel layouts. Argb32: one uint32_t 0xAARRGGBB per pixel (SDL's ARGB8888);
  // Rgb24: R, G, B bytes; Rgba32: R, G, B, A bytes (a canvas's ImageData).
  enum class Format { Argb32, Rgb24, Rgba32 };

  Scaler() = default;
  Scaler(int sourceWidth, int sourceHeight, int destWidth, int destHeight);

  int SourceWidth() const { return columns_.sourceCount; }
  int SourceHeight() const { return rows_.sourceCount; }
  int DestWidth() const { return columns_.destCount; }
  int DestHeight() const { return rows_.destCount; }
  // Both axes are whole multiples (exact, one source colour per shown pixel).
  bool Whole() const { return columns_.whole > 0 && rows_.whole > 0; }

  // The shown pixels that source pixels [x0, x1) x [y0, y1) reach (clipped, possibly empty).
  Rect Reach(int x0, int y0, int x1, int y1) const;
  // The shown pixels a set of changes reaches, as rectangles: one per run of changed
  // source rows whose reach overlaps, so that a change at the top and one at the bottom
  // are two rectangles.
  void Reach(const Changes& changes, std::vector<Rect>& out) const;

  // Writes the shown pixels of `area` (inside the shown size) from `source` (palette
  // indices, `sourceStride` bytes a row) in `palette`'s colours (indices past its end
  // black) to `out`, whose row `area.y` pixel `area.x` is at `out` and whose rows are
  // `outStride` bytes apart.
  void Scale(const uint8_t* source, int sourceStride, const std::vector<dos::Rgb>& palette, Rect area, Format format,
             uint8_t* out, int outStride);
  // The same from the shown frame (at blink phase `cursorOn`).
  void Scale(const ShownFrame& frame, Rect area, Format format, uint8_t* out, int outStride, bool cursorOn = true) {
    Scale(frame.Pixels(cursorOn), frame.Width(), frame.Palette(), area, format, out, outStride);
  }

 private:
  struct Tap {
    int source;
    uint32_t weight;  // of 256
  };
  // A shown pixel's taps as three consecutive source pixels from `first`, those it does
  // not lie over weighing nothing: above half size every shown pixel lies over at most
  // three, so its taps are taken without a loop or a branch.
  struct Triple {
    int first;
    uint32_t weight[3];
  };
  // The same with two source pixels, when every shown pixel lies over at most two (every
  // enlargement): one tap fewer for each.
  struct Pair {
    int first;
    uint32_t weight[2];
  };
  struct Axis {
    int sourceCount = 0;
    int destCount = 0;
    int whole = 0;  // the whole factor, 0 when none
    std::vector<Tap> taps;
    std::vector<int> first;          // destCount + 1: the taps of shown pixel d are [first[d], first[d+1])
    std::vector<int> reachFrom, reachTo;  // per source pixel: the shown pixels [from, to) it reaches
    std::vector<Triple> triples;     // per shown pixel, when every one has at most three taps; else empty
    std::vector<Pair> pairs;         // per shown pixel, when every one has at most two taps; else empty
    void Build(int source, int dest);
  };

  template <Format format>
  void ScaleIn(const uint8_t* source, int sourceStride, Rect area, uint8_t* out, int outStride);
  template <Format format>
  void ScaleWhole(const uint8_t* source, int sourceStride, Rect area, uint8_t* out, int outStride);
  const uint64_t* Line(const uint8_t* source, int sourceStride, Rect area, int sourceRow);

  Axis columns_, rows_;
  // One source row averaged along: per shown column of the area, its three channels as
  // 16-bit sums (weights of 256) in one word, red at bit 32, green at 16, blue at 0. Kept
  // for the shown rows after, in a ring as long as a shown row has taps.
  struct LineSums {
    int source = -1;
    std::vector<uint64_t> sums;
  };
  std::vector<LineSums> lines_;
  // The palette's colours as 0xFFRRGGBB and spread into the lanes of a line's word.
  std::array<uint32_t, 256> colours_{};
  std::array<uint64_t, 256> spread_{};
  std::vector<std::pair<const uint64_t*, uint32_t>> rowTaps_;
  std::vector<uint32_t> rowWords_;  // a shown row as ARGB words, for the other layouts
};

}  // namespace host::stage
