// libchafa's part of the symbol mode: its choice of a symbol and two colours for picture
// cells of 8x8 RGB pixels (the resolution it works at), for a whole rectangle of cells at
// once, or cell by cell, remembered by the cells' pixels.
//
// With preprocessing and dithering off, chafa chooses each cell from that cell's own
// pixels, so a cell converts the same wherever it lies and whatever lies beside it. The
// demo's pictures repeat the same few cells over and over (a hatch fill, the inside of a
// solid one, an edge at a given slope), so once a cell has been converted its choice is
// looked up rather than made again; the cells that are new in a frame are converted
// together, side by side in strips, since each call to chafa costs over half a cell's
// conversion besides its cells.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dos/Video.h"

typedef struct ChafaCanvas ChafaCanvas;
typedef struct ChafaSymbolMap ChafaSymbolMap;

namespace host::terminal {

// chafa works at 8x8 pixels per symbol cell.
inline constexpr int SymbolCellPx = 8;

// chafa's choice for a cell; the colours as 0xRRGGBB.
struct SymbolChoice {
  char32_t symbol = U' ';
  int fg = 0;
  int bg = 0;
};

class SymbolConverter {
 public:
  // `selector` is a chafa symbol selector; one chafa does not take gets the default.
  explicit SymbolConverter(const std::string& selector);
  ~SymbolConverter();
  SymbolConverter(const SymbolConverter&) = delete;
  SymbolConverter& operator=(const SymbolConverter&) = delete;

  // The choices for a rectangle of columns x rows cells, row by row, from its RGB
  // pixels with rows `stride` bytes apart.
  void Convert(const uint8_t* rgb, int columns, int rows, size_t stride, std::vector<SymbolChoice>& choices);

 private:
  ChafaCanvas* Canvas(int columns, int rows);

  ChafaSymbolMap* symbols_ = nullptr;
  std::map<std::pair<int, int>, ChafaCanvas*> canvases_;  // by size, made once: each is costly to build
};

// A scaled cell as the PC's colour indices, its 8x8 pixels row by row.
using CellIndices = std::array<uint8_t, SymbolCellPx * SymbolCellPx>;

// A cell's scaled pixels as the RGB that chafa reads, its rows `stride` bytes apart.
void WriteCellRgb(const CellIndices& indices, const std::vector<dos::Rgb>& palette, uint8_t* out, size_t stride);

// The choices made for the cells seen so far under one palette.
class SymbolCache {
 public:
  explicit SymbolCache(SymbolConverter& converter) : converter_(converter) {}

  // The palette that the indices stand for, given before each frame's lookups: the
  // choices made under another palette are forgotten, and so are all of them once there
  // are many (a long run of ever new pictures).
  void UsePalette(const std::vector<dos::Rgb>& palette);
  // The choice for `cell`. A cell not seen before is queued (`queued` is then true) and
  // its choice is filled in by ConvertQueued(); the reference stays valid until the next
  // UsePalette().
  const SymbolChoice& Find(const CellIndices& cell, bool& queued);
  // Converts the queued cells; returns how many there were.
  int ConvertQueued();
  size_t Size() const { return choices_.size(); }

 private:
  struct Hash {
    size_t operator()(const CellIndices& cell) const noexcept;
  };
  struct Entry {
    SymbolChoice choice;
    bool made = false;
  };

  SymbolConverter& converter_;
  std::vector<dos::Rgb> palette_;
  std::unordered_map<CellIndices, Entry, Hash> choices_;
  std::vector<std::pair<const CellIndices*, Entry*>> queued_;
  std::vector<uint8_t> strip_;  // the queued cells' pixels side by side, RGB
  std::vector<SymbolChoice> stripChoices_;
};

}  // namespace host::terminal
