// The shown frame's graphics picture as symbol cells, kept incremental.
//
// A picture cell covers a box of source pixels; the boxes of neighbouring cells may
// share an edge pixel, so one changed pixel can dirty up to four cells:
//
//   source x:  0 1 2 3 4 5 6 7 8 9
//   cells:     [--c0--][--c1--]      (a box per scaled pixel, 8 scaled pixels per cell)
//                    ^ shared by c0 and c1 when the scale is not whole
//
// chafa picks each cell's symbol and two colours from the box-filtered picture; the
// colours are then put back to the nearest of the PC colours the cell's own pixels
// hold, so that a cell over two PC colours shows those two and never a blend. A cell
// whose pixels mix two colours finer than a symbol can draw (a hatch fill at a small
// size) comes out of chafa as one flat blend: it is drawn as a shade symbol of its two
// colours instead, so the pattern still reads as a pattern.
#include "host/terminal/PictureView.h"

#include <chafa.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace host::terminal {

namespace {

dos::Rgb RgbOf(int packed) {
  return dos::Rgb{static_cast<uint8_t>(packed >> 16 & 0xFF), static_cast<uint8_t>(packed >> 8 & 0xFF),
                  static_cast<uint8_t>(packed & 0xFF)};
}

constexpr int CellPx = SymbolCellPx;

// The bits of a row of `width` pixels, at most 64.
constexpr uint64_t WidthMask(int width) { return width >= 64 ? ~0ull : (1ull << width) - 1; }

// The reference conversion's tiles: a figure's outline crosses many tiles, and chafa's
// cost grows with every cell it is given, so small tiles cost least (measured: 16x8
// 3.2 ms a figure at 160x50, 4x2 1.4 ms); tiles of flat cells skip chafa altogether.
constexpr int TileColumns = 4;
constexpr int TileRows = 2;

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

bool ValidSymbolSelector(const std::string& selector) {
  ChafaSymbolMap* map = chafa_symbol_map_new();
  const bool ok = !selector.empty() && chafa_symbol_map_apply_selectors(map, selector.c_str(), nullptr);
  chafa_symbol_map_unref(map);
  return ok;
}

PictureView::PictureView(ColorDepth depth, const std::string& symbols, int cellWidthPx, int cellHeightPx,
                         SymbolConversion conversion)
    : depth_(depth),
      cellWidthPx_(std::max(1, cellWidthPx)),
      cellHeightPx_(std::max(1, cellHeightPx)),
      conversion_(conversion),
      converter_(std::make_unique<SymbolConverter>(symbols)),
      cache_(std::make_unique<SymbolCache>(*converter_)) {}

PictureView::~PictureView() = default;

void PictureView::Invalidate() { valid_ = false; }

void PictureView::Layout(const stage::ShownFrame& frame, int terminalColumns, int terminalRows) {
  // An image that reaches the last row would scroll the terminal when the cursor steps
  // past it, so image modes keep that row free.
  const PictureLayout layout =
      FitPicture(terminalColumns, terminalRows, static_cast<double>(cellHeightPx_) / cellWidthPx_);
  if (valid_ && layout == layout_ && frame.Width() == sourceWidth_ && frame.Height() == sourceHeight_) return;
  valid_ = false;
  layout_ = layout;
  sourceWidth_ = frame.Width();
  sourceHeight_ = frame.Height();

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

  // Each scaled column's box as bits of its cell's row masks (AnalyseCell's), for cells
  // up to 64 pixels wide.
  boxBits_.resize(boxX0_.size());
  for (size_t sx = 0; sx < boxX0_.size(); ++sx) {
    const int cx0 = boxX0_[sx / CellPx * CellPx];
    boxBits_[sx] = boxX1_[sx] - cx0 <= 64 ? WidthMask(boxX1_[sx] - boxX0_[sx]) << (boxX0_[sx] - cx0) : 0;
  }

  // The pixels a one-pixel line needs to cross a cell's box: the box's shorter side.
  lineCrossing_ = std::max(2, std::min(sourceWidth_ / std::max(1, layout_.columns), sourceHeight_ / std::max(1, layout_.rows)));
  dirty_.assign(static_cast<size_t>(layout_.columns * layout_.rows), 1);
  // The whole scaled picture only for the tiles; cells are scaled one at a time.
  const size_t scaledBytes =
      static_cast<size_t>(layout_.columns * CellPx) * static_cast<size_t>(layout_.rows * CellPx) * 3;
  scaled_.assign(conversion_ == SymbolConversion::Tiles ? scaledBytes : 0, 0);
}

bool PictureView::MarkChangedCells(const stage::Changes& changes) {
  if (!valid_ || changes.whole) {
    std::fill(dirty_.begin(), dirty_.end(), 1);
    valid_ = true;
    return true;
  }
  // Every cell whose box holds a pixel of a changed span: a span is one run of a row,
  // so a fill marks each cell it crosses once a row.
  for (const stage::Span& span : changes.spans) {
    if (span.row < 0 || span.row >= sourceHeight_ || span.end <= span.first) continue;
    const int rowFirst = cellOfY0_[static_cast<size_t>(span.row)];
    const int rowLast = cellOfY1_[static_cast<size_t>(span.row)];
    const int columnFirst = cellOfX0_[static_cast<size_t>(std::max(span.first, 0))];
    const int columnLast = cellOfX1_[static_cast<size_t>(std::min(span.end, sourceWidth_) - 1)];
    for (int row = rowFirst; row <= rowLast; ++row) {
      std::fill_n(dirty_.begin() + row * layout_.columns + columnFirst, columnLast - columnFirst + 1, 1);
    }
  }
  return !changes.spans.empty();
}

void PictureView::ScaleCell(const stage::ShownFrame& frame, int cellX, int cellY) {
  const uint8_t* pixels = frame.Pixels();
  const size_t sourceWidth = static_cast<size_t>(sourceWidth_);
  const size_t scaledWidth = static_cast<size_t>(layout_.columns * CellPx);
  // The cell's most frequent colour: its background.
  const int cx0 = boxX0_[static_cast<size_t>(cellX * CellPx)], cx1 = boxX1_[static_cast<size_t>(cellX * CellPx + CellPx - 1)];
  const int cy0 = boxY0_[static_cast<size_t>(cellY * CellPx)], cy1 = boxY1_[static_cast<size_t>(cellY * CellPx + CellPx - 1)];
  std::array<uint16_t, 256> counts{};
  uint8_t background = pixels[static_cast<size_t>(cy0) * sourceWidth + static_cast<size_t>(cx0)];
  for (int y = cy0; y < cy1; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * sourceWidth;
    for (int x = cx0; x < cx1; ++x) {
      if (++counts[row[x]] > counts[background]) background = row[x];
    }
  }
  // Not a mean: a scaled pixel takes a colour of its box other than the cell's
  // background where there is one, so that a one-pixel line keeps its colour and its
  // width in a cell that covers many pixels, and chafa sees PC colours only.
  CellIndices indices{};
  PickScaled(frame, cellX, cellY, background, indices);
  const size_t y0 = static_cast<size_t>(cellY * CellPx);
  WriteCellRgb(indices, frame.Palette(), scaled_.data() + (y0 * scaledWidth + static_cast<size_t>(cellX * CellPx)) * 3,
               scaledWidth * 3);
}

void PictureView::ConvertTile(const stage::ShownFrame& frame, int cellX, int cellY, int width, int height,
                              CellGrid& grid) {
  const size_t stride = static_cast<size_t>(layout_.columns * CellPx) * 3;
  const uint8_t* origin = scaled_.data() + static_cast<size_t>(cellY * CellPx) * stride +
                          static_cast<size_t>(cellX * CellPx) * 3;
  converter_->Convert(origin, width, height, stride, tileChoices_);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      CountColors(frame, cellX + x, cellY + y);
      grid.At(layout_.left + cellX + x, layout_.top + cellY + y) =
          FinishCell(tileChoices_[static_cast<size_t>(y * width + x)]);
    }
  }
  convertedCells_ += width * height;
  chafaCells_ += width * height;
}

