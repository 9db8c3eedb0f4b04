// The shown frame as terminal output, one frame at a time: the text screen's cells or
// the graphics picture drawn into a cell grid the size of the terminal, and the bytes
// that bring the terminal from the last frame to this one. It takes the frame and what
// changed in it from the stage (host/stage/Stage.h), keeps no copy of either, and does
// no I/O, so tests read its output directly.
#pragma once

#include <memory>
#include <string>

#include "host/Options.h"
#include "host/stage/Stage.h"
#include "host/terminal/CellGrid.h"
#include "host/terminal/ImageView.h"
#include "host/terminal/PictureView.h"
#include "host/terminal/ScreenWriter.h"

namespace host::terminal {

struct RenderSetup {
  ColorDepth depth = ColorDepth::TrueColor;
  PixelMode pixels = PixelMode::Symbols;
  int columns = 80;
  int rows = 25;
  int cellWidthPx = 0;  // 0: unknown (a cell is taken to be twice as high as wide)
  int cellHeightPx = 0;
  std::string symbols = DefaultSymbolSelector;  // chafa's selector for symbol mode
  ImageRoute route;  // the image modes: straight out, or past tmux to the outer terminal
  // The sixel colour registers a sixel image may use (the terminal's count); 0: not known.
  int sixelRegisters = 0;
  SymbolConversion conversion = SymbolConversion::Cells;  // Tiles: the reference, for tests and benchmarks
};

class Renderer {
 public:
  explicit Renderer(const RenderSetup& setup);

  // The terminal has a new size, or its contents were lost: the next frame is drawn whole.
  void Resize(int columns, int rows);
  // The same, with the cells' new size in pixels (a font size changed); 0 keeps it.
  void Resize(int columns, int rows, int cellWidthPx, int cellHeightPx);
  // The terminal lost its images but not its cells (a sixel terminal's window uncovered):
  // the next frame sends the picture's images whole.
  void ResendImages();
  // The pane moved in the outer terminal (images through tmux): the next frame draws
  // them whole at the new place.
  void SetImageRoute(const ImageRoute& route);
  // Appends what turns the terminal into a picture of `frame`, given what changed in it
  // since the last call (the stage's Take); nothing when the terminal already shows it.
  void Render(const stage::ShownFrame& frame, const stage::Changes& changes, std::string& out);

  // The sequence that removes what Render() left that the terminal keeps beyond its
  // cells (kitty's images): sent when the terminal is left.
  std::string LeaveSequence() const;
  // Cells converted from pixels for the last frame (by libchafa, or as flat blanks).
  int ConvertedCells() const { return picture_.ConvertedCells(); }
  // Of those, the cells that chafa converted.
  int ChafaCells() const { return picture_.ChafaCells(); }
  // Images sent for the last frame in the image modes (whole tiles and changed parts).
  int SentImages() const { return images_ ? images_->SentImages() : 0; }
  const ImageView* Images() const { return images_.get(); }
  const CellGrid& Grid() const { return grid_; }

 private:
  RenderSetup setup_;
  CellGrid grid_;
  ScreenWriter writer_;
  PictureView picture_;
  std::unique_ptr<ImageView> images_;  // the image modes only
  std::string pendingDelete_;          // sent with the next frame: the old images' removal
  bool showedGraphics_ = false;
};

}  // namespace host::terminal
