// The framebuffer's conversion to terminal output through libchafa, kept incremental.
//
// A picture cell covers a box of source pixels; the boxes of neighbouring cells may
// share an edge pixel, so one changed pixel can dirty up to four cells:
//
//   source x:  0 1 2 3 4 5 6 7 8 9
//   cells:     [--c0--][--c1--]      (a box per scaled pixel, 8 scaled pixels per cell)
//                    ^ shared by c0 and c1 when the scale is not whole
#include "host/terminal/PictureView.h"

#include <chafa.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace host::terminal {

namespace {

// chafa works at 8x8 pixels per symbol cell.
constexpr int CellPx = 8;
// Dirty cells are converted in tiles of this many cells: small enough that a figure
// converts little more than itself, large enough that chafa's per-call cost is spread.
constexpr int TileColumns = 16;
constexpr int TileRows = 8;

ChafaCanvasMode CanvasModeFor(ColorDepth depth) {
  switch (depth) {
    case ColorDepth::TrueColor: return CHAFA_CANVAS_MODE_TRUECOLOR;
    case ColorDepth::Indexed256: return CHAFA_CANVAS_MODE_INDEXED_240;
    case ColorDepth::Ansi16: return CHAFA_CANVAS_MODE_INDEXED_16;
  }
  return CHAFA_CANVAS_MODE_TRUECOLOR;
}

}  // namespace

PictureLayout FitPicture(int terminalColumns, int terminalRows, double cellAspect) {
  PictureLayout layout;
  if (terminalColumns <= 0 || terminalRows <= 0) return layout;
  if (cellAspect <= 0) cellAspect = 2.0;
  // columns / (rows * cellAspect) = 4 / 3
  int rows = terminalRows;
  int columns = static_cast<int>(std::lround(rows * cellAspect * 4.0 / 3.0));
  if (columns > terminalColumns) {
    columns = terminalColumns;
    rows = static_cast<int>(std::lround(columns * 3.0 / (4.0 * cellAspect)));
  }
  layout.columns = std::clamp(columns, 1, terminalColumns);
  layout.rows = std::clamp(rows, 1, terminalRows);
  layout.left = (terminalColumns - layout.columns) / 2;
  layout.top = (terminalRows - layout.rows) / 2;
  return layout;
}

// Canvases by size, made once: a canvas and its configuration are costly to build.
struct PictureView::Chafa {
  ColorDepth depth;
  PixelMode mode;
  int cellWidthPx, cellHeightPx;
  ChafaSymbolMap* symbols = nullptr;
  ChafaTermInfo* termInfo = nullptr;
  std::map<std::pair<int, int>, ChafaCanvas*> canvases;

  Chafa(ColorDepth d, PixelMode m, int cw, int ch) : depth(d), mode(m), cellWidthPx(cw), cellHeightPx(ch) {
    symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
    // Sequences as xterm spells them; images are sent in the kitty or sixel form asked for.
    termInfo = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    ChafaTermInfo* full = chafa_term_db_detect(chafa_term_db_get_default(), nullptr);
    if (full) {
      chafa_term_info_supplement(termInfo, full);
      chafa_term_info_unref(full);
    }
    // Tiles are small: chafa's threads cost more than they bring here.
    chafa_set_n_threads(1);
  }
  ~Chafa() {
    for (auto& [size, canvas] : canvases) chafa_canvas_unref(canvas);
    chafa_symbol_map_unref(symbols);
    chafa_term_info_unref(termInfo);
  }

  ChafaCanvas* Canvas(int columns, int rows) {
    ChafaCanvas*& canvas = canvases[{columns, rows}];
    if (canvas) return canvas;
    if (canvases.size() > 64) {  // an image mode's rectangles vary: keep the cache small
      for (auto& [size, old] : canvases) {
        if (old) chafa_canvas_unref(old);
      }
      canvases.clear();
      return Canvas(columns, rows);
    }
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, columns, rows);
    chafa_canvas_config_set_canvas_mode(config, CanvasModeFor(depth));
    chafa_canvas_config_set_symbol_map(config, symbols);
    // Preprocessing stretches contrast over the whole image: a tile would come out
    // differently from the same pixels in a whole frame.
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_color_space(config, CHAFA_COLOR_SPACE_RGB);
    if (mode != PixelMode::Symbols) {
      chafa_canvas_config_set_pixel_mode(
          config, mode == PixelMode::Kitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_SIXELS);
      chafa_canvas_config_set_cell_geometry(config, cellWidthPx, cellHeightPx);
    }
    canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    return canvas;
  }
};