void PictureView::CountColors(const stage::ShownFrame& frame, int cellX, int cellY) {
  const std::vector<dos::Rgb>& palette = frame.Palette();
  const uint8_t* pixels = frame.Pixels();
  const int x0 = boxX0_[static_cast<size_t>(cellX * CellPx)], x1 = boxX1_[static_cast<size_t>(cellX * CellPx + CellPx - 1)];
  const int y0 = boxY0_[static_cast<size_t>(cellY * CellPx)], y1 = boxY1_[static_cast<size_t>(cellY * CellPx + CellPx - 1)];
  seen_.clear();
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(sourceWidth_);
    for (int x = x0; x < x1; ++x) {
      const dos::Rgb c = row[x] < palette.size() ? palette[row[x]] : dos::Rgb{};
      auto found = std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.color == c; });
      if (found == seen_.end()) {
        seen_.push_back({c, 1});
      } else {
        ++found->count;
      }
    }
  }
  std::sort(seen_.begin(), seen_.end(), [](const Seen& a, const Seen& b) { return a.count > b.count; });
}

TermCell PictureView::FinishCell(SymbolChoice choice) {
  char32_t symbol = choice.symbol;
  const dos::Rgb fg = RgbOf(choice.fg), bg = RgbOf(choice.bg);
  auto nearest = [this](dos::Rgb c, const dos::Rgb* besides) {
    const Seen* best = &seen_.front();
    int bestDistance = 1 << 30;
    for (const Seen& s : seen_) {
      if (besides && s.color == *besides) continue;
      const int dr = s.color.r - c.r, dg = s.color.g - c.g, db = s.color.b - c.b;
      const int d = dr * dr + dg * dg + db * db;
      if (d < bestDistance) {
        bestDistance = d;
        best = &s;
      }
    }
    return best->color;
  };
  // A symbol with a shape shows two of the cell's colours, so a thin line or a dot
  // keeps its own colour rather than fading into the background's.
  dos::Rgb back = nearest(bg, nullptr);
  const bool shaped = symbol != U' ' && symbol != U'\u2588' && seen_.size() >= 2;
  dos::Rgb front = nearest(fg, shaped ? &back : nullptr);
  if (seen_.size() >= 2 && (front == back || symbol == U' ' || symbol == U'\u2588')) {
    // chafa saw one flat colour where the pixels hold two in a fair share: a shade.
    const int major = seen_[0].count, minor = seen_[1].count;
    const double share = static_cast<double>(minor) / (major + minor);
    // From a tenth on: a sparse dotted fill still shows, as the lightest shade. So does a
    // one-pixel line through the cell, however small its share: enough pixels of it to
    // cross the cell's box. (A line in the box's middle rows has no block symbol of its
    // own, and chafa leaves it out.)
    if (share >= 0.1 || minor >= lineCrossing_) {
      symbol = share < 0.375 ? U'\u2591' : U'\u2592';
      front = seen_[1].color;
      back = seen_[0].color;
    }
  }
  TermCell cell;
  cell.ch = symbol;
  cell.fg = PenForRgb(front, depth_);
  cell.bg = PenForRgb(back, depth_);
  // Two colours that the terminal shows as one (a dim hatch's colour and its black in 16
  // colours): the one its pen shows the worse takes the nearest other pen, so that the
  // pattern stays a pattern.
  if (cell.fg == cell.bg && !(front == back) && cell.ch != U' ' && cell.ch != U'\u2588') {
    const Pen shared = cell.fg;
    if (ColorDistance(front, PenRgb(shared)) >= ColorDistance(back, PenRgb(shared))) {
      cell.fg = PenForRgbBesides(front, depth_, shared);
    } else {
      cell.bg = PenForRgbBesides(back, depth_, shared);
    }
  }
  // A blank shows only its background, a full block only its foreground: the unseen
  // pen is made equal so that it does not count as a change.
  if (cell.ch == U' ') cell.fg = cell.bg;
  if (cell.ch == U'\u2588') cell.bg = cell.fg;
  if (cell.fg == cell.bg) cell.ch = U' ';
  return cell;
}

