// Terminal images of the framebuffer, tile by tile (see ImageView.h).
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

// Shows the framebuffer as kitty, sixel or iTerm2 images cut into tiles of character cells, and
// sends again only the tiles whose source pixels changed. Draw drives the work: Relayout fits the
// picture and builds the maps between area pixels, source pixels and tiles, MarkChanges compares
// the framebuffer with its last copy and flags tiles through those maps, and SendTile encodes each
// flagged one. Maps, flags and copy belong to one layout, so Relayout has to run before
// MarkChanges. Clearing valid_ makes the next Draw rebuild the layout and send every tile.
int KittyId(int tileIndex) { return 1000 + tileIndex; }

// libsixel delivers its output in pieces; `priv` is the string that collects them, so the image
// lands right behind the cursor move already written there.
int AppendSixel(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<size_t>(size));
  return 0;
}

}  // namespace

// Sizes the picture in pixels, then centres it in whole cells. For 640x480 on 100x41 cells of
// 10x20, the area is 1000x800 and the scale 1, giving 64x24 cells at left 18, top 8. An empty
// source or area returns the default layout.
ImageLayout FitImage(int sourceWidth, int sourceHeight, int columns, int rows, int cellWidth, int cellHeight) {
  ImageLayout layout;
  // The terminal's last row is kept out of the picture's area, except on a terminal of a single
  // row.
  const int usableRows = std::max(1, rows - 1);
  const int areaWidth = columns * cellWidth, areaHeight = usableRows * cellHeight;
  if (sourceWidth <= 0 || sourceHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return layout;
  int width = 0, height = 0;
  // Cross-multiplied to stay in whole numbers: 640x480 gives 1920 on both sides, 320x200 gives 960
  // against 800 and takes the other branch.
  const bool squarePixels = sourceWidth * 3 == sourceHeight * 4;
  if (squarePixels) {
    const int scale = std::min(areaWidth / sourceWidth, areaHeight / sourceHeight);
    if (scale >= 1) {
      layout.scale = scale;
      width = sourceWidth * scale;
      height = sourceHeight * scale;
    }
  } else {
    // Across a whole multiple; down whatever 4:3 asks (350 or 200 lines were shown
    // on a 4:3 monitor too).
    for (int scale = areaWidth / sourceWidth; scale >= 1; --scale) {
      // For 320x200 in an area of 1000x800 the search starts at 3, and 960 * 3 / 4 = 720 fits, so
      // the picture is 960x720. The 200 lines are then stretched by 3.6, which is no whole
      // multiple.
      if (sourceWidth * scale * 3 / 4 <= areaHeight) {
        layout.scale = scale;
        width = sourceWidth * scale;
        height = width * 3 / 4;
        break;
      }
    }
  }
  // Not even the single size fits, so the picture takes the largest 4:3 rectangle: an area of
  // 500x300 gives 400x300. The scale stays 0 to tell this case apart.
  if (layout.scale == 0) {
    width = std::min(areaWidth, areaHeight * 4 / 3);
    height = width * 3 / 4;
  }
  // The divisions above can round a tiny picture down to 0, which would later be a divisor or an
  // empty tile.
  width = std::max(width, 1);
  height = std::max(height, 1);
  layout.pictureWidth = width;
  layout.pictureHeight = height;
  // Rounded up to cover the picture: 645 pixels in cells 10 wide take 65 columns. The 5 pixels
  // left over are split by pictureX, which becomes 2.
  layout.columns = std::min(columns, (width + cellWidth - 1) / cellWidth);
  layout.rows = std::min(usableRows, (height + cellHeight - 1) / cellHeight);
  layout.left = (columns - layout.columns) / 2;
  layout.top = (usableRows - layout.rows) / 2;
  layout.pictureX = (layout.columns * cellWidth - width) / 2;
  layout.pictureY = (layout.rows * cellHeight - height) / 2;
  return layout;
}

// Holds the libchafa objects for kitty and iTerm2 tiles. Canvases are kept by pixel size, because
// the tiles at the right and bottom edges can be smaller; one layout needs at most four sizes. The
// struct owns one reference to each canvas and to the terminal info, and drops them in its
// destructor.
struct ImageView::Chafa {
  PixelMode mode;
  int cellWidth, cellHeight;
  ChafaTermInfo* termInfo = nullptr;
  std::map<std::pair<int, int>, ChafaCanvas*> canvases;

  Chafa(PixelMode m, int cw, int ch) : mode(m), cellWidth(cw), cellHeight(ch) {
    // Sequences as xterm spells them: the image form is the one asked for.
    termInfo = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    // This is a setting of the library as a whole, not of this object.
    chafa_set_n_threads(1);
  }
  ~Chafa() {
    for (auto& [size, canvas] : canvases) chafa_canvas_unref(canvas);
    chafa_term_info_unref(termInfo);
  }

  // A canvas of `widthPx` x `heightPx` pixels, whole cells, so that chafa never
  // rescales what it is given.
  ChafaCanvas* Canvas(int widthPx, int heightPx) {
    // A reference into the map: a new size is inserted as null, and the assignment below stores
    // the canvas for the next call.
    ChafaCanvas*& canvas = canvases[{widthPx, heightPx}];
    if (canvas) return canvas;
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_cell_geometry(config, cellWidth, cellHeight);
    chafa_canvas_config_set_geometry(config, widthPx / cellWidth, heightPx / cellHeight);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    // Any mode but kitty becomes iTerm2 here. Sixel tiles never ask for a canvas, since
    // SendTileHere returns before that.
    chafa_canvas_config_set_pixel_mode(config,
                                       mode == PixelMode::Kitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_ITERM2);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    return canvas;
  }
};

// Cell sizes are raised to at least 1 because the layout divides by them. The Chafa object is
// built from the members, not the parameters, so cellWidth_ and cellHeight_ must be declared
// before chafa_.
ImageView::ImageView(PixelMode mode, int cellWidthPx, int cellHeightPx, const ImageRoute& route)
    : mode_(mode),
      route_(route),
      cellWidth_(std::max(1, cellWidthPx)),
      cellHeight_(std::max(1, cellHeightPx)),
      chafa_(std::make_unique<Chafa>(mode, cellWidth_, cellHeight_)) {}

// Defined here, where Chafa is a complete type, as deleting it requires.
ImageView::~ImageView() = default;

// In kitty mode the next Draw also deletes the images of an earlier layout before it sends new
// ones.
void ImageView::Invalidate() { valid_ = false; }

// Only builds the sequence; the caller has to write it. Kitty images are not removed by text drawn
// over them, so they need an explicit delete, and q=2 suppresses the reply, which would otherwise
// arrive as input.
std::string ImageView::DeleteSequence() const {
  if (mode_ != PixelMode::Kitty) return "";
  constexpr std::string_view Delete = "\x1b_Ga=d,q=2\x1b\\";
  return route_.tmux ? TmuxWrap(Delete) : std::string(Delete);
}

void ImageView::Relayout(const dos::Video& video, int columns, int rows) {
  // With the same terminal and source size, the maps and any flags stay as they are.
  if (valid_ && columns == terminalColumns_ && rows == terminalRows_ && video.Width() == sourceWidth_ &&
      video.Height() == sourceHeight_) {
    return;
  }
  valid_ = false;
  // A new layout numbers its tiles anew: kitty images of the old one would stay.
  clearImages_ = mode_ == PixelMode::Kitty && tilesAcross_ > 0;
  terminalColumns_ = columns;
  terminalRows_ = rows;
  sourceWidth_ = video.Width();
  sourceHeight_ = video.Height();
  layout_ = FitImage(sourceWidth_, sourceHeight_, columns, rows, cellWidth_, cellHeight_);
  // Rounded up, so that a partial tile covers the remainder. This overwrites the old count that
  // clearImages_ was derived from, so that test has to stay above.
  tilesAcross_ = (layout_.columns + TileColumns - 1) / TileColumns;
  tilesDown_ = (layout_.rows + TileRows - 1) / TileRows;

  // Nearest neighbour: area pixel d shows source pixel floor((d - offset) * source / size).
  auto map = [](int areaPx, int offset, int size, int source, int cellPx, int tileCells, std::vector<int>& sourceOf,
                std::vector<int>& tile0, std::vector<int>& tile1) {
    sourceOf.assign(static_cast<size_t>(areaPx), -1);
    // Together with -1 in tile1 this is an empty range: a source pixel that no area pixel shows
    // keeps first > last, and the loops in MarkChanges do not run for it.
    tile0.assign(static_cast<size_t>(source), 1 << 30);
    tile1.assign(static_cast<size_t>(source), -1);
    for (int d = 0; d < areaPx; ++d) {
      const int inside = d - offset;
      if (inside < 0 || inside >= size) continue;
      // The product is formed in 64 bits so that it cannot overflow. With 640 source pixels shown
      // in 400, positions 0, 1, 2 show pixels 0, 1, 3, and pixel 2 is not shown at all.
      const int s = static_cast<int>(static_cast<int64_t>(inside) * source / size);
      sourceOf[static_cast<size_t>(d)] = s;
      const int tile = d / cellPx / tileCells;
      // An enlarged source pixel can straddle a tile border, so the first and the last tile it
      // reaches are both kept.
      tile0[static_cast<size_t>(s)] = std::min(tile0[static_cast<size_t>(s)], tile);
      tile1[static_cast<size_t>(s)] = std::max(tile1[static_cast<size_t>(s)], tile);
    }
  };
  map(layout_.columns * cellWidth_, layout_.pictureX, layout_.pictureWidth, sourceWidth_, cellWidth_, TileColumns,
      sourceOfX_, tileOfX0_, tileOfX1_);
  map(layout_.rows * cellHeight_, layout_.pictureY, layout_.pictureHeight, sourceHeight_, cellHeight_, TileRows,
      sourceOfY_, tileOfY0_, tileOfY1_);
  dirty_.assign(static_cast<size_t>(tilesAcross_ * tilesDown_), 1);
}

void ImageView::MarkChanges(const dos::Video& video) {
  const size_t count = static_cast<size_t>(sourceWidth_) * static_cast<size_t>(sourceHeight_);
  const uint8_t* pixels = video.Pixels();
  // A palette change alone dirties everything, because tiles are sent with their colours already
  // applied. The size test comes before the row comparison, which relies on a copy of the same
  // dimensions.
  if (!valid_ || lastPixels_.size() != count || lastPalette_ != video.Palette()) {
    std::fill(dirty_.begin(), dirty_.end(), 1);
    lastPixels_.assign(pixels, pixels + count);
    lastPalette_ = video.Palette();
    valid_ = true;
    return;
  }
  const size_t width = static_cast<size_t>(sourceWidth_);
  for (int y = 0; y < sourceHeight_; ++y) {
    const uint8_t* now = pixels + static_cast<size_t>(y) * width;
    uint8_t* was = lastPixels_.data() + static_cast<size_t>(y) * width;
    // Most of the cost is avoided here for equal rows, before any pixel is looked at singly.
    if (std::memcmp(now, was, width) == 0) continue;
    const int rowFirst = tileOfY0_[static_cast<size_t>(y)], rowLast = tileOfY1_[static_cast<size_t>(y)];
    for (size_t x = 0; x < width; ++x) {
      if (now[x] == was[x]) continue;
      // A source pixel too small to be shown (a picture smaller than the mode) has no tile.
      for (int row = rowFirst; row <= rowLast; ++row) {
        for (int column = tileOfX0_[x]; column <= tileOfX1_[x]; ++column) {
          dirty_[static_cast<size_t>(row * tilesAcross_ + column)] = 1;
        }
      }
    }
    // Copied only after the loop, which still needs the old values. Rows that are not shown are
    // copied too.
    std::memcpy(was, now, width);
  }
}

void ImageView::SendTile(const dos::Video& video, int tileX, int tileY, std::string& out) {
  if (route_.tmux) {
    // The tile and the move to its cell in one passthrough: tmux leaves the outer
    // terminal's cursor where its own drawing ended, and writes the passthrough at once.
    tile_.clear();
    SendTileHere(video, tileX, tileY, tile_);
    out += TmuxWrap(tile_);
    return;
  }
  SendTileHere(video, tileX, tileY, out);
}

void ImageView::SendTileHere(const dos::Video& video, int tileX, int tileY, std::string& out) {
  // The last tile across and the last one down take just the cells that remain.
  const int columns = std::min(TileColumns, layout_.columns - tileX * TileColumns);
  const int rows = std::min(TileRows, layout_.rows - tileY * TileRows);
  const int widthPx = columns * cellWidth_;
  const int shownHeight = rows * cellHeight_;
  const int heightPx = shownHeight;
  const int x0 = tileX * TileColumns * cellWidth_, y0 = tileY * TileRows * cellHeight_;
  out += "\x1b[";
  // Cursor positions count from 1. The route's offset is added to the layout's, which moves the
  // picture to the pane's place in an outer terminal.
  out += std::to_string(route_.row + layout_.top + tileY * TileRows + 1);
  out += ';';
  out += std::to_string(route_.column + layout_.left + tileX * TileColumns + 1);
  out += 'H';
  ++sentTiles_;
  if (mode_ == PixelMode::Sixel) {
    SendSixelTile(video, x0, y0, widthPx, shownHeight, out);
    return;
  }
  // Starts all black: area pixels mapped to -1, the margin around the picture, are skipped below
  // and keep it.
  rgb_.assign(static_cast<size_t>(widthPx) * static_cast<size_t>(heightPx) * 3, 0);
  const std::vector<dos::Rgb>& palette = video.Palette();
  const uint8_t* pixels = video.Pixels();
  for (int y = 0; y < shownHeight; ++y) {
    const int sy = sourceOfY_[static_cast<size_t>(y0 + y)];
    if (sy < 0) continue;
    const uint8_t* row = pixels + static_cast<size_t>(sy) * static_cast<size_t>(sourceWidth_);
    uint8_t* to = rgb_.data() + static_cast<size_t>(y) * static_cast<size_t>(widthPx) * 3;
    for (int x = 0; x < widthPx; ++x) {
      const int sx = sourceOfX_[static_cast<size_t>(x0 + x)];
      if (sx < 0) continue;
      const uint8_t index = row[sx];
      const dos::Rgb c = index < palette.size() ? palette[index] : dos::Rgb{};
      to[x * 3] = c.r;
      to[x * 3 + 1] = c.g;
      to[x * 3 + 2] = c.b;
    }
  }
  ChafaCanvas* canvas = chafa_->Canvas(widthPx, heightPx);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb_.data(), widthPx, heightPx, widthPx * 3);
  GString* image = chafa_canvas_print(canvas, chafa_->termInfo);
  std::string_view body(image->str, image->len);
  constexpr std::string_view KittyStart = "\x1b_Ga=T,";
  // The tile's keys are spliced in place of chafa's own opening; a body that begins differently
  // goes out unchanged.
  if (mode_ == PixelMode::Kitty && body.starts_with(KittyStart)) {
    // The tile's own image id and placement: sending it again replaces it. No answer
    // is asked for, and the cursor stays where it is.
    const std::string id = std::to_string(KittyId(tileY * tilesAcross_ + tileX));
    out += "\x1b_Ga=T,i=" + id + ",p=1,q=2,C=1,";
    body.remove_prefix(KittyStart.size());
  }
  out += body;
  // Also frees the characters that `body` points into, so it must come after the append.
  g_string_free(image, TRUE);
}

