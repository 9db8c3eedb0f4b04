// Terminal images of the shown frame, tile by tile (see ImageView.h).
#include "host/terminal/ImageView.h"

#include "host/terminal/TmuxPane.h"

#include <chafa.h>
#include <sixel.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace host::terminal {

namespace {

int KittyId(int tileIndex) { return 1000 + tileIndex; }

int AppendSixel(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<size_t>(size));
  return 0;
}

}  // namespace

ImageLayout PlaceImage(int sourceWidth, int columns, int rows, int cellWidth, int cellHeight) {
  ImageLayout layout;
  const int usableRows = std::max(1, rows - 1);
  const int areaWidth = columns * cellWidth, areaHeight = usableRows * cellHeight;
  const stage::Placement placement = stage::PlacePicture(sourceWidth, areaWidth, areaHeight);
  if (placement.rect.Empty()) return layout;
  const int width = placement.rect.width, height = placement.rect.height;
  layout.scale = placement.scale;
  layout.pictureWidth = width;
  layout.pictureHeight = height;
  // The cells the picture covers, centred; the picture centred in them.
  layout.columns = std::min(columns, (width + cellWidth - 1) / cellWidth);
  layout.rows = std::min(usableRows, (height + cellHeight - 1) / cellHeight);
  layout.left = (columns - layout.columns) / 2;
  layout.top = (usableRows - layout.rows) / 2;
  layout.pictureX = (layout.columns * cellWidth - width) / 2;
  layout.pictureY = (layout.rows * cellHeight - height) / 2;
  return layout;
}

struct ImageView::Chafa {
  PixelMode mode;
  int cellWidth, cellHeight;
  ChafaTermInfo* termInfo = nullptr;
  std::map<std::pair<int, int>, ChafaCanvas*> canvases;

  Chafa(PixelMode m, int cw, int ch) : mode(m), cellWidth(cw), cellHeight(ch) {
    // Sequences as xterm spells them: the image form is the one asked for.
    termInfo = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    chafa_set_n_threads(1);
  }
  ~Chafa() {
    for (auto& [size, canvas] : canvases) chafa_canvas_unref(canvas);
    chafa_term_info_unref(termInfo);
  }

  // A canvas of `widthPx` x `heightPx` pixels, whole cells, so that chafa never
  // rescales what it is given.
  ChafaCanvas* Canvas(int widthPx, int heightPx) {
    ChafaCanvas*& canvas = canvases[{widthPx, heightPx}];
    if (canvas) return canvas;
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_cell_geometry(config, cellWidth, cellHeight);
    chafa_canvas_config_set_geometry(config, widthPx / cellWidth, heightPx / cellHeight);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_pixel_mode(config,
                                       mode == PixelMode::Kitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_ITERM2);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    return canvas;
  }
};

ImageView::ImageView(PixelMode mode, int cellWidthPx, int cellHeightPx, const ImageRoute& route, int sixelRegisters)
    : mode_(mode),
      route_(route),
      cellWidth_(std::max(1, cellWidthPx)),
      cellHeight_(std::max(1, cellHeightPx)),
      chafa_(std::make_unique<Chafa>(mode, cellWidth_, cellHeight_)),
      sixelPalette_(sixelRegisters) {}

ImageView::~ImageView() = default;

void ImageView::Invalidate() { valid_ = false; }

std::string ImageView::DeleteSequence() const {
  if (mode_ != PixelMode::Kitty) return "";
  constexpr std::string_view Delete = "\x1b_Ga=d,q=2\x1b\\";
  return route_.tmux ? TmuxWrap(Delete) : std::string(Delete);
}

void ImageView::Relayout(const stage::ShownFrame& frame, int columns, int rows) {
  if (valid_ && columns == terminalColumns_ && rows == terminalRows_ && frame.Width() == sourceWidth_ &&
      frame.Height() == sourceHeight_) {
    return;
  }
  valid_ = false;
  // A new layout numbers its tiles anew: kitty images of the old one would stay.
  clearImages_ = mode_ == PixelMode::Kitty && tilesAcross_ > 0;
  terminalColumns_ = columns;
  terminalRows_ = rows;
  sourceWidth_ = frame.Width();
  sourceHeight_ = frame.Height();
  layout_ = PlaceImage(sourceWidth_, columns, rows, cellWidth_, cellHeight_);
  scaler_ = stage::Scaler(sourceWidth_, sourceHeight_, layout_.pictureWidth, layout_.pictureHeight);
  tilesAcross_ = (layout_.columns + TileColumns - 1) / TileColumns;
  tilesDown_ = (layout_.rows + TileRows - 1) / TileRows;
  // At a whole scale, the PC pixel of each area pixel (-1 in the margin), for the sixel
  // tiles that send the PC's indices as they are.
  auto sources = [](int areaPx, int offset, int size, int source, std::vector<int>& of) {
    of.assign(static_cast<size_t>(areaPx), -1);
    const int factor = source > 0 ? size / source : 0;
    for (int d = std::max(0, offset); d < std::min(areaPx, offset + size) && factor > 0; ++d) {
      of[static_cast<size_t>(d)] = (d - offset) / factor;
    }
  };
  sources(layout_.columns * cellWidth_, layout_.pictureX, layout_.pictureWidth, sourceWidth_, sourceOfX_);
  sources(layout_.rows * cellHeight_, layout_.pictureY, layout_.pictureHeight, sourceHeight_, sourceOfY_);
  dirty_.assign(static_cast<size_t>(tilesAcross_ * tilesDown_), 1);
}

