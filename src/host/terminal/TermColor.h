// Terminal colours: how many colours the terminal can show, the pen a cell is drawn
// with, and the PC's 16 colours mapped onto each kind of terminal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/Video.h"

namespace host::terminal {

enum class ColorDepth : uint8_t {
  TrueColor,  // 24-bit colour: the PC's colours exactly
  Indexed256,  // xterm's 256-colour palette: the nearest of its cube and grey ramp
  Ansi16,      // the 16 ANSI colours, in the terminal's own shades
};

// A cell's colour as the terminal is told it: either a 24-bit RGB value or an index into
// the terminal's palette (0-15 the ANSI colours, 16-255 xterm's cube and greys).
struct Pen {
  uint32_t value = 0;
  bool indexed = false;
  bool operator==(const Pen&) const = default;

  static Pen Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return {static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b, false};
  }
  static Pen Rgb(dos::Rgb c) { return Rgb(c.r, c.g, c.b); }
  static Pen Index(uint8_t index) { return {index, true}; }
};

// The pen for PC colour 0-15 on a terminal of the given depth.
Pen PenForPcColor(int color, ColorDepth depth);
// The pen for an arbitrary colour on a terminal of the given depth (graphics palettes).
Pen PenForRgb(dos::Rgb color, ColorDepth depth);
// The entry of xterm's 256-colour palette nearest to `color`, among entries 16-255
// (0-15 are left out: terminals let users redefine them).
uint8_t Nearest256(dos::Rgb color);

// Appends the SGR parameters (without CSI and "m") that select `pen` as foreground or
// background: "38;2;R;G;B", "38;5;N", "31", "97", ...
void AppendPenParameters(std::string& out, Pen pen, bool background);

}  // namespace host::terminal