void ImageView::SendSixelTile(const dos::Video& video, int x0, int y0, int widthPx, int heightPx, std::string& out) {
  // The PC's own palette, exactly: libsixel encodes the indices as they are, with no
  // quantising of its own. The margin takes the palette's own black where it has one
  // (so a 16-colour mode needs only the 16 colour registers of a VT340), else an entry
  // of its own where there is room, else the darkest.
  const std::vector<dos::Rgb>& palette = video.Palette();
  const int entries = static_cast<int>(std::min<size_t>(palette.size(), 256));
  std::vector<uint8_t> rgb(256 * 3, 0);
  int darkest = 0;
  for (int i = 0; i < entries; ++i) {
    const dos::Rgb c = palette[static_cast<size_t>(i)];
    rgb[static_cast<size_t>(i) * 3] = c.r;
    rgb[static_cast<size_t>(i) * 3 + 1] = c.g;
    rgb[static_cast<size_t>(i) * 3 + 2] = c.b;
    const dos::Rgb d = palette[static_cast<size_t>(darkest)];
    // Strictly less, so the lowest index wins among equally dark entries.
    if (c.r + c.g + c.b < d.r + d.g + d.b) darkest = i;
  }
  const dos::Rgb dark = entries > 0 ? palette[static_cast<size_t>(darkest)] : dos::Rgb{};
  const bool hasBlack = entries > 0 && dark.r == 0 && dark.g == 0 && dark.b == 0;
  // Sixteen entries with black make 16 colours, with the margin on that black; without black there
  // are 17 and the margin is index 16, which is zero in `rgb`. A full palette of 256 without black
  // uses its darkest entry. An empty palette still gives one colour, black.
  const int colors = std::max(1, hasBlack || entries == 256 ? entries : entries + 1);
  const uint8_t margin = static_cast<uint8_t>(hasBlack || entries == 256 ? darkest : entries);
  rgb_.assign(static_cast<size_t>(widthPx) * static_cast<size_t>(heightPx), margin);
  const uint8_t* pixels = video.Pixels();
  for (int y = 0; y < heightPx; ++y) {
    const int sy = sourceOfY_[static_cast<size_t>(y0 + y)];
    if (sy < 0) continue;
    const uint8_t* row = pixels + static_cast<size_t>(sy) * static_cast<size_t>(sourceWidth_);
    uint8_t* to = rgb_.data() + static_cast<size_t>(y) * static_cast<size_t>(widthPx);
    for (int x = 0; x < widthPx; ++x) {
      const int sx = sourceOfX_[static_cast<size_t>(x0 + x)];
      // Limited to the last colour, so that libsixel never meets an index beyond the palette it
      // was given.
      if (sx >= 0) to[x] = static_cast<uint8_t>(std::min<int>(row[sx], colors - 1));
    }
  }
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel_output_new(&output, AppendSixel, &out, nullptr))) return;
  if (SIXEL_SUCCEEDED(sixel_dither_new(&dither, colors, nullptr))) {
    sixel_dither_set_palette(dither, rgb.data());
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    sixel_encode(rgb_.data(), widthPx, heightPx, 3, dither, output);
    sixel_dither_unref(dither);
  }
  sixel_output_unref(output);
}

// The grid receives only black cells and a hidden cursor, while the images themselves are appended
// to `out`.
void ImageView::Draw(const dos::Video& video, CellGrid& grid, std::string& out) {
  sentTiles_ = 0;
  Relayout(video, grid.Width(), grid.Height());
  TermCell black;
  black.bg = Pen::Index(0);
  black.fg = black.bg;
  grid.Fill(black);
  grid.cursor = TermCursor{};
  MarkChanges(video);
  // The delete has to go out before the first tile, or it would remove the new images as well.
  if (clearImages_) out += DeleteSequence();
  clearImages_ = false;
  for (int tileY = 0; tileY < tilesDown_; ++tileY) {
    for (int tileX = 0; tileX < tilesAcross_; ++tileX) {
      uint8_t& flag = dirty_[static_cast<size_t>(tileY * tilesAcross_ + tileX)];
      if (!flag) continue;
      flag = 0;
      SendTile(video, tileX, tileY, out);
    }
  }
}

}  // namespace host::terminal