void ImageView::MarkReachedTiles(const stage::Changes& changes) {
  if (!valid_ || changes.whole) {
    std::fill(dirty_.begin(), dirty_.end(), 1);
    valid_ = true;
    return;
  }
  // The shown pixels each changed span reaches, in the area's pixels, and the tiles over
  // them. Span by span: the union of a diagonal line's spans would be its whole
  // bounding box, and every tile in it.
  const int tileWidth = TileColumns * cellWidth_, tileHeight = TileRows * cellHeight_;
  for (const stage::Span& span : changes.spans) {
    const stage::Rect r = scaler_.Reach(span.first, span.row, span.end, span.row + 1);
    if (r.Empty()) continue;
    const int x0 = layout_.pictureX + r.x, y0 = layout_.pictureY + r.y;
    const int column0 = x0 / tileWidth, column1 = std::min(tilesAcross_ - 1, (x0 + r.width - 1) / tileWidth);
    const int row0 = y0 / tileHeight, row1 = std::min(tilesDown_ - 1, (y0 + r.height - 1) / tileHeight);
    for (int row = row0; row <= row1; ++row) {
      std::fill_n(dirty_.begin() + row * tilesAcross_ + column0, column1 - column0 + 1, 1);
    }
  }
}

void ImageView::ScaleTile(const stage::ShownFrame& frame, int x0, int y0, int widthPx, int heightPx, int stride) {
  rgb_.assign(static_cast<size_t>(stride) * static_cast<size_t>(heightPx), 0);
  // The part of the tile inside the picture, in the picture's pixels.
  const int left = std::max(x0, layout_.pictureX), right = std::min(x0 + widthPx, layout_.pictureX + layout_.pictureWidth);
  const int top = std::max(y0, layout_.pictureY), bottom = std::min(y0 + heightPx, layout_.pictureY + layout_.pictureHeight);
  if (right <= left || bottom <= top) return;
  const stage::Rect area{left - layout_.pictureX, top - layout_.pictureY, right - left, bottom - top};
  uint8_t* at = rgb_.data() + static_cast<size_t>(top - y0) * static_cast<size_t>(stride) + static_cast<size_t>(left - x0) * 3;
  scaler_.Scale(frame, area, stage::Scaler::Format::Rgb24, at, stride);
}

void ImageView::SendTile(const stage::ShownFrame& frame, int tileX, int tileY, std::string& out) {
  if (route_.tmux) {
    // The tile and the move to its cell in one passthrough: tmux leaves the outer
    // terminal's cursor where its own drawing ended, and writes the passthrough at once.
    tile_.clear();
    SendTileHere(frame, tileX, tileY, tile_);
    out += TmuxWrap(tile_);
    return;
  }
  SendTileHere(frame, tileX, tileY, out);
}

void ImageView::SendTileHere(const stage::ShownFrame& frame, int tileX, int tileY, std::string& out) {
  const int columns = std::min(TileColumns, layout_.columns - tileX * TileColumns);
  const int rows = std::min(TileRows, layout_.rows - tileY * TileRows);
  const int widthPx = columns * cellWidth_;
  const int heightPx = rows * cellHeight_;
  const int x0 = tileX * TileColumns * cellWidth_, y0 = tileY * TileRows * cellHeight_;
  out += "\x1b[";
  out += std::to_string(route_.row + layout_.top + tileY * TileRows + 1);
  out += ';';
  out += std::to_string(route_.column + layout_.left + tileX * TileColumns + 1);
  out += 'H';
  ++sentTiles_;
  if (mode_ == PixelMode::Sixel) {
    SendSixelTile(frame, x0, y0, widthPx, heightPx, out);
    return;
  }
  // Rows a multiple of 4 bytes apart: libchafa (1.12) reads RGB rows of any other
  // stride askew, and a tile of an odd number of pixels across came out sheared, with
  // parts of the picture before it.
  const int stride = (widthPx * 3 + 3) / 4 * 4;
  ScaleTile(frame, x0, y0, widthPx, heightPx, stride);
  ChafaCanvas* canvas = chafa_->Canvas(widthPx, heightPx);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb_.data(), widthPx, heightPx, stride);
  GString* image = chafa_canvas_print(canvas, chafa_->termInfo);
  std::string_view body(image->str, image->len);
  constexpr std::string_view KittyStart = "\x1b_Ga=T,";
  if (mode_ == PixelMode::Kitty && body.starts_with(KittyStart)) {
    // The tile's own image id and placement: sending it again replaces it. No answer
    // is asked for, and the cursor stays where it is.
    const std::string id = std::to_string(KittyId(tileY * tilesAcross_ + tileX));
    out += "\x1b_Ga=T,i=" + id + ",p=1,q=2,C=1,";
    body.remove_prefix(KittyStart.size());
  }
  out += body;
  g_string_free(image, TRUE);
}

