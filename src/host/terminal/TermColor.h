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
// The pen for an arbitrary colour on a terminal of the given depth (graphics palettes):
// the colour nearest to it as the eye sees colours (ColorDistance), so that a muted
// purple stays a purple rather than the grey nearest in plain RGB.
Pen PenForRgb(dos::Rgb color, ColorDepth depth);
// The same, but never `besides`: the nearest other pen, for the second colour of a cell
// whose two colours would otherwise come out as one.
Pen PenForRgbBesides(dos::Rgb color, ColorDepth depth, Pen besides);
// The colour a pen stands for: its RGB, xterm's entry, or for the 16 ANSI colours the
// PC colour shown as it.
dos::Rgb PenRgb(Pen pen);

// The entry of xterm's 256-colour palette nearest to `color`, among entries 16-255
// (0-15 are left out: terminals let users redefine them).
uint8_t Nearest256(dos::Rgb color);

// How far apart two colours look: the distance in DIN99d, the colour space that chafa
// uses for its perceptual matching (CHAFA_COLOR_SPACE_DIN99D; chafa keeps its palette
// search to itself, for its own fixed palettes, so the measure is computed here for the
// PC's palettes). Squared, in DIN99d units.
double ColorDistance(dos::Rgb a, dos::Rgb b);

// Appends the SGR parameters (without CSI and "m") that select `pen` as foreground or
// background: "38;2;R;G;B", "38;5;N", "31", "97", ...
void AppendPenParameters(std::string& out, Pen pen, bool background);

}  // namespace host::terminal
