// The emulated video hardware: the 80x25 text buffer of CP437 characters and attribute
// bytes, the cursor, the current video mode and, in graphics modes, the framebuffer of
// palette indices with its palette. The console and the graphics library write here;
// hosts read it at the PC's synchronisation points. Every change bumps `version`, so a
// host can tell cheaply whether there is anything new to show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dos {

inline constexpr int TextColumns = 80;
inline constexpr int TextRows = 25;
inline constexpr int TextCells = TextColumns * TextRows;

struct TextCell {
  uint8_t ch = 0x20;
  uint8_t attr = 0x07;
  bool operator==(const TextCell&) const = default;
};

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The cursor as the video BIOS keeps it: 1-based position and the shape set through
// function 01h. `hidden` is bit 5 of CH.
struct Cursor {
  int column = 1;
  int row = 1;
  uint8_t firstLine = 6;
  uint8_t lastLine = 7;
  bool hidden = false;
  bool operator==(const Cursor&) const = default;
};

// What a graphics mode looks like to the hardware: set by the graphics library's driver.
struct GraphicsModeInfo {
  int driver = 0;  // the graphics library's driver number, for the screen dump
  int mode = 0;    // the graphics library's mode number
  int width = 0;
  int height = 0;
  int colors = 0;
  int biosMode = 0;           // what video BIOS function 0Fh reports in this mode
  std::vector<Rgb> palette;   // `colors` entries
};

// The 16 standard EGA/VGA colours, also the text colours.
const std::array<Rgb, 16>& StandardColors();

class Video {
 public:
  explicit Video(bool monoText = false);

  // The text display is monochrome: the text mode is 7, else 3.
  bool MonoText() const { return monoText_; }
  int TextMode() const { return monoText_ ? 7 : 3; }

  // Sets the text mode as the BIOS does: blank cells in attribute 07, cursor at column 1,
  // row 1 in the normal shape (6-7 colour, 12-13 monochrome), visible.
  void SetTextMode();
  // Enters a graphics mode: a framebuffer of width x height zeros and the given palette.
  // The text cells stay as they stood, so a dump taken in graphics shows them.
  void SetGraphicsMode(const GraphicsModeInfo& info);

  bool Graphics() const { return graphics_; }
  int BiosMode() const { return graphics_ ? graphicsInfo_.biosMode : TextMode(); }

  // Text screen. Cells are row-major, row 1 first.
  std::array<TextCell, TextCells>& Cells() { return cells_; }
  const std::array<TextCell, TextCells>& Cells() const { return cells_; }
  TextCell& Cell(int column, int row) { return cells_[(row - 1) * TextColumns + (column - 1)]; }
  const TextCell& Cell(int column, int row) const {
    return cells_[(row - 1) * TextColumns + (column - 1)];
  }
  Cursor& CursorState() { return cursor_; }
  const Cursor& CursorState() const { return cursor_; }

  // Graphics screen; valid while Graphics().
  const GraphicsModeInfo& Mode() const { return graphicsInfo_; }
  int Width() const { return graphicsInfo_.width; }
  int Height() const { return graphicsInfo_.height; }
  uint8_t* Pixels() { return pixels_.data(); }
  const uint8_t* Pixels() const { return pixels_.data(); }
  const std::vector<Rgb>& Palette() const { return graphicsInfo_.palette; }
  void SetPaletteEntry(int index, Rgb color);

  // Bumped on every change of what the screen shows. Writers that touch Cells() or
  // Pixels() directly call Changed() once they are done.
  uint64_t Version() const { return version_; }
  void Changed() { ++version_; }

 private:
  bool monoText_;
  bool graphics_ = false;
  std::array<TextCell, TextCells> cells_{};
  Cursor cursor_{};
  GraphicsModeInfo graphicsInfo_{};
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

}  // namespace dos