PictureView::PictureView(ColorDepth depth, PixelMode mode, int cellWidthPx, int cellHeightPx)
    : depth_(depth),
      mode_(mode),
      cellWidthPx_(std::max(1, cellWidthPx)),
      cellHeightPx_(std::max(1, cellHeightPx)),
      chafa_(std::make_unique<Chafa>(depth, mode, cellWidthPx_, cellHeightPx_)) {}

PictureView::~PictureView() = default;

void PictureView::Invalidate() { valid_ = false; }

void PictureView::Layout(const dos::Video& video, int terminalColumns, int terminalRows) {
  // An image that reaches the last row would scroll the terminal when the cursor steps
  // past it, so image modes keep that row free.
  const int usableRows = mode_ == PixelMode::Symbols ? terminalRows : std::max(1, terminalRows - 1);
  const PictureLayout layout =
      FitPicture(terminalColumns, usableRows, static_cast<double>(cellHeightPx_) / cellWidthPx_);
  if (valid_ && layout == layout_ && video.Width() == sourceWidth_ && video.Height() == sourceHeight_) return;
  valid_ = false;
  layout_ = layout;
  sourceWidth_ = video.Width();
  sourceHeight_ = video.Height();

  auto boxes = [](int source, int scaled, std::vector<int>& from, std::vector<int>& to) {
    from.resize(static_cast<size_t>(scaled));
    to.resize(static_cast<size_t>(scaled));
    for (int i = 0; i < scaled; ++i) {
      const int a = static_cast<int>(static_cast<int64_t>(i) * source / scaled);
      const int b = static_cast<int>((static_cast<int64_t>(i + 1) * source + scaled - 1) / scaled);
      from[static_cast<size_t>(i)] = std::min(a, source - 1);
      to[static_cast<size_t>(i)] = std::clamp(b, a + 1, source);
    }
  };
  boxes(sourceWidth_, layout_.columns * CellPx, boxX0_, boxX1_);
  boxes(sourceHeight_, layout_.rows * CellPx, boxY0_, boxY1_);

  auto cellsOf = [](int source, int cells, const std::vector<int>& from, const std::vector<int>& to,
                    std::vector<int>& first, std::vector<int>& last) {
    first.assign(static_cast<size_t>(source), cells);
    last.assign(static_cast<size_t>(source), -1);
    for (int cell = 0; cell < cells; ++cell) {
      const int a = from[static_cast<size_t>(cell * CellPx)];
      const int b = to[static_cast<size_t>(cell * CellPx + CellPx - 1)];
      for (int x = a; x < b; ++x) {
        first[static_cast<size_t>(x)] = std::min(first[static_cast<size_t>(x)], cell);
        last[static_cast<size_t>(x)] = std::max(last[static_cast<size_t>(x)], cell);
      }
    }
  };
  cellsOf(sourceWidth_, layout_.columns, boxX0_, boxX1_, cellOfX0_, cellOfX1_);
  cellsOf(sourceHeight_, layout_.rows, boxY0_, boxY1_, cellOfY0_, cellOfY1_);

  dirty_.assign(static_cast<size_t>(layout_.columns * layout_.rows), 1);
  if (mode_ == PixelMode::Symbols) {
    scaled_.assign(static_cast<size_t>(layout_.columns * CellPx) * static_cast<size_t>(layout_.rows * CellPx) * 3, 0);
  }
}

