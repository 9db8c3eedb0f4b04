// The screen as an indexed image: the framebuffer in graphics modes, the text cells
// drawn with the 8x16 font in text mode.
//
// Text attributes: bits 0-3 are the foreground colour, bits 4-6 the background; bit 7
// (blink) is shown steady, never as an intense background, as the PC shows it by default.
//
// The cursor is drawn in its cell's foreground colour on the pixel rows that its BIOS
// scan lines cover once the BIOS cell is stretched to the picture's 16 rows. The BIOS
// cell is 8 lines in colour text (mode 3, as the BIOS's cursor emulation presents it)
// and 14 in monochrome text (mode 7). Scan line L covers pixel rows
//   round(L * 16 / cellLines)  ..  round((L + 1) * 16 / cellLines) - 1
// (halves rounded up), so the shapes tile the cell without gaps:
//   colour 6-7 -> rows 12-15, 0-7 -> 0-15;  monochrome 12-13 -> rows 14-15, 0-13 -> 0-15.
// Lines past the cell's last are clipped; a shape whose first line is after its last
// shows nothing, as on a VGA.
#include "host/record/Picture.h"

#include <algorithm>

#include "platform/fonts/Fonts.h"

namespace record {

namespace {

constexpr int PictureTextWidth = dos::TextColumns * TextCellWidth;

int ScaleLine(int line, int cellLines) { return (line * TextCellHeight + cellLines / 2) / cellLines; }

}  // namespace

void RenderTextScreen(const dos::Video& video, uint8_t* out, bool cursorOn) {
  const auto& cells = video.Cells();
  for (int row = 0; row < dos::TextRows; ++row) {
    for (int column = 0; column < dos::TextColumns; ++column) {
      const dos::TextCell cell = cells[static_cast<size_t>(row * dos::TextColumns + column)];
      const uint8_t foreground = cell.attr & 0x0F;
      const uint8_t background = (cell.attr >> 4) & 0x07;
      const auto glyph = fonts::Glyph8x16(cell.ch);
      uint8_t* origin = out + (row * TextCellHeight) * PictureTextWidth + column * TextCellWidth;
      for (int y = 0; y < TextCellHeight; ++y) {
        const uint8_t bits = glyph[static_cast<size_t>(y)];
        uint8_t* line = origin + y * PictureTextWidth;
        for (int x = 0; x < TextCellWidth; ++x) line[x] = (bits & (0x80 >> x)) ? foreground : background;
      }
    }
  }

  const dos::Cursor& cursor = video.CursorState();
  if (!cursorOn || cursor.hidden) return;
  if (cursor.column < 1 || cursor.column > dos::TextColumns || cursor.row < 1 || cursor.row > dos::TextRows) {
    return;
  }
  const int cellLines = video.MonoText() ? 14 : 8;
  const int firstLine = cursor.firstLine;
  const int lastLine = std::min<int>(cursor.lastLine, cellLines - 1);
  if (firstLine > lastLine) return;
  const int top = ScaleLine(firstLine, cellLines);
  const int bottom = ScaleLine(lastLine + 1, cellLines) - 1;
  const uint8_t color = video.Cell(cursor.column, cursor.row).attr & 0x0F;
  uint8_t* origin = out + ((cursor.row - 1) * TextCellHeight) * PictureTextWidth + (cursor.column - 1) * TextCellWidth;
  for (int y = top; y <= bottom; ++y) std::fill_n(origin + y * PictureTextWidth, TextCellWidth, color);
}

IndexedImage RenderScreen(const dos::Video& video, bool cursorOn) {
  IndexedImage image;
  if (video.Graphics()) {
    image.width = video.Width();
    image.height = video.Height();
    const size_t size = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    image.pixels.assign(video.Pixels(), video.Pixels() + size);
    image.palette = video.Palette();
    return image;
  }
  image.width = PictureTextWidth;
  image.height = dos::TextRows * TextCellHeight;
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  RenderTextScreen(video, image.pixels.data(), cursorOn);
  const auto& colors = dos::StandardColors();
  image.palette.assign(colors.begin(), colors.end());
  return image;
}

}  // namespace record
