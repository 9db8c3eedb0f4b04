// The shown frame's graphics picture as terminal images, placed and scaled by the one
// rule of every display (host/stage/Scaler.h): a whole-number multiple of the mode where
// one fits, else the largest 4:3 picture, each shown pixel the mean of the PC pixels
// under it. kitty and iTerm2 images are PNG of the scaled RGB (PngImage.h); sixel
// images are encoded by libsixel, in the PC's own palette where the scale is whole,
// else in the PC's colours and the blends between them that the terminal's colour
// registers hold (SixelPalette.h).
//
//   picture area: whole cells, centred, the terminal's last row left free (an image
//   that reached it would scroll the screen)
//   +------ tile ------+------ tile ------+--
//   | black margin     |                  |     tiles: 16 x 6 cells (kitty, iTerm2);
//   |                  |                  |     sixel: as few as fit xterm's largest image
//   |   +-------- the PC's picture (4:3) -+--
//   |   |              |                  |
//
// The stage's changed spans are mapped through the scaler to the shown pixels they
// reach, and those to the tiles and the rectangles of each tile that changed
// (ChangedRegions.h). A tile is first sent whole; after that only its changed
// rectangles are: in kitty written over the tile's own image in place (one image per
// tile, its own id, deleted on leaving), in iTerm2 and sixel as images of their own over
// the cells they cover (whole cells; for sixel whole 6-pixel bands down, which a sixel
// image is made of). An update never leaves part of an old picture, and a tile always
// shows the current frame however the updates came.
// Inside tmux the images can go past it to the outer terminal (ImageRoute): each image,
// with a cursor move to its cell counted from the pane's place there, in one passthrough.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/stage/Scaler.h"
#include "host/stage/Stage.h"
#include "host/terminal/ChangedRegions.h"
#include "host/terminal/CellGrid.h"
#include "host/terminal/PictureView.h"
#include "host/terminal/PngImage.h"
#include "host/terminal/SixelPalette.h"

namespace host::terminal {

struct ImageLayout {
  int left = 0, top = 0;         // the area's first cell
  int columns = 0, rows = 0;     // the area in cells
  int pictureX = 0, pictureY = 0;            // the picture's offset in the area, pixels
  int pictureWidth = 0, pictureHeight = 0;   // its size, pixels
  int scale = 0;                 // the whole-number scale, 0 when none fits
  bool operator==(const ImageLayout&) const = default;
};

// The picture of a `sourceWidth`-wide mode (host::stage::PlacePicture's placement) in a
// terminal of `columns` x `rows` cells of `cellWidth` x `cellHeight` pixels, the last
// row left free: the cells it covers, centred, and the picture centred in them.
ImageLayout PlaceImage(int sourceWidth, int columns, int rows, int cellWidth, int cellHeight);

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
  // A kitty or iTerm2 tile's cells.
  static constexpr int TileColumns = 16;
  static constexpr int TileRows = 6;

  // `sixelRegisters`: the colour registers a sixel image may use; 0 when not known.
  ImageView(PixelMode mode, int cellWidthPx, int cellHeightPx, const ImageRoute& route = {}, int sixelRegisters = 0);
  ~ImageView();
  ImageView(const ImageView&) = delete;
  ImageView& operator=(const ImageView&) = delete;

  // Forgets what the terminal shows: the next Draw sends every tile.
  void Invalidate();
  // Appends the images that bring the terminal's picture up to date with `frame`, given
  // what changed in it since the last Draw, and fills `grid` (sized to the terminal)
  // with black cells under and around them.
  void Draw(const stage::ShownFrame& frame, const stage::Changes& changes, CellGrid& grid, std::string& out);
  // The sequence that deletes every image this view placed (kitty), else empty.
  std::string DeleteSequence() const;

  const ImageLayout& Layout() const { return layout_; }
  // The tiles of the layout, across and down.
  int TilesAcross() const { return regions_.TilesAcross(); }
  int TilesDown() const { return regions_.TilesDown(); }
  const ImageRoute& Route() const { return route_; }
  // Images sent by the last Draw (whole tiles and changed parts), for tests and benchmarks.
  int SentImages() const { return sentImages_; }

 private:
  void Relayout(const stage::ShownFrame& frame, int columns, int rows);
  void MarkReached(const stage::Changes& changes);
  // One image of the area's pixels `rect` (whole cells but for a kitty patch), of tile
  // (`tileX`, `tileY`); `whole` when it is the whole tile.
  void SendImage(const stage::ShownFrame& frame, const stage::Rect& rect, int tileX, int tileY, bool whole,
                 std::string& out);
  void SendImageHere(const stage::ShownFrame& frame, const stage::Rect& rect, int tileX, int tileY, bool whole,
                     std::string& out);
  // The shown pixels of the area's rectangle [x0, x0 + widthPx) x [y0, y0 + heightPx) as
  // RGB into rgb_, `stride` bytes a row, black outside the picture.
  void ScaleArea(const stage::ShownFrame& frame, int x0, int y0, int widthPx, int heightPx, int stride);
  void SendSixel(const stage::ShownFrame& frame, int x0, int y0, int widthPx, int heightPx, std::string& out);
  // The area's pixels `rect` written over tile (`tileX`, `tileY`)'s kitty image, in as
  // many patches as one chunk each takes.
  void SendKittyPatch(const stage::ShownFrame& frame, const stage::Rect& rect, int tileX, int tileY, std::string& out);
  // The same of the RGB pixels `rgb` (rows `stride` bytes apart), scaled already.
  void SendKittyPatchOf(const uint8_t* rgb, int stride, const stage::Rect& rect, int tileX, int tileY,
                        std::string& out);

  PixelMode mode_;
  ImageRoute route_;
  int cellWidth_, cellHeight_;
  SixelPalette sixelPalette_;
  PngImage png_;
  bool valid_ = false;
  int terminalColumns_ = 0, terminalRows_ = 0;
  int sourceWidth_ = 0, sourceHeight_ = 0;
  ImageLayout layout_;
  stage::Scaler scaler_;
  ChangedRegions regions_;
  std::vector<stage::Rect> rects_;  // one tile's rectangles to send
  // At a whole scale, for each area pixel column (row), the source column (row) it
  // shows, -1 in the margin.
  std::vector<int> sourceOfX_, sourceOfY_;
  std::vector<uint8_t> rgb_;      // one image's pixels (RGB)
  std::vector<uint8_t> indices_;  // one sixel image's palette indices
  std::vector<uint8_t> sixelColors_;  // its palette, R, G, B
  std::string encoded_;         // one image's PNG
  std::string image_;           // one image's sequence, before it is wrapped for tmux
  int sentImages_ = 0;
  bool clearImages_ = false;  // the layout changed: delete every kitty image first
};

}  // namespace host::terminal
