// What the PC's text screen looks like on its monitor: how an attribute byte shows on a
// colour or a monochrome display, where and how tall the cursor is, whether it shows,
// its blink, and the whole 80x25 screen drawn as a 640x400 picture with the 8x16 font.
// Every display and every picture of the screen (window, web page, terminal, PNG, GIF)
// takes these rules from here.
#pragma once

#include <cstdint>

#include "platform/dos/Video.h"

namespace dos {

// ---- attributes ----

// One attribute byte as the monitor shows it, in the 16 text colours.
struct CellLook {
  uint8_t foreground = 7;
  uint8_t background = 0;
  bool underline = false;  // the monochrome display's underline
  bool blink = false;      // bit 7: the character blinks (shown steady in pictures)
  bool operator==(const CellLook&) const = default;
};

// Colour: bits 0-3 the foreground, bits 4-6 the background, bit 7 blink (never an
// intense background). Monochrome: 07 normal, 0F bright, 01 underlined, 70 reverse, 00
// invisible; bit 3 brightens any but the reverse and the invisible ones.
CellLook LookOfAttribute(uint8_t attr, bool mono);

// ---- the cursor ----

// The cursor as the monitor shows it. The BIOS cell has 8 scan lines in colour text (as
// the BIOS's cursor emulation presents mode 3) and 14 in monochrome text (mode 7).
struct CursorLook {
  bool visible = false;
  int column = 1;  // 1-based, as the BIOS keeps it
  int row = 1;
  int cellLines = 8;
  int firstLine = 0;  // the scan lines it covers, lastLine clipped to the cell
  int lastLine = 0;
  bool operator==(const CursorLook&) const = default;
};

// The cursor shows when its off bit (bit 5 of CH) is clear, its position is on the
// screen, and its shape covers at least one scan line of the cell: a first line after
// the last one, or past the cell's end, shows nothing, as on an EGA or VGA.
CursorLook CursorLookOf(const Video& video);
// The same from the cursor as presented and the kind of text display.
CursorLook CursorLookOf(const Cursor& cursor, bool monoText);

// Text mode with a visible cursor: what the screen shows changes with the blink phase.
bool CursorBlinks(const Video& video);

// The cursor's blink: on for 8 frames of the 70 Hz text mode, off for 8, starting on.
inline constexpr int CursorBlinkHalfPeriodMs = 114;
bool CursorBlinkOn(int64_t elapsedMs);
// The first moment after `elapsedMs` at which the blink phase changes.
int64_t NextCursorBlinkMs(int64_t elapsedMs);

// ---- the text screen as a picture ----

inline constexpr int TextCellWidth = 8;
inline constexpr int TextCellHeight = 16;
inline constexpr int TextPictureWidth = TextColumns * TextCellWidth;    // 640
inline constexpr int TextPictureHeight = TextRows * TextCellHeight;     // 400

// Draws the text screen into `out` (640x400 bytes, indices into the 16 text colours):
// each cell's glyph in its look, and the cursor when it is visible and `cursorOn` (the
// blink phase) holds.
void DrawTextPicture(const Video& video, uint8_t* out, bool cursorOn = true);

}  // namespace dos
