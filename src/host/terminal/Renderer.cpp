// One frame of terminal output. A frame is wrapped in a synchronized update (DEC mode
// 2026) so that terminals which know it show it at once rather than cell by cell;
// others ignore the mode.
#include "host/terminal/Renderer.h"

#include "host/terminal/TerminalOutput.h"
#include "host/terminal/TextView.h"

namespace host::terminal {

namespace {

// Terminals hold a synchronized update in a buffer of their own and give up on one
// that is too large (kitty's whole-picture images are megabytes): a frame larger than
// this is sent as it comes.
constexpr size_t MaxSynchronized = 1 << 20;

// Without a pixel size from the terminal, cells are taken as 1:2, as most fonts draw them.
int CellWidth(const RenderSetup& s) { return s.cellWidthPx > 0 && s.cellHeightPx > 0 ? s.cellWidthPx : 8; }
int CellHeight(const RenderSetup& s) { return s.cellWidthPx > 0 && s.cellHeightPx > 0 ? s.cellHeightPx : 16; }

}  // namespace

Renderer::Renderer(const RenderSetup& setup)
    : setup_(setup),
      grid_(setup.columns, setup.rows),
      picture_(setup.depth, setup.symbols, CellWidth(setup), CellHeight(setup), setup.conversion) {
  if (setup.pixels != PixelMode::Symbols) {
    images_ = std::make_unique<ImageView>(setup.pixels, CellWidth(setup), CellHeight(setup), setup.route,
                                          setup.sixelRegisters);
  }
}

void Renderer::Resize(int columns, int rows, int cellWidthPx, int cellHeightPx) {
  const bool cellsChanged = cellWidthPx > 0 && cellHeightPx > 0 &&
                            (cellWidthPx != setup_.cellWidthPx || cellHeightPx != setup_.cellHeightPx);
  if (cellsChanged && images_) {
    // The images are sized in pixels: a new set of tiles, the old images deleted by the
    // new layout's first frame.
    setup_.cellWidthPx = cellWidthPx;
    setup_.cellHeightPx = cellHeightPx;
    pendingDelete_ = images_->DeleteSequence();
    images_ = std::make_unique<ImageView>(setup_.pixels, cellWidthPx, cellHeightPx, setup_.route, setup_.sixelRegisters);
  }
  Resize(columns, rows);
}

void Renderer::SetImageRoute(const ImageRoute& route) {
  if (route == setup_.route) return;
  setup_.route = route;
  if (!images_) return;
  pendingDelete_ += images_->DeleteSequence();
  images_ = std::make_unique<ImageView>(setup_.pixels, CellWidth(setup_), CellHeight(setup_), route,
                                        setup_.sixelRegisters);
  writer_.Invalidate();
}

void Renderer::Resize(int columns, int rows) {
  setup_.columns = std::max(1, columns);
  setup_.rows = std::max(1, rows);
  grid_ = CellGrid(setup_.columns, setup_.rows);
  writer_.Invalidate();
  picture_.Invalidate();
  if (images_) images_->Invalidate();
}

void Renderer::ResendImages() {
  if (images_) images_->Invalidate();
}

std::string Renderer::LeaveSequence() const { return images_ ? images_->DeleteSequence() : ""; }

void Renderer::Render(const stage::ShownFrame& frame, const stage::Changes& changes, std::string& out) {
  // The frame's colours are the monitor's already (a monochrome monitor's phosphor).
  std::string body = std::move(pendingDelete_);
  pendingDelete_.clear();
  const bool graphics = frame.Graphics() && frame.Width() > 0 && frame.Height() > 0;
  const bool tooSmall = graphics && (setup_.columns < MinGraphicsColumns || setup_.rows < MinGraphicsRows);
  if (graphics && !tooSmall) {
    if (!showedGraphics_) {
      picture_.Invalidate();
      if (images_) images_->Invalidate();
    }
    showedGraphics_ = true;
    if (!images_) {
      picture_.DrawSymbols(frame, changes, grid_);
      writer_.Update(grid_, body);
    } else {
      std::string images;
      images_->Draw(frame, changes, grid_, images);
      writer_.Update(grid_, body);
      if (!images.empty()) {
        body += images;
        writer_.ForgetCursorAndPens();
      }
    }
  } else {
    if (showedGraphics_ && images_) {
      // Images lie over or in place of cells: the text screen is drawn whole over them.
      body += images_->DeleteSequence();
      writer_.Invalidate();
    }
    showedGraphics_ = false;
    if (tooSmall) {
      DrawTooSmallNotice("graphics picture", MinGraphicsColumns, MinGraphicsRows, grid_);
    } else {
      DrawTextScreen(frame, setup_.depth, grid_);
    }
    writer_.Update(grid_, body);
  }
  if (body.empty()) return;
  if (body.size() > MaxSynchronized) {
    out += body;
    return;
  }
  out += output::BeginUpdate;
  out += body;
  out += output::EndUpdate;
}

}  // namespace host::terminal
