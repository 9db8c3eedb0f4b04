// The text screen's look: attributes, cursor, blink and the 640x400 picture.
//
// In the picture the BIOS cell is stretched to 16 pixel rows. Scan line L covers rows
//   round(L * 16 / cellLines)  ..  round((L + 1) * 16 / cellLines) - 1
// (halves rounded up), so the shapes tile the cell without gaps:
//   colour 6-7 -> rows 12-15, 0-7 -> 0-15;  monochrome 12-13 -> rows 14-15, 0-13 -> 0-15.
// The monochrome underline is the cell's last scan line, row 15.
#include "platform/dos/TextScreen.h"

#include <algorithm>

#include "platform/fonts/Fonts.h"

namespace dos {

namespace {

constexpr int ColourCellLines = 8;
constexpr int MonoCellLines = 14;

int ScaleLine(int line, int cellLines) { return (line * TextCellHeight + cellLines / 2) / cellLines; }

// Both `top` and `bottom` are included, so equal values fill one row.
void FillRows(uint8_t* cellOrigin, int top, int bottom, uint8_t color) {
  for (int y = top; y <= bottom; ++y) std::fill_n(cellOrigin + y * TextPictureWidth, TextCellWidth, color);
}

}  // namespace

// Bit 7 is taken as blink in both modes and never reaches the background: 0xF0 is background 7,
// blinking.
CellLook LookOfAttribute(uint8_t attr, bool mono) {
  CellLook look;
  look.blink = (attr & 0x80) != 0;
  if (!mono) {
    look.foreground = attr & 0x0F;
    look.background = (attr >> 4) & 0x07;
    return look;
  }
  const int fore = attr & 0x07;
  const int back = (attr >> 4) & 0x07;
  // Tested on the low three bits only, so the intensity bit changes nothing here: 0x78 looks like
  // 0x70.
  if (back == 7 && fore == 0) {  // reverse video
    look.foreground = 0;
    look.background = 7;
  } else if (back == 0 && fore == 0) {  // invisible
    look.foreground = 0;
    look.background = 0;
  } else {
    // Every other pair falls back to a black background, even 0x71. Attribute 0x09 gives
    // foreground 15 with an underline.
    look.foreground = (attr & 0x08) ? 15 : 7;
    look.background = 0;
    look.underline = fore == 1;
  }
  return look;
}

CursorLook CursorLookOf(const Video& video) { return CursorLookOf(video.CursorState(), video.MonoText()); }

CursorLook CursorLookOf(const Cursor& cursor, bool monoText) {
  CursorLook look;
  look.column = cursor.column;
  look.row = cursor.row;
  look.cellLines = monoText ? MonoCellLines : ColourCellLines;
  look.firstLine = cursor.firstLine;
  // Only the last line is clamped to the cell. A 12-13 shape on a colour cell becomes 12-7, which
  // the visibility test below then hides.
  look.lastLine = std::min<int>(cursor.lastLine, look.cellLines - 1);
  const bool onScreen = cursor.column >= 1 && cursor.column <= TextColumns && cursor.row >= 1 && cursor.row <= TextRows;
  // DrawTextPicture relies on this: it uses a visible cursor's position to read a cell and to
  // address the picture without checking again.
  look.visible = !cursor.hidden && onScreen && look.firstLine <= look.lastLine;
  return look;
}

bool CursorBlinks(const Video& video) { return !video.Graphics() && CursorLookOf(video).visible; }

bool CursorBlinkOn(int64_t elapsedMs) { return (elapsedMs / CursorBlinkHalfPeriodMs) % 2 == 0; }

// The result is strictly later than elapsedMs: exactly on a change, it gives the following one.
int64_t NextCursorBlinkMs(int64_t elapsedMs) {
  return (elapsedMs / CursorBlinkHalfPeriodMs + 1) * CursorBlinkHalfPeriodMs;
}

// `out` takes one colour number per pixel, TextPictureWidth to a row. Every cell is written in
// full, so the buffer needs no clearing first.
void DrawTextPicture(const Video& video, uint8_t* out, bool cursorOn) {
  const bool mono = video.MonoText();
  const int underlineRow = TextCellHeight - 1;
  for (int row = 1; row <= TextRows; ++row) {
    for (int column = 1; column <= TextColumns; ++column) {
      const TextCell cell = video.Cell(column, row);
      const CellLook look = LookOfAttribute(cell.attr, mono);
      const auto glyph = fonts::Glyph8x16(cell.ch);
      uint8_t* origin = out + ((row - 1) * TextCellHeight) * TextPictureWidth + (column - 1) * TextCellWidth;
      for (int y = 0; y < TextCellHeight; ++y) {
        const uint8_t bits = glyph[static_cast<size_t>(y)];
        uint8_t* line = origin + y * TextPictureWidth;
        for (int x = 0; x < TextCellWidth; ++x) {
          // The glyph's high bit is its leftmost pixel.
          line[x] = (bits & (0x80 >> x)) ? look.foreground : look.background;
        }
      }
      if (look.underline) FillRows(origin, underlineRow, underlineRow, look.foreground);
    }
  }

  const CursorLook cursor = CursorLookOf(video);
  // The cursor comes after all cells, since drawing its cell later would paint over it.
  if (!cursorOn || !cursor.visible) return;
  const int top = ScaleLine(cursor.firstLine, cursor.cellLines);
  const int bottom = ScaleLine(cursor.lastLine + 1, cursor.cellLines) - 1;
  const uint8_t color = LookOfAttribute(video.Cell(cursor.column, cursor.row).attr, mono).foreground;
  FillRows(out + ((cursor.row - 1) * TextCellHeight) * TextPictureWidth + (cursor.column - 1) * TextCellWidth, top,
           bottom, color);
}

}  // namespace dos
