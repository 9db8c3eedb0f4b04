// The shown frame's graphics picture as cells of Unicode symbols, chosen by libchafa
// (the image modes are ImageView's).
//
//   the stage's changed spans --the cells each span's pixels fall into--> dirty cells
//   dirty cell over one PC colour --> a blank of that colour
//   other dirty cell --8x8 pixels, each one of its box's colours--> scaled cell
//   scaled cell --chafa's choice (SymbolConverter.h: made once per distinct cell)--> symbol and pens --> cell grid
//
// A full conversion through chafa costs tens of milliseconds, so only the cells that hold
// changed pixels are looked at again, and chafa sees only cells it has not seen before;
// the scaled cell is exactly 8x8 pixels, which is the resolution chafa works at, so a
// cell converts the same alone as in a whole frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/stage/Stage.h"
#include "platform/dos/Video.h"
#include "host/terminal/CellGrid.h"
#include "host/terminal/SymbolConverter.h"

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

// How dirty cells get their symbols: cell by cell, through the choices already made
// (what the display uses); or every 4x2-cell tile that holds a dirty cell through chafa
// each time, the slow and plain way, kept as the reference that the tests and benchmarks
// hold the other to.
enum class SymbolConversion : uint8_t { Cells, Tiles };

class PictureView {
 public:
  // `symbols` is a chafa symbol selector.
  PictureView(ColorDepth depth, const std::string& symbols, int cellWidthPx, int cellHeightPx,
              SymbolConversion conversion = SymbolConversion::Cells);
  ~PictureView();
  PictureView(const PictureView&) = delete;
  PictureView& operator=(const PictureView&) = delete;

  // Forgets the last picture: the next Draw converts everything.
  void Invalidate();

  // Symbols: brings the picture's cells in `grid` (sized to the terminal) up to date with
  // `frame`, converting only the cells that `changes` (the frame's changes since the last
  // call) reach. The grid must be the one passed last time, unless Invalidate() was called.
  void DrawSymbols(const stage::ShownFrame& frame, const stage::Changes& changes, CellGrid& grid);

  // Cells converted from pixels by the last Draw (by chafa, or as flat blanks), for
  // tests and benchmarks.
  int ConvertedCells() const { return convertedCells_; }
  // Of those, the cells that chafa converted (not known yet, or every one in tiles).
  int ChafaCells() const { return chafaCells_; }

 private:
  // Marks the cells that hold changed pixels; true when any does.
  bool MarkChangedCells(const stage::Changes& changes);
  void Layout(const stage::ShownFrame& frame, int terminalColumns, int terminalRows);
  void DrawCells(const stage::ShownFrame& frame, CellGrid& grid);
  void DrawTiles(const stage::ShownFrame& frame, CellGrid& grid);
  // One pass over a cell's pixels: the colours it holds into seen_, most frequent first
  // (as CountColors has them), and unless it is all one colour, its scaled pixels as
  // ScaleCell has them. True when it is all one colour.
  bool AnalyseCell(const stage::ShownFrame& frame, int cellX, int cellY, CellIndices& scaled);
  // The pixels of a cell's row (from cx0, `width` of them, at most 64) that are `index`,
  // as bits from the left.
  uint64_t RowMatches(const uint8_t* row, int cx0, int width, uint8_t index) const;
  // A cell's colours into order_ and counts_; returns its background, the most
  // frequent colour (of several as frequent, the first to reach the count).
  uint8_t CountColorIndices(const stage::ShownFrame& frame, int cx0, int cy0, int cx1, int cy1);
  // The scaled pixels of a cell wider than AnalyseCell's masks, one pixel at a time.
  void PickScaled(const stage::ShownFrame& frame, int cellX, int cellY, uint8_t background, CellIndices& scaled) const;
  void ScaleCell(const stage::ShownFrame& frame, int cellX, int cellY);
  // A tile whose cells are each one flat colour, drawn as blanks; false when it is not.
  bool DrawUniformTile(const stage::ShownFrame& frame, int cellX, int cellY, int width, int height, CellGrid& grid);
  void ConvertTile(const stage::ShownFrame& frame, int cellX, int cellY, int width, int height, CellGrid& grid);
  // The PC colours under a cell into seen_, most frequent first.
  void CountColors(const stage::ShownFrame& frame, int cellX, int cellY);
  // The cell for chafa's symbol and colours, its colours put back to the PC colours
  // under it, as seen_ holds them (a shade where chafa saw a flat blend of two).
  TermCell FinishCell(SymbolChoice choice);
  TermCell BlankCell(dos::Rgb color) const;

  struct Seen {
    dos::Rgb color;
    int count;
  };

  ColorDepth depth_;
  int cellWidthPx_, cellHeightPx_;
  SymbolConversion conversion_;
  std::unique_ptr<SymbolConverter> converter_;
  std::unique_ptr<SymbolCache> cache_;

  bool valid_ = false;
  PictureLayout layout_;
  int sourceWidth_ = 0, sourceHeight_ = 0;
  // For each source column (row), the first and last picture cell whose box holds it.
  std::vector<int> cellOfX0_, cellOfX1_, cellOfY0_, cellOfY1_;
  // For each scaled-picture column (row), its source box [from, to).
  std::vector<int> boxX0_, boxX1_, boxY0_, boxY1_;
  std::vector<uint64_t> boxBits_;  // for each scaled-picture column, its box as bits from its cell's left
  std::vector<uint8_t> dirty_;   // one per picture cell
  int lineCrossing_ = 2;         // how many pixels of a colour cross a cell's box
  std::vector<uint8_t> scaled_;  // RGB, 8x8 per cell (tiles only)
  int convertedCells_ = 0;
  int chafaCells_ = 0;
  std::vector<Seen> seen_;
  std::array<uint16_t, 256> counts_{};  // AnalyseCell's, all 0 between calls
  std::vector<uint8_t> order_;          // the indices of a cell in the order they come
  std::vector<uint64_t> rowMasks_;      // a cell's pixels that are not its background, row by row
  // The cells whose choice chafa is still to make in this frame, and their colours.
  struct Waiting {
    TermCell* cell;
    const SymbolChoice* choice;
    size_t seenFrom, seenCount;
  };
  std::vector<Waiting> waiting_;
  std::vector<Seen> waitingSeen_;
  std::vector<SymbolChoice> tileChoices_;
  std::vector<uint8_t> flat_;  // the colour of each cell of a flat tile
};

}  // namespace host::terminal
