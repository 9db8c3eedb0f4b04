// chafa's canvases for the symbol mode, and the choices kept by the cells' pixels.
#include "host/terminal/SymbolConverter.h"

#include <chafa.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <string_view>

#include "host/terminal/PictureView.h"

namespace host::terminal {

void WriteCellRgb(const CellIndices& indices, const std::vector<dos::Rgb>& palette, uint8_t* out, size_t stride) {
  for (int y = 0; y < SymbolCellPx; ++y, out += stride) {
    for (int x = 0; x < SymbolCellPx; ++x) {
      const uint8_t index = indices[static_cast<size_t>(y * SymbolCellPx + x)];
      const dos::Rgb c = index < palette.size() ? palette[index] : dos::Rgb{};
      out[x * 3 + 0] = c.r;
      out[x * 3 + 1] = c.g;
      out[x * 3 + 2] = c.b;
    }
  }
}

namespace {

// The most cells converted in one call: beyond this, a longer strip saves no more.
constexpr int MaxStripCells = 64;
// Choices kept at most, about 100 bytes each; the demo's pictures need a few thousand.
constexpr size_t MaxChoices = 1 << 15;

}  // namespace

SymbolConverter::SymbolConverter(const std::string& selector) {
  symbols_ = chafa_symbol_map_new();
  if (!chafa_symbol_map_apply_selectors(symbols_, selector.c_str(), nullptr)) {
    chafa_symbol_map_unref(symbols_);
    symbols_ = chafa_symbol_map_new();
    chafa_symbol_map_apply_selectors(symbols_, DefaultSymbolSelector, nullptr);
  }
  // The rectangles are small: chafa's threads cost more than they bring here.
  chafa_set_n_threads(1);
}

SymbolConverter::~SymbolConverter() {
  for (auto& [size, canvas] : canvases_) chafa_canvas_unref(canvas);
  chafa_symbol_map_unref(symbols_);
}

ChafaCanvas* SymbolConverter::Canvas(int columns, int rows) {
  ChafaCanvas*& canvas = canvases_[{columns, rows}];
  if (canvas) return canvas;
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, columns, rows);
  // The colours chafa picks are only a first guess, put back to PC colours after.
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_symbol_map(config, symbols_);
  // Preprocessing stretches contrast over the whole image: a cell would come out
  // differently from the same pixels among others.
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_color_space(config, CHAFA_COLOR_SPACE_RGB);
  canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  return canvas;
}

void SymbolConverter::Convert(const uint8_t* rgb, int columns, int rows, size_t stride,
                              std::vector<SymbolChoice>& choices) {
  ChafaCanvas* canvas = Canvas(columns, rows);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb, columns * SymbolCellPx, rows * SymbolCellPx,
                               static_cast<gint>(stride));
  choices.clear();
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      SymbolChoice choice;
      chafa_canvas_get_colors_at(canvas, x, y, &choice.fg, &choice.bg);
      if (choice.bg < 0) choice.bg = 0;
      if (choice.fg < 0) choice.fg = choice.bg;
      choice.symbol = chafa_canvas_get_char_at(canvas, x, y);
      choices.push_back(choice);
    }
  }
}

size_t SymbolCache::Hash::operator()(const CellIndices& cell) const noexcept {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(cell.data()), cell.size()));
}

void SymbolCache::UsePalette(const std::vector<dos::Rgb>& palette) {
  if (palette != palette_ || choices_.size() > MaxChoices) {
    choices_.clear();
    palette_ = palette;
  }
  queued_.clear();
}

const SymbolChoice& SymbolCache::Find(const CellIndices& cell, bool& queued) {
  auto [found, added] = choices_.try_emplace(cell);
  Entry& entry = found->second;
  if (added) queued_.emplace_back(&found->first, &entry);
  queued = !entry.made;
  return entry.choice;
}

int SymbolCache::ConvertQueued() {
  const int count = static_cast<int>(queued_.size());
  for (size_t next = 0; next < queued_.size();) {
    // Strips of a power of two cells, so that a few canvases serve every count.
    const int cells = static_cast<int>(std::bit_floor(std::min<size_t>(queued_.size() - next, MaxStripCells)));
    const size_t stride = static_cast<size_t>(cells * SymbolCellPx) * 3;
    strip_.resize(stride * SymbolCellPx);
    for (int i = 0; i < cells; ++i) {
      WriteCellRgb(*queued_[next + static_cast<size_t>(i)].first, palette_,
                   strip_.data() + static_cast<size_t>(i * SymbolCellPx) * 3, stride);
    }
    converter_.Convert(strip_.data(), cells, 1, stride, stripChoices_);
    for (int i = 0; i < cells; ++i) {
      Entry& entry = *queued_[next + static_cast<size_t>(i)].second;
      entry.choice = stripChoices_[static_cast<size_t>(i)];
      entry.made = true;
    }
    next += static_cast<size_t>(cells);
  }
  queued_.clear();
  return count;
}

}  // namespace host::terminal
