// The PC's graphics framebuffer as cells of Unicode symbols, converted by libchafa
// (the image modes are ImageView's).
//
//   framebuffer --diff with the last one, by the cells each pixel falls into--> dirty cells
//   dirty cells --8x8 pixels per cell, each one of its box's colours--> scaled picture (kept)
//   dirty tiles of the scaled picture --chafa--> symbols and pens --> cell grid
//
// A full conversion costs tens of milliseconds, so only the tiles that hold changed
// pixels are converted again; the scaled picture is exactly 8x8 pixels per cell, which
// is the resolution chafa works at, so a tile converts the same alone as in a whole frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/Video.h"
#include "host/terminal/CellGrid.h"

namespace host::terminal {

enum class PixelMode : uint8_t { Symbols, Sixel, Kitty, Iterm };

// chafa's symbol selector used when none is given or the one given is not valid.
inline constexpr const char* DefaultSymbolSelector = "space+block";
// Whether chafa takes `selector` ("block+sextant", "space+u2588"...).
bool ValidSymbolSelector(const std::string& selector);

// Where the picture goes in the terminal: the largest 4:3 rectangle of cells (the PC's
// monitor is 4:3 whatever the mode's pixels), centred.
struct PictureLayout {
  int left = 0, top = 0, columns = 0, rows = 0;
  bool operator==(const PictureLayout&) const = default;
};
// `cellAspect` is a cell's height over its width in pixels (about 2 in most fonts).
PictureLayout FitPicture(int terminalColumns, int terminalRows, double cellAspect);

class PictureView {
 public:
  // `symbols` is a chafa symbol selector.
  PictureView(ColorDepth depth, const std::string& symbols, int cellWidthPx, int cellHeightPx);
  ~PictureView();
  PictureView(const PictureView&) = delete;
  PictureView& operator=(const PictureView&) = delete;

  // Forgets the last picture: the next Draw converts everything.
  void Invalidate();

  // Symbols: brings the picture's cells in `grid` (sized to the terminal) up to date with
  // `video`, converting only what changed since the last call. The grid must be the one
  // passed last time, unless Invalidate() was called.
  void DrawSymbols(const dos::Video& video, CellGrid& grid);

  // Cells converted from pixels by the last Draw (by chafa, or as flat blanks), for
  // tests and benchmarks.
  int ConvertedCells() const { return convertedCells_; }

 private:
  struct Chafa;
  // Marks the cells whose pixels changed; true when any did.
  bool FindChanges(const dos::Video& video);
  void Layout(const dos::Video& video, int terminalColumns, int terminalRows);
  void ScaleCell(const dos::Video& video, int cellX, int cellY);
  // A tile whose cells are each one flat colour, drawn as blanks; false when it is not.
  bool DrawUniformTile(const dos::Video& video, int cellX, int cellY, int width, int height, CellGrid& grid);
  void ConvertTile(const dos::Video& video, int cellX, int cellY, int width, int height, CellGrid& grid);
  // The cell for chafa's symbol and colours, its colours put back to the PC colours
  // under it (a shade where chafa saw a flat blend of two).
  TermCell FinishCell(const dos::Video& video, int cellX, int cellY, char32_t symbol, dos::Rgb fg, dos::Rgb bg);

  struct Seen {
    dos::Rgb color;
    int count;
  };

  ColorDepth depth_;
  int cellWidthPx_, cellHeightPx_;
  std::unique_ptr<Chafa> chafa_;

  bool valid_ = false;
  PictureLayout layout_;
  int sourceWidth_ = 0, sourceHeight_ = 0;
  std::vector<uint8_t> lastPixels_;
  std::vector<dos::Rgb> lastPalette_;
  // For each source column (row), the first and last picture cell whose box holds it.
  std::vector<int> cellOfX0_, cellOfX1_, cellOfY0_, cellOfY1_;
  // For each scaled-picture column (row), its source box [from, to).
  std::vector<int> boxX0_, boxX1_, boxY0_, boxY1_;
  std::vector<uint8_t> dirty_;   // one per picture cell
  std::vector<uint8_t> scaled_;  // RGB, 8x8 per cell
  int convertedCells_ = 0;
  std::vector<Seen> seen_;
  std::vector<uint8_t> flat_;  // the colour of each cell of a flat tile
};

}  // namespace host::terminal
