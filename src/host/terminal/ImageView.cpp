// Terminal images of the shown frame, tile by tile (see ImageView.h).
#include "host/terminal/ImageView.h"

#include "host/terminal/ImageSequences.h"
#include "host/terminal/TmuxPane.h"

#include <sixel.h>

#include <algorithm>
#include <array>
#include <numeric>

namespace host::terminal {

namespace {

// Shows the framebuffer as kitty, sixel or iTerm2 images cut into tiles of character cells, and
// sends again only the tiles whose source pixels changed. Draw drives the work: Relayout fits the
// picture and builds the maps between area pixels, source pixels and tiles, MarkChanges compares
// the framebuffer with its last copy and flags tiles through those maps, and SendTile encodes each
// flagged one. Maps, flags and copy belong to one layout, so Relayout has to run before
// MarkChanges. Clearing valid_ makes the next Draw rebuild the layout and send every tile.
int KittyId(int tileIndex) { return 1000 + tileIndex; }

// What an image costs besides its pixels (its sequence, header and palette), in pixels
// of a typical figure's: a changed part is sent apart from another only where that
// saves more. A sixel pixel costs the most (a character holds 6 of one colour), so its
// images are dearest in pixels.
constexpr int KittyImageCost = 2048;
constexpr int ItermImageCost = 2048;
constexpr int SixelImageCost = 768;
// The largest sixel image in pixels across and down: xterm's default (maxGraphicSize),
// past which it cuts images off.
constexpr int LargestSixel = 1000;
// The most PNG bytes of a kitty patch: one chunk's 4096 bytes of base64.
constexpr size_t KittyPatchBytes = KittyChunkBytes / 4 * 3;

// libsixel delivers its output in pieces; `priv` is the string that collects them, so the image
// lands right behind the cursor move already written there.
int AppendSixel(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<size_t>(size));
  return 0;
}

// libsixel defines every colour register of the palette it is given: the definitions
// ("#n;2;r;g;b") of registers the image does not use are taken out of the image that
// starts at `start`, and the others keep their numbers, so that a terminal whose
// registers are shared between images sees each register defined the same way by all.
void DropUnusedRegisters(std::string& out, size_t start, const std::array<bool, 256>& used) {
  const size_t q = out.find('q', start);
  if (q == std::string::npos) return;
  size_t at = q + 1;
  if (at < out.size() && out[at] == '"') {
    ++at;
    while (at < out.size() && ((out[at] >= '0' && out[at] <= '9') || out[at] == ';')) ++at;
  }
  std::string kept;
  size_t end = at;
  while (end < out.size() && out[end] == '#') {
    size_t digits = end + 1;
    int number = 0;
    while (digits < out.size() && out[digits] >= '0' && out[digits] <= '9') number = number * 10 + (out[digits++] - '0');
    if (digits >= out.size() || out[digits] != ';') break;  // a colour chosen: the bands begin
    size_t next = digits;
    while (next < out.size() && ((out[next] >= '0' && out[next] <= '9') || out[next] == ';')) ++next;
    if (number < 256 && used[static_cast<size_t>(number)]) kept.append(out, end, next - end);
    end = next;
  }
  out.replace(at, end - at, kept);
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

ImageView::ImageView(PixelMode mode, int cellWidthPx, int cellHeightPx, const ImageRoute& route, int sixelRegisters)
    : mode_(mode),
      route_(route),
      cellWidth_(std::max(1, cellWidthPx)),
      cellHeight_(std::max(1, cellHeightPx)),
      sixelPalette_(sixelRegisters) {}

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

void ImageView::Relayout(const stage::ShownFrame& frame, int columns, int rows) {
  if (valid_ && columns == terminalColumns_ && rows == terminalRows_ && frame.Width() == sourceWidth_ &&
      frame.Height() == sourceHeight_) {
    return;
  }
  valid_ = false;
  // A new layout numbers its tiles anew: kitty images of the old one would stay.
  clearImages_ = mode_ == PixelMode::Kitty && regions_.TilesAcross() > 0;
  terminalColumns_ = columns;
  terminalRows_ = rows;
  sourceWidth_ = frame.Width();
  sourceHeight_ = frame.Height();
  layout_ = PlaceImage(sourceWidth_, columns, rows, cellWidth_, cellHeight_);
  scaler_ = stage::Scaler(sourceWidth_, sourceHeight_, layout_.pictureWidth, layout_.pictureHeight);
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
  RegionUnits units;
  units.tileWidth = TileColumns * cellWidth_;
  units.tileHeight = TileRows * cellHeight_;
  switch (mode_) {
    case PixelMode::Kitty:
      // A patch goes anywhere in its image: rectangles to the pixel, bands of a cell row.
      units.bandHeight = cellHeight_;
      units.imageCost = KittyImageCost;
      break;
    case PixelMode::Sixel: {
      // An image starts at a cell and is drawn in bands of 6 pixels: its rows are the
      // fewest whole cell rows that make whole bands. A terminal's cost of an image is
      // mostly its own (xterm clears a buffer of its largest image for each one), so
      // the tiles are as few as xterm's largest image allows, each of equal parts.
      const int bandRows = 6 / std::gcd(cellHeight_, 6);
      units.bandHeight = units.rowUnit = bandRows * cellHeight_;
      units.columnUnit = cellWidth_;
      units.imageCost = SixelImageCost;
      const int across = std::max(1, (layout_.columns * cellWidth_ + LargestSixel - 1) / LargestSixel);
      units.tileWidth = (layout_.columns + across - 1) / across * cellWidth_;
      const int bands = std::max(1, (layout_.rows + bandRows - 1) / bandRows);
      const int mostBands = std::max(1, LargestSixel / units.bandHeight);
      const int down = (bands + mostBands - 1) / mostBands;
      units.tileHeight = (bands + down - 1) / down * units.bandHeight;
      break;
    }
    default:
      units.bandHeight = units.rowUnit = cellHeight_;
      units.columnUnit = cellWidth_;
      units.imageCost = ItermImageCost;
      break;
  }
  regions_.Reset(layout_.columns * cellWidth_, layout_.rows * cellHeight_, units);
}

void ImageView::MarkReached(const stage::Changes& changes) {
  if (!valid_ || changes.whole) {
    regions_.MarkAll();
    valid_ = true;
    return;
  }
  // The shown pixels each changed span reaches, in the area's pixels. Span by span: the
  // union of a diagonal line's spans would be its whole bounding box.
  for (const stage::Span& span : changes.spans) {
    const stage::Rect r = scaler_.Reach(span.first, span.row, span.end, span.row + 1);
    if (r.Empty()) continue;
    regions_.Mark({layout_.pictureX + r.x, layout_.pictureY + r.y, r.width, r.height});
  }
}

void ImageView::ScaleArea(const stage::ShownFrame& frame, int x0, int y0, int widthPx, int heightPx, int stride) {
  rgb_.assign(static_cast<size_t>(stride) * static_cast<size_t>(heightPx), 0);
  // The part of the tile inside the picture, in the picture's pixels.
  const int left = std::max(x0, layout_.pictureX), right = std::min(x0 + widthPx, layout_.pictureX + layout_.pictureWidth);
  const int top = std::max(y0, layout_.pictureY), bottom = std::min(y0 + heightPx, layout_.pictureY + layout_.pictureHeight);
  if (right <= left || bottom <= top) return;
  const stage::Rect area{left - layout_.pictureX, top - layout_.pictureY, right - left, bottom - top};
  uint8_t* at = rgb_.data() + static_cast<size_t>(top - y0) * static_cast<size_t>(stride) + static_cast<size_t>(left - x0) * 3;
  scaler_.Scale(frame, area, stage::Scaler::Format::Rgb24, at, stride);
}

void ImageView::SendImage(const stage::ShownFrame& frame, const stage::Rect& rect, int tileX, int tileY, bool whole,
                          std::string& out) {
  if (route_.tmux) {
    // The image and the move to its cell in one passthrough: tmux leaves the outer
    // terminal's cursor where its own drawing ended, and writes the passthrough at once.
    image_.clear();
    SendImageHere(frame, rect, tileX, tileY, whole, image_);
    out += TmuxWrap(image_);
    return;
  }
  SendImageHere(frame, rect, tileX, tileY, whole, out);
}

void ImageView::SendImageHere(const stage::ShownFrame& frame, const stage::Rect& rect, int tileX, int tileY,
                              bool whole, std::string& out) {
  const bool patch = mode_ == PixelMode::Kitty && !whole;
  if (!patch) {
    // Every other image goes at the cursor.
    out += "\x1b[";
    out += std::to_string(route_.row + layout_.top + rect.y / cellHeight_ + 1);
    out += ';';
    out += std::to_string(route_.column + layout_.left + rect.x / cellWidth_ + 1);
    out += 'H';
  }
  if (mode_ == PixelMode::Sixel) {
    ++sentImages_;
    SendSixel(frame, rect.x, rect.y, rect.width, rect.height, out);
    return;
  }
  if (patch) {
    SendKittyPatch(frame, rect, tileX, tileY, out);
    return;
  }
  ++sentImages_;
  const int stride = rect.width * 3;
  ScaleArea(frame, rect.x, rect.y, rect.width, rect.height, stride);
  encoded_.clear();
  if (!png_.Encode(rgb_.data(), rect.width, rect.height, stride, encoded_)) return;
  const int columns = rect.width / cellWidth_, rows = rect.height / cellHeight_;
  if (mode_ == PixelMode::Iterm) {
    AppendItermImage(encoded_, columns, rows, out);
  } else {
    AppendKittyImage(KittyId(tileY * regions_.TilesAcross() + tileX), encoded_, columns, rows, out);
  }
}

void ImageView::SendKittyPatch(const stage::ShownFrame& frame, const stage::Rect& rect, int tileX, int tileY,
                               std::string& out) {
  const int stride = rect.width * 3;
  ScaleArea(frame, rect.x, rect.y, rect.width, rect.height, stride);
  SendKittyPatchOf(rgb_.data(), stride, rect, tileX, tileY, out);
}

void ImageView::SendKittyPatchOf(const uint8_t* rgb, int stride, const stage::Rect& rect, int tileX, int tileY,
                                 std::string& out) {
  encoded_.clear();
  if (!png_.Encode(rgb, rect.width, rect.height, stride, encoded_)) return;
  // kitty (up to 0.35 at least) drops a frame edit sent in chunks: a patch larger than
  // one chunk goes as strips of rows (or of columns, a row alone), as many as its size
  // says with some to spare, each split again should it still not fit.
  if (encoded_.size() > KittyPatchBytes && rect.width * rect.height > 1) {
    const bool acrossRows = rect.height > 1;
    const int length = acrossRows ? rect.height : rect.width;
    const int parts = std::clamp(static_cast<int>(encoded_.size() * 5 / 4 / KittyPatchBytes) + 1, 2, length);
    for (int part = 0; part < parts; ++part) {
      const int from = length * part / parts, to = length * (part + 1) / parts;
      if (acrossRows) {
        SendKittyPatchOf(rgb + static_cast<size_t>(from) * static_cast<size_t>(stride), stride,
                         {rect.x, rect.y + from, rect.width, to - from}, tileX, tileY, out);
      } else {
        SendKittyPatchOf(rgb + static_cast<size_t>(from) * 3, stride, {rect.x + from, rect.y, to - from, rect.height},
                         tileX, tileY, out);
      }
    }
    return;
  }
  ++sentImages_;
  const stage::Rect tile = regions_.Tile(tileX, tileY);
  AppendKittyPatch(KittyId(tileY * regions_.TilesAcross() + tileX), rect.x - tile.x, rect.y - tile.y, encoded_, out);
}

void ImageView::SendSixel(const stage::ShownFrame& frame, int x0, int y0, int widthPx, int heightPx,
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
    ScaleArea(frame, x0, y0, widthPx, heightPx, stride);
    sixelPalette_.Use(palette);
    indices_.resize(static_cast<size_t>(widthPx) * static_cast<size_t>(heightPx));
    sixelPalette_.Map(rgb_.data(), widthPx, heightPx, stride, indices_.data());
    rgb.assign(sixelPalette_.Colors().begin(), sixelPalette_.Colors().end());
    colors = sixelPalette_.Count();
    rgb.resize(256 * 3, 0);
  }
  std::array<bool, 256> used{};
  for (uint8_t index : indices_) used[index] = true;
  const size_t start = out.size();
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
  DropUnusedRegisters(out, start, used);
}

void ImageView::Draw(const stage::ShownFrame& frame, const stage::Changes& changes, CellGrid& grid,
                     std::string& out) {
  sentImages_ = 0;
  Relayout(frame, grid.Width(), grid.Height());
  TermCell black;
  black.bg = Pen::Index(0);
  black.fg = black.bg;
  grid.Fill(black);
  grid.cursor = TermCursor{};
  MarkReached(changes);
  if (clearImages_) out += DeleteSequence();
  clearImages_ = false;
  for (int tileY = 0; tileY < regions_.TilesDown(); ++tileY) {
    for (int tileX = 0; tileX < regions_.TilesAcross(); ++tileX) {
      if (!regions_.Marked(tileX, tileY)) continue;
      const bool whole = regions_.Whole(tileX, tileY);
      regions_.Take(tileX, tileY, rects_);
      for (const stage::Rect& rect : rects_) SendImage(frame, rect, tileX, tileY, whole, out);
    }
  }
}

}  // namespace host::terminal