TermCell PictureView::BlankCell(dos::Rgb color) const {
  TermCell cell;
  cell.ch = U' ';
  cell.bg = PenForRgb(color, depth_);
  cell.fg = cell.bg;
  return cell;
}

bool PictureView::DrawUniformTile(const stage::ShownFrame& frame, int cellX, int cellY, int width, int height,
                                  CellGrid& grid) {
  // Each cell over source pixels of one PC colour (inside a filled figure, or blank
  // screen): a blank cell of that colour, with no need for chafa.
  const uint8_t* pixels = frame.Pixels();
  const size_t sourceWidth = static_cast<size_t>(sourceWidth_);
  flat_.clear();
  for (int y = cellY; y < cellY + height; ++y) {
    const int y0 = boxY0_[static_cast<size_t>(y * CellPx)], y1 = boxY1_[static_cast<size_t>(y * CellPx + CellPx - 1)];
    for (int x = cellX; x < cellX + width; ++x) {
      const int x0 = boxX0_[static_cast<size_t>(x * CellPx)], x1 = boxX1_[static_cast<size_t>(x * CellPx + CellPx - 1)];
      const uint8_t index = pixels[static_cast<size_t>(y0) * sourceWidth + static_cast<size_t>(x0)];
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* row = pixels + static_cast<size_t>(sy) * sourceWidth;
        for (int sx = x0; sx < x1; ++sx) {
          if (row[sx] != index) return false;
        }
      }
      flat_.push_back(index);
    }
  }
  const std::vector<dos::Rgb>& palette = frame.Palette();
  size_t next = 0;
  for (int y = cellY; y < cellY + height; ++y) {
    for (int x = cellX; x < cellX + width; ++x) {
      const uint8_t index = flat_[next++];
      grid.At(layout_.left + x, layout_.top + y) = BlankCell(index < palette.size() ? palette[index] : dos::Rgb{});
    }
  }
  convertedCells_ += width * height;
  return true;
}

