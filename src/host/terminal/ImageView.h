// The PC's graphics framebuffer as terminal images, pixel for pixel at a whole-number
// scale where one fits: kitty and iTerm2 images encoded by libchafa, sixel images by
// libsixel with the PC's own palette (chafa's sixel encoder builds a palette of its own,
// a few steps off the PC's colours).
//
//   picture area: whole cells, centred, the terminal's last row left free (an image
//   that reached it would scroll the screen)
//   +------ tile ------+------ tile ------+--
//   | black margin     |                  |     tiles: 16 x 6 cells, fixed
//   |   +-------- the PC's picture (4:3) -+--
//   |   |              |                  |
//
// Each tile is an image of whole cells, drawn whole whenever a source pixel it shows
// changed: an update never leaves part of an old picture, and a tile always shows the
// current frame however the updates came.
// Kitty tiles are images with their own id, replaced in place and deleted on leaving:
// the terminal never holds more than one image per tile.
// Inside tmux the images can go past it to the outer terminal (ImageRoute): each tile,
// with a cursor move to its cell counted from the pane's place there, in one passthrough.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dos/Video.h"
#include "host/terminal/CellGrid.h"
#include "host/terminal/PictureView.h"

namespace host::terminal {

struct ImageLayout {
  int left = 0, top = 0;         // the area's first cell
  int columns = 0, rows = 0;     // the area in cells
  int pictureX = 0, pictureY = 0;            // the picture's offset in the area, pixels
  int pictureWidth = 0, pictureHeight = 0;   // its size, pixels
  int scale = 0;                 // the whole-number scale, 0 when none fits
  bool operator==(const ImageLayout&) const = default;
};

// The largest 4:3 picture for a `sourceWidth` x `sourceHeight` mode in a terminal of
// `columns` x `rows` cells of `cellWidth` x `cellHeight` pixels: a whole multiple of
// the mode's pixels where one fits (across; down as well for square-pixel modes).
ImageLayout FitImage(int sourceWidth, int sourceHeight, int columns, int rows, int cellWidth, int cellHeight);

// Where the images go: to the terminal on standard output, or through tmux's
// passthrough to the terminal outside it, where the pane's first cell is at `row`,
// `column` (from 0).
struct ImageRoute {
  bool tmux = false;
  int row = 0, column = 0;
  bool operator==(const ImageRoute&) const = default;
};

class ImageView {
 public:
  static constexpr int TileColumns = 16;
  static constexpr int TileRows = 6;

  ImageView(PixelMode mode, int cellWidthPx, int cellHeightPx, const ImageRoute& route = {});
  ~ImageView();
  ImageView(const ImageView&) = delete;
  ImageView& operator=(const ImageView&) = delete;

  // Forgets what the terminal shows: the next Draw sends every tile.
  void Invalidate();
  // Appends the images that bring the terminal's picture up to date with `video`, and
  // fills `grid` (sized to the terminal) with black cells under and around them.
  void Draw(const dos::Video& video, CellGrid& grid, std::string& out);
  // The sequence that deletes every image this view placed (kitty), else empty.
  std::string DeleteSequence() const;

  const ImageLayout& Layout() const { return layout_; }
  const ImageRoute& Route() const { return route_; }
  // Tiles sent by the last Draw, for tests and benchmarks.
  int SentTiles() const { return sentTiles_; }

 private:
  struct Chafa;
  void Relayout(const dos::Video& video, int columns, int rows);
  void MarkChanges(const dos::Video& video);
  void SendTile(const dos::Video& video, int tileX, int tileY, std::string& out);
  void SendTileHere(const dos::Video& video, int tileX, int tileY, std::string& out);
  void SendSixelTile(const dos::Video& video, int x0, int y0, int widthPx, int heightPx, std::string& out);

  PixelMode mode_;
  ImageRoute route_;
  int cellWidth_, cellHeight_;
  std::unique_ptr<Chafa> chafa_;
  bool valid_ = false;
  int terminalColumns_ = 0, terminalRows_ = 0;
  int sourceWidth_ = 0, sourceHeight_ = 0;
  ImageLayout layout_;
  int tilesAcross_ = 0, tilesDown_ = 0;
  // For each area pixel column (row), the source column (row) it shows, -1 in the margin.
  std::vector<int> sourceOfX_, sourceOfY_;
  // For each source column (row), the first and last tile column (row) showing it.
  std::vector<int> tileOfX0_, tileOfX1_, tileOfY0_, tileOfY1_;
  std::vector<uint8_t> lastPixels_;
  std::vector<dos::Rgb> lastPalette_;
  std::vector<uint8_t> dirty_;  // one per tile
  std::vector<uint8_t> rgb_;    // one tile's pixels (RGB, or palette indices for sixel)
  std::string tile_;            // one tile's sequence, before it is wrapped for tmux
  int sentTiles_ = 0;
  bool clearImages_ = false;  // the layout changed: delete every kitty image first
};

}  // namespace host::terminal