void ImageView::SendSixelTile(const stage::ShownFrame& frame, int x0, int y0, int widthPx, int heightPx,
                              std::string& out) {
  const std::vector<dos::Rgb>& palette = frame.Palette();
  std::vector<uint8_t>& rgb = sixelColors_;
  int colors = 1;
  if (scaler_.Whole()) {
    // The PC's own palette, exactly: libsixel encodes the indices as they are, with no
    // quantising of its own. The margin takes the palette's own black where it has one
    // (so a 16-colour mode needs only the 16 colour registers of a VT340), else an entry
    // of its own where there is room, else the darkest.
    const int entries = static_cast<int>(std::min<size_t>(palette.size(), 256));
    rgb.assign(256 * 3, 0);
    int darkest = 0;
    for (int i = 0; i < entries; ++i) {
      const dos::Rgb c = palette[static_cast<size_t>(i)];
      rgb[static_cast<size_t>(i) * 3] = c.r;
      rgb[static_cast<size_t>(i) * 3 + 1] = c.g;
      rgb[static_cast<size_t>(i) * 3 + 2] = c.b;
      const dos::Rgb d = palette[static_cast<size_t>(darkest)];
      if (c.r + c.g + c.b < d.r + d.g + d.b) darkest = i;
    }
    const dos::Rgb dark = entries > 0 ? palette[static_cast<size_t>(darkest)] : dos::Rgb{};
    const bool hasBlack = entries > 0 && dark.r == 0 && dark.g == 0 && dark.b == 0;
    colors = std::max(1, hasBlack || entries == 256 ? entries : entries + 1);
    const uint8_t margin = static_cast<uint8_t>(hasBlack || entries == 256 ? darkest : entries);
    indices_.assign(static_cast<size_t>(widthPx) * static_cast<size_t>(heightPx), margin);
    // Each shown pixel one PC pixel: the source column and row of each area pixel.
    for (int y = 0; y < heightPx; ++y) {
      const int sy = sourceOfY_[static_cast<size_t>(y0 + y)];
      if (sy < 0) continue;
      const uint8_t* row = frame.Row(sy);
      uint8_t* to = indices_.data() + static_cast<size_t>(y) * static_cast<size_t>(widthPx);
      const int* columns = sourceOfX_.data() + x0;
      for (int x = 0; x < widthPx; ++x) {
        if (columns[x] >= 0) to[x] = static_cast<uint8_t>(std::min<int>(row[columns[x]], colors - 1));
      }
    }
  } else {
    // Averaged: the shown pixels in the PC's colours and the blends the registers hold.
    const int stride = widthPx * 3;
    ScaleTile(frame, x0, y0, widthPx, heightPx, stride);
    sixelPalette_.Use(palette);
    indices_.resize(static_cast<size_t>(widthPx) * static_cast<size_t>(heightPx));
    sixelPalette_.Map(rgb_.data(), widthPx, heightPx, stride, indices_.data());
    rgb.assign(sixelPalette_.Colors().begin(), sixelPalette_.Colors().end());
    colors = sixelPalette_.Count();
    rgb.resize(256 * 3, 0);
  }
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel_output_new(&output, AppendSixel, &out, nullptr))) return;
  if (SIXEL_SUCCEEDED(sixel_dither_new(&dither, colors, nullptr))) {
    sixel_dither_set_palette(dither, rgb.data());
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    sixel_encode(indices_.data(), widthPx, heightPx, 3, dither, output);
    sixel_dither_unref(dither);
  }
  sixel_output_unref(output);
}

void ImageView::Draw(const stage::ShownFrame& frame, const stage::Changes& changes, CellGrid& grid,
                     std::string& out) {
  sentTiles_ = 0;
  Relayout(frame, grid.Width(), grid.Height());
  TermCell black;
  black.bg = Pen::Index(0);
  black.fg = black.bg;
  grid.Fill(black);
  grid.cursor = TermCursor{};
  MarkReachedTiles(changes);
  if (clearImages_) out += DeleteSequence();
  clearImages_ = false;
  for (int tileY = 0; tileY < tilesDown_; ++tileY) {
    for (int tileX = 0; tileX < tilesAcross_; ++tileX) {
      uint8_t& flag = dirty_[static_cast<size_t>(tileY * tilesAcross_ + tileX)];
      if (!flag) continue;
      flag = 0;
      SendTile(frame, tileX, tileY, out);
    }
  }
}

}  // namespace host::terminal