uint64_t PictureView::RowMatches(const uint8_t* row, int cx0, int width, uint8_t index) const {
  uint64_t mask = 0;
#if defined(__SSE2__)
  if (sourceWidth_ >= 16) {
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(index));
    for (int k = 0; k < width; k += 16) {
      // 16 pixels from the chunk's start, or the row's last 16 where it would run past
      // the row's end: a load never leaves the row.
      const int start = cx0 + k;
      const int base = std::min(start, sourceWidth_ - 16);
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + base));
      const auto equal = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
      mask |= static_cast<uint64_t>(equal >> (start - base)) << k;
    }
    return mask & WidthMask(width);
  }
#endif
  for (int x = 0; x < width; ++x) mask |= static_cast<uint64_t>(row[cx0 + x] == index) << x;
  return mask;
}

uint8_t PictureView::CountColorIndices(const stage::ShownFrame& frame, int cx0, int cy0, int cx1, int cy1) {
  const uint8_t* pixels = frame.Pixels();
  const size_t sourceWidth = static_cast<size_t>(sourceWidth_);
  order_.clear();
  uint8_t background = pixels[static_cast<size_t>(cy0) * sourceWidth + static_cast<size_t>(cx0)];
  for (int y = cy0; y < cy1; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * sourceWidth;
    for (int x = cx0; x < cx1; ++x) {
      const uint8_t index = row[x];
      if (counts_[index]++ == 0) order_.push_back(index);
      if (counts_[index] > counts_[background]) background = index;
    }
  }
  return background;
}

