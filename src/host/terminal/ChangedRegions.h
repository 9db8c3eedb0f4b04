// The parts of each image tile that changed, as the few rectangles worth sending again.
//
// The picture area is cut into tiles (ImageView.h), each tile into bands of whole rows
// (a cell row, or the cell rows that make whole sixel bands). A changed rectangle marks
// the bands it crosses with its own left and right edges and top and bottom rows; a
// tile's bands are then joined, top to bottom, into rectangles wherever one rectangle
// costs fewer pixels than two plus the fixed cost of an image of their own (its header
// and palette, counted in pixels), so that a figure's outline across a tile comes as a
// few strips rather than the whole tile, and a filled area as one.
//
//   tile   +----------------+     bands marked        rectangles sent
//   band 0 |  \             |     [2, 4)              +--+
//   band 1 |   \            |     [3, 6)              |  |   (bands 0-2 joined)
//   band 2 |    \           |     [4, 7)              +--+
//   band 3 |                |     -
//   band 4 |  ======        |     [2, 9)              +------+
//
// Each rectangle is rounded out to the protocol's units (whole cells across for sixel
// and iTerm2, which place an image at a cell; whole bands down for sixel, whose bands
// are 6 pixels high), within its tile. A tile marked whole is sent whole.
#pragma once

#include <cstdint>
#include <vector>

#include "host/stage/Scaler.h"

namespace host::terminal {

struct RegionUnits {
  int tileWidth = 1, tileHeight = 1;  // pixels
  int bandHeight = 1;                 // pixels; divides tileHeight
  int columnUnit = 1, rowUnit = 1;    // rectangles are rounded out to these (pixels)
  int imageCost = 0;                  // an image's fixed cost, in pixels
};

class ChangedRegions {
 public:
  // An area of `areaWidth` x `areaHeight` pixels in tiles and bands of `units`; every
  // tile marked whole.
  void Reset(int areaWidth, int areaHeight, const RegionUnits& units);

  void MarkAll();
  // Marks the area's pixels of `rect` (clipped to the area) as changed.
  void Mark(const stage::Rect& rect);

  int TilesAcross() const { return tilesAcross_; }
  int TilesDown() const { return tilesDown_; }
  bool Marked(int tileX, int tileY) const { return marked_[Index(tileX, tileY)] != 0; }
  // Whether the tile is marked whole (it is then sent as one image of its own pixels).
  bool Whole(int tileX, int tileY) const { return whole_[Index(tileX, tileY)] != 0; }
  // The tile's pixels in the area.
  stage::Rect Tile(int tileX, int tileY) const;
  // The rectangles to send for the tile, in the area's pixels, top to bottom; the tile
  // is left unmarked.
  void Take(int tileX, int tileY, std::vector<stage::Rect>& out);

 private:
  struct Band {
    int x0, x1, y0, y1;  // the marks' extent, area pixels; x1 <= x0 when none
  };
  size_t Index(int tileX, int tileY) const { return static_cast<size_t>(tileY * tilesAcross_ + tileX); }
  Band& BandAt(int tileX, int tileY, int band) {
    return bands_[Index(tileX, tileY) * static_cast<size_t>(bandsPerTile_) + static_cast<size_t>(band)];
  }
  void ClearTile(int tileX, int tileY);
  // `r` rounded out to the units, within `tile`.
  stage::Rect Rounded(const stage::Rect& r, const stage::Rect& tile) const;

  RegionUnits units_;
  int areaWidth_ = 0, areaHeight_ = 0;
  int tilesAcross_ = 0, tilesDown_ = 0, bandsPerTile_ = 1;
  std::vector<uint8_t> marked_, whole_;
  std::vector<Band> bands_;
};

}  // namespace host::terminal