bool PictureView::FindChanges(const dos::Video& video) {
  const size_t count = static_cast<size_t>(sourceWidth_) * static_cast<size_t>(sourceHeight_);
  const uint8_t* pixels = video.Pixels();
  if (!valid_ || lastPixels_.size() != count || lastPalette_ != video.Palette()) {
    std::fill(dirty_.begin(), dirty_.end(), 1);
    lastPixels_.assign(pixels, pixels + count);
    lastPalette_ = video.Palette();
    valid_ = true;
    return true;
  }
  bool any = false;
  const size_t width = static_cast<size_t>(sourceWidth_);
  for (int y = 0; y < sourceHeight_; ++y) {
    const uint8_t* now = pixels + static_cast<size_t>(y) * width;
    uint8_t* was = lastPixels_.data() + static_cast<size_t>(y) * width;
    if (std::memcmp(now, was, width) == 0) continue;
    const int rowFirst = cellOfY0_[static_cast<size_t>(y)];
    const int rowLast = cellOfY1_[static_cast<size_t>(y)];
    for (size_t x = 0; x < width;) {
      if (now[x] == was[x]) {
        ++x;
        continue;
      }
      // A run of changed pixels: every cell its boxes touch.
      size_t end = x + 1;
      while (end < width && now[end] != was[end]) ++end;
      const int columnFirst = cellOfX0_[x];
      const int columnLast = cellOfX1_[end - 1];
      for (int row = rowFirst; row <= rowLast; ++row) {
        std::fill_n(dirty_.begin() + row * layout_.columns + columnFirst, columnLast - columnFirst + 1, 1);
      }
      x = end;
    }
    std::memcpy(was, now, width);
    any = true;
  }
  return any;
}

void PictureView::ScaleCell(const dos::Video& video, int cellX, int cellY) {
  const std::vector<dos::Rgb>& palette = video.Palette();
  const uint8_t* pixels = video.Pixels();
  const size_t scaledWidth = static_cast<size_t>(layout_.columns * CellPx);
  for (int j = 0; j < CellPx; ++j) {
    const size_t sy = static_cast<size_t>(cellY * CellPx + j);
    const int y0 = boxY0_[sy], y1 = boxY1_[sy];
    uint8_t* out = scaled_.data() + (sy * scaledWidth + static_cast<size_t>(cellX * CellPx)) * 3;
    for (int i = 0; i < CellPx; ++i) {
      const size_t sx = static_cast<size_t>(cellX * CellPx + i);
      const int x0 = boxX0_[sx], x1 = boxX1_[sx];
      // Box filter: the mean colour of the source pixels the scaled pixel covers.
      unsigned r = 0, g = 0, b = 0, n = 0;
      for (int y = y0; y < y1; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(sourceWidth_);
        for (int x = x0; x < x1; ++x) {
          const uint8_t index = row[x];
          const dos::Rgb c = index < palette.size() ? palette[index] : dos::Rgb{};
          r += c.r;
          g += c.g;
          b += c.b;
          ++n;
        }
      }
      out[i * 3 + 0] = static_cast<uint8_t>((r + n / 2) / n);
      out[i * 3 + 1] = static_cast<uint8_t>((g + n / 2) / n);
      out[i * 3 + 2] = static_cast<uint8_t>((b + n / 2) / n);
    }
  }
}

void PictureView::ConvertTile(int cellX, int cellY, int width, int height, CellGrid& grid) {
  ChafaCanvas* canvas = chafa_->Canvas(width, height);
  const size_t stride = static_cast<size_t>(layout_.columns * CellPx) * 3;
  const uint8_t* origin = scaled_.data() + static_cast<size_t>(cellY * CellPx) * stride +
                          static_cast<size_t>(cellX * CellPx) * 3;
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, origin, width * CellPx, height * CellPx,
                               static_cast<gint>(stride));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      TermCell cell;
      cell.ch = chafa_canvas_get_char_at(canvas, x, y);
      int fg = 0, bg = 0;
      if (depth_ == ColorDepth::TrueColor) {
        chafa_canvas_get_colors_at(canvas, x, y, &fg, &bg);
        if (bg < 0) bg = 0;
        if (fg < 0) fg = bg;
        cell.fg = Pen{static_cast<uint32_t>(fg), false};
        cell.bg = Pen{static_cast<uint32_t>(bg), false};
      } else {
        chafa_canvas_get_raw_colors_at(canvas, x, y, &fg, &bg);
        if (bg < 0) bg = 0;
        if (fg < 0) fg = bg;
        cell.fg = Pen::Index(static_cast<uint8_t>(fg));
        cell.bg = Pen::Index(static_cast<uint8_t>(bg));
      }
      // A blank shows only its background, a full block only its foreground: the
      // unseen pen is made equal so that it does not count as a change.
      if (cell.ch == U' ') cell.fg = cell.bg;
      if (cell.ch == U'\u2588') cell.bg = cell.fg;
      grid.At(layout_.left + cellX + x, layout_.top + cellY + y) = cell;
    }
  }
  convertedCells_ += width * height;
}