bool PictureView::AnalyseCell(const stage::ShownFrame& frame, int cellX, int cellY, CellIndices& scaled) {
  const std::vector<dos::Rgb>& palette = frame.Palette();
  const uint8_t* pixels = frame.Pixels();
  const size_t sourceWidth = static_cast<size_t>(sourceWidth_);
  const int cx0 = boxX0_[static_cast<size_t>(cellX * CellPx)], cx1 = boxX1_[static_cast<size_t>(cellX * CellPx + CellPx - 1)];
  const int cy0 = boxY0_[static_cast<size_t>(cellY * CellPx)], cy1 = boxY1_[static_cast<size_t>(cellY * CellPx + CellPx - 1)];
  const int width = cx1 - cx0;
  // Most cells of a picture are one colour: told 8 pixels at a time, without a branch.
  const uint8_t first = pixels[static_cast<size_t>(cy0) * sourceWidth + static_cast<size_t>(cx0)];
  const uint64_t firsts = first * 0x0101010101010101ull;
  uint64_t other = 0;
  for (int y = cy0; y < cy1; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * sourceWidth + static_cast<size_t>(cx0);
    int x = 0;
    uint64_t word;
    for (; x + 8 <= width; x += 8) {
      std::memcpy(&word, row + x, 8);
      other |= word ^ firsts;
    }
    if (x < width && width >= 8) {
      std::memcpy(&word, row + width - 8, 8);  // the last 8, overlapping the word before
      other |= word ^ firsts;
    } else {
      for (; x < width; ++x) other |= static_cast<uint64_t>(row[x] ^ first);
    }
  }
  if (other == 0) {
    seen_.assign(1, Seen{first < palette.size() ? palette[first] : dos::Rgb{}, width * (cy1 - cy0)});
    return true;
  }

  // How often each index comes, and the order in which they first come: the order in
  // which CountColors meets the colours, so that its stable sort ranks ties alike.
  const uint8_t background = CountColorIndices(frame, cx0, cy0, cx1, cy1);
  seen_.clear();
  for (const uint8_t index : order_) {
    const dos::Rgb c = index < palette.size() ? palette[index] : dos::Rgb{};
    auto found = std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.color == c; });
    if (found == seen_.end()) {
      seen_.push_back({c, counts_[index]});
    } else {
      found->count += counts_[index];
    }
    counts_[index] = 0;
  }
  std::sort(seen_.begin(), seen_.end(), [](const Seen& a, const Seen& b) { return a.count > b.count; });

  // The scaled pixels, picked as ScaleCell picks them: in each scaled pixel's box, the
  // first pixel row by row that is not the background. Each row of the cell is made a
  // mask of the pixels that are not, so that a box is a few masks' lowest bit.
  if (width > 64) {
    PickScaled(frame, cellX, cellY, background, scaled);
    return false;
  }
  rowMasks_.resize(static_cast<size_t>(cy1 - cy0));
  for (int y = cy0; y < cy1; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * sourceWidth;
    rowMasks_[static_cast<size_t>(y - cy0)] = ~RowMatches(row, cx0, width, background) & WidthMask(width);
  }
  for (int j = 0; j < CellPx; ++j) {
    const size_t sy = static_cast<size_t>(cellY * CellPx + j);
    const int y0 = boxY0_[sy], y1 = boxY1_[sy];
    for (int i = 0; i < CellPx; ++i) {
      const uint64_t box = boxBits_[static_cast<size_t>(cellX * CellPx + i)];
      uint8_t index = background;
      for (int y = y0; y < y1; ++y) {
        const uint64_t found = rowMasks_[static_cast<size_t>(y - cy0)] & box;
        if (found != 0) {
          index = pixels[static_cast<size_t>(y) * sourceWidth + static_cast<size_t>(cx0 + std::countr_zero(found))];
          break;
        }
      }
      scaled[static_cast<size_t>(j * CellPx + i)] = index;
    }
  }
  return false;
}

