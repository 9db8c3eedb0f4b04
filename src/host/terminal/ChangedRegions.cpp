// The changed rectangles of each image tile (see ChangedRegions.h).
#include "host/terminal/ChangedRegions.h"

#include <algorithm>

namespace host::terminal {

namespace {

// The product is taken in 64 bits, so that the sums of areas compared in Take do not overflow an
// int.
int64_t Area(const stage::Rect& r) { return int64_t{r.width} * r.height; }

// The smallest rectangle around both, any gap between them included. Neither may be empty: an
// empty one at 0,0 would still pull the corner there.
stage::Rect Union(const stage::Rect& a, const stage::Rect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void ChangedRegions::Reset(int areaWidth, int areaHeight, const RegionUnits& units) {
  units_ = units;
  // The sizes and units are divisors below and in Mark and Rounded, so each is held to at least 1.
  units_.tileWidth = std::max(1, units.tileWidth);
  units_.tileHeight = std::max(1, units.tileHeight);
  units_.bandHeight = std::clamp(units.bandHeight, 1, units_.tileHeight);
  units_.columnUnit = std::max(1, units.columnUnit);
  units_.rowUnit = std::max(1, units.rowUnit);
  areaWidth_ = std::max(0, areaWidth);
  areaHeight_ = std::max(0, areaHeight);
  // Rounded up, so that a partial tile at the right edge counts: 100 pixels in tiles of 64 make 2,
  // and Tile cuts the second to 36.
  tilesAcross_ = (areaWidth_ + units_.tileWidth - 1) / units_.tileWidth;
  tilesDown_ = (areaHeight_ + units_.tileHeight - 1) / units_.tileHeight;
  bandsPerTile_ = (units_.tileHeight + units_.bandHeight - 1) / units_.bandHeight;
  const size_t tiles = static_cast<size_t>(tilesAcross_) * static_cast<size_t>(tilesDown_);
  marked_.assign(tiles, 0);
  whole_.assign(tiles, 0);
  bands_.assign(tiles * static_cast<size_t>(bandsPerTile_), Band{0, 0, 0, 0});
  MarkAll();
}

void ChangedRegions::MarkAll() {
  // The bands stay as they are: Take looks at the whole mark first, and ClearTile empties them
  // afterwards.
  std::fill(marked_.begin(), marked_.end(), 1);
  std::fill(whole_.begin(), whole_.end(), 1);
}

stage::Rect ChangedRegions::Tile(int tileX, int tileY) const {
  const int x = tileX * units_.tileWidth, y = tileY * units_.tileHeight;
  return {x, y, std::min(units_.tileWidth, areaWidth_ - x), std::min(units_.tileHeight, areaHeight_ - y)};
}

void ChangedRegions::Mark(const stage::Rect& rect) {
  const int x0 = std::max(0, rect.x), y0 = std::max(0, rect.y);
  const int x1 = std::min(areaWidth_, rect.x + rect.width), y1 = std::min(areaHeight_, rect.y + rect.height);
  // The right and bottom edges are exclusive, so a rectangle outside the area ends here, before
  // any index is made from it.
  if (x1 <= x0 || y1 <= y0) return;
  // The last tile is found from the last pixel inside: with tiles of 64, a rectangle over 0 to 64
  // ends in tile 63 / 64 = 0 and leaves tile 1 unmarked.
  const int tileX0 = x0 / units_.tileWidth, tileX1 = (x1 - 1) / units_.tileWidth;
  const int tileY0 = y0 / units_.tileHeight, tileY1 = (y1 - 1) / units_.tileHeight;
  for (int tileY = tileY0; tileY <= tileY1; ++tileY) {
    const int top = tileY * units_.tileHeight;
    const int rowFrom = std::max(y0, top), rowTo = std::min(y1, top + units_.tileHeight);
    for (int tileX = tileX0; tileX <= tileX1; ++tileX) {
      const size_t tile = Index(tileX, tileY);
      marked_[tile] = 1;
      if (whole_[tile]) continue;
      const int left = tileX * units_.tileWidth;
      const int from = std::max(x0, left), to = std::min(x1, left + units_.tileWidth);
      for (int band = (rowFrom - top) / units_.bandHeight; band <= (rowTo - 1 - top) / units_.bandHeight; ++band) {
        const int bandTop = top + band * units_.bandHeight;
        const int bandFrom = std::max(rowFrom, bandTop), bandTo = std::min(rowTo, bandTop + units_.bandHeight);
        Band& b = BandAt(tileX, tileY, band);
        // An empty band takes the mark as it is; merging with its zeros would stretch the extent
        // to the area's corner.
        if (b.x1 <= b.x0) {
          b = Band{from, to, bandFrom, bandTo};
        } else {
          // A band keeps one extent only: marks over columns 2 to 4 and 50 to 52 become 2 to 52,
          // and the pixels between are sent too.
          b.x0 = std::min(b.x0, from);
          b.x1 = std::max(b.x1, to);
          b.y0 = std::min(b.y0, bandFrom);
          b.y1 = std::max(b.y1, bandTo);
        }
      }
    }
  }
}

// Units are counted from the tile's own corner. With the tile at 100 and a unit of 8, columns 109
// to 118 become 108 to 124. The far edges are then held to the tile, whose size need not be a
// multiple of the unit.
stage::Rect ChangedRegions::Rounded(const stage::Rect& r, const stage::Rect& tile) const {
  auto down = [](int v, int origin, int unit) { return origin + (v - origin) / unit * unit; };
  auto up = [](int v, int origin, int unit) { return origin + (v - origin + unit - 1) / unit * unit; };
  const int x0 = down(r.x, tile.x, units_.columnUnit);
  const int x1 = std::min(tile.x + tile.width, up(r.x + r.width, tile.x, units_.columnUnit));
  const int y0 = down(r.y, tile.y, units_.rowUnit);
  const int y1 = std::min(tile.y + tile.height, up(r.y + r.height, tile.y, units_.rowUnit));
  return {x0, y0, x1 - x0, y1 - y0};
}

void ChangedRegions::ClearTile(int tileX, int tileY) {
  const size_t tile = Index(tileX, tileY);
  marked_[tile] = 0;
  whole_[tile] = 0;
  std::fill_n(bands_.begin() + static_cast<std::ptrdiff_t>(tile * static_cast<size_t>(bandsPerTile_)), bandsPerTile_,
              Band{0, 0, 0, 0});
}

// Replaces what `out` held, and unmarks the tile, so a second call without a new mark gives
// nothing.
void ChangedRegions::Take(int tileX, int tileY, std::vector<stage::Rect>& out) {
  out.clear();
  const size_t tile = Index(tileX, tileY);
  const stage::Rect whole = Tile(tileX, tileY);
  if (whole_[tile]) {
    if (!whole.Empty()) out.push_back(whole);
    ClearTile(tileX, tileY);
    return;
  }
  if (!marked_[tile]) return;
  stage::Rect current;
  for (int band = 0; band < bandsPerTile_; ++band) {
    const Band& b = BandAt(tileX, tileY, band);
    if (b.x1 <= b.x0) continue;
    const stage::Rect next = Rounded({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0}, whole);
    if (next.Empty()) continue;
    if (current.Empty()) {
      current = next;
      continue;
    }
    const stage::Rect joined = Union(current, next);
    // With an image cost of 100, two 10 x 10 rectangles, one below the other and shifted by 5,
    // join: 15 x 20 = 300 is no more than 100 + 100 + 100. Shifted by 6 they cover 320 and stay
    // apart.
    if (Area(joined) <= Area(current) + Area(next) + units_.imageCost) {
      current = joined;
    } else {
      out.push_back(current);
      current = next;
    }
  }
  // The loop puts out a rectangle only when the next one does not join it, so the last is still
  // held here.
  if (!current.Empty()) out.push_back(current);
  ClearTile(tileX, tileY);
}

}  // namespace host::terminal