void PictureView::DrawSymbols(const dos::Video& video, CellGrid& grid) {
  convertedCells_ = 0;
  const bool wasValid = valid_;
  Layout(video, grid.Width(), grid.Height());
  if (!wasValid || !valid_) {
    TermCell border;
    border.bg = PenForPcColor(0, depth_);
    border.fg = border.bg;
    grid.Fill(border);
  }
  grid.cursor = TermCursor{};
  if (!FindChanges(video)) return;
  for (int tileY = 0; tileY < layout_.rows; tileY += TileRows) {
    for (int tileX = 0; tileX < layout_.columns; tileX += TileColumns) {
      const int width = std::min(TileColumns, layout_.columns - tileX);
      const int height = std::min(TileRows, layout_.rows - tileY);
      bool any = false;
      for (int y = tileY; y < tileY + height; ++y) {
        for (int x = tileX; x < tileX + width; ++x) {
          uint8_t& flag = dirty_[static_cast<size_t>(y * layout_.columns + x)];
          if (flag) ScaleCell(video, x, y);
          any = any || flag;
          flag = 0;
        }
      }
      if (any) ConvertTile(tileX, tileY, width, height, grid);
    }
  }
}

void PictureView::DrawImages(const dos::Video& video, CellGrid& grid, std::string& out) {
  convertedCells_ = 0;
  Layout(video, grid.Width(), grid.Height());
  TermCell black;
  black.bg = PenForPcColor(0, depth_);
  black.fg = black.bg;
  grid.Fill(black);
  grid.cursor = TermCursor{};
  if (!FindChanges(video)) return;
  // One image over the bounding box of the changed cells.
  int x0 = layout_.columns, y0 = layout_.rows, x1 = -1, y1 = -1;
  for (int y = 0; y < layout_.rows; ++y) {
    for (int x = 0; x < layout_.columns; ++x) {
      uint8_t& flag = dirty_[static_cast<size_t>(y * layout_.columns + x)];
      if (!flag) continue;
      flag = 0;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return;
  const int columns = x1 - x0 + 1, rows = y1 - y0 + 1;
  const int sx0 = boxX0_[static_cast<size_t>(x0 * CellPx)], sx1 = boxX1_[static_cast<size_t>(x1 * CellPx + CellPx - 1)];
  const int sy0 = boxY0_[static_cast<size_t>(y0 * CellPx)], sy1 = boxY1_[static_cast<size_t>(y1 * CellPx + CellPx - 1)];
  const int width = sx1 - sx0, height = sy1 - sy0;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  const std::vector<dos::Rgb>& palette = video.Palette();
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = video.Pixels() + static_cast<size_t>(sy0 + y) * static_cast<size_t>(sourceWidth_) + sx0;
    uint8_t* to = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
      const dos::Rgb c = row[x] < palette.size() ? palette[row[x]] : dos::Rgb{};
      to[x * 3] = c.r;
      to[x * 3 + 1] = c.g;
      to[x * 3 + 2] = c.b;
    }
  }
  ChafaCanvas* canvas = chafa_->Canvas(columns, rows);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb.data(), width, height, width * 3);
  GString* image = chafa_canvas_print(canvas, chafa_->termInfo);
  out += "\x1b[";
  out += std::to_string(layout_.top + y0 + 1);
  out += ';';
  out += std::to_string(layout_.left + x0 + 1);
  out += 'H';
  out.append(image->str, image->len);
  g_string_free(image, TRUE);
  convertedCells_ = columns * rows;
}

}  // namespace host::terminal