void PictureView::PickScaled(const stage::ShownFrame& frame, int cellX, int cellY, uint8_t background,
                             CellIndices& scaled) const {
  const uint8_t* pixels = frame.Pixels();
  const size_t sourceWidth = static_cast<size_t>(sourceWidth_);
  for (int j = 0; j < CellPx; ++j) {
    const size_t sy = static_cast<size_t>(cellY * CellPx + j);
    const int y0 = boxY0_[sy], y1 = boxY1_[sy];
    for (int i = 0; i < CellPx; ++i) {
      const size_t sx = static_cast<size_t>(cellX * CellPx + i);
      const int x0 = boxX0_[sx], x1 = boxX1_[sx];
      uint8_t index = background;
      for (int y = y0; y < y1 && index == background; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * sourceWidth;
        for (int x = x0; x < x1; ++x) {
          if (row[x] != background) {
            index = row[x];
            break;
          }
        }
      }
      scaled[static_cast<size_t>(j * CellPx + i)] = index;
    }
  }
}

void PictureView::DrawCells(const stage::ShownFrame& frame, CellGrid& grid) {
  cache_->UsePalette(frame.Palette());
  waiting_.clear();
  waitingSeen_.clear();
  CellIndices scaled{};
  for (int y = 0; y < layout_.rows; ++y) {
    uint8_t* dirtyRow = dirty_.data() + static_cast<size_t>(y * layout_.columns);
    for (int x = 0; x < layout_.columns; ++x) {
      if (!dirtyRow[x]) continue;
      dirtyRow[x] = 0;
      ++convertedCells_;
      TermCell& cell = grid.At(layout_.left + x, layout_.top + y);
      if (AnalyseCell(frame, x, y, scaled)) {
        cell = BlankCell(seen_.front().color);
        continue;
      }
      bool queued = false;
      const SymbolChoice& choice = cache_->Find(scaled, queued);
      if (queued) {
        // Finished once chafa has made the choice, from the colours counted now.
        waiting_.push_back({&cell, &choice, waitingSeen_.size(), seen_.size()});
        waitingSeen_.insert(waitingSeen_.end(), seen_.begin(), seen_.end());
      } else {
        cell = FinishCell(choice);
      }
    }
  }
  if (waiting_.empty()) return;
  chafaCells_ = cache_->ConvertQueued();
  for (const Waiting& w : waiting_) {
    seen_.assign(waitingSeen_.begin() + static_cast<ptrdiff_t>(w.seenFrom),
                 waitingSeen_.begin() + static_cast<ptrdiff_t>(w.seenFrom + w.seenCount));
    *w.cell = FinishCell(*w.choice);
  }
}

void PictureView::DrawTiles(const stage::ShownFrame& frame, CellGrid& grid) {
  for (int tileY = 0; tileY < layout_.rows; tileY += TileRows) {
    for (int tileX = 0; tileX < layout_.columns; tileX += TileColumns) {
      const int width = std::min(TileColumns, layout_.columns - tileX);
      const int height = std::min(TileRows, layout_.rows - tileY);
      bool any = false;
      for (int y = tileY; y < tileY + height; ++y) {
        for (int x = tileX; x < tileX + width; ++x) {
          uint8_t& flag = dirty_[static_cast<size_t>(y * layout_.columns + x)];
          if (flag) ScaleCell(frame, x, y);
          any = any || flag;
          flag = 0;
        }
      }
      if (any && !DrawUniformTile(frame, tileX, tileY, width, height, grid)) {
        ConvertTile(frame, tileX, tileY, width, height, grid);
      }
    }
  }
}

void PictureView::DrawSymbols(const stage::ShownFrame& frame, const stage::Changes& changes, CellGrid& grid) {
  convertedCells_ = 0;
  chafaCells_ = 0;
  const bool wasValid = valid_;
  Layout(frame, grid.Width(), grid.Height());
  if (!wasValid || !valid_) {
    TermCell border;
    border.bg = PenForPcColor(0, depth_);
    border.fg = border.bg;
    grid.Fill(border);
  }
  grid.cursor = TermCursor{};
  if (!MarkChangedCells(changes)) return;
  if (conversion_ == SymbolConversion::Cells) {
    DrawCells(frame, grid);
  } else {
    DrawTiles(frame, grid);
  }
}

}  // namespace host::terminal
