// Default palettes. The VGA's DAC holds 6-bit components (0-63); they are widened to
// 8 bits as v * 255 / 63, rounded, which turns the EGA's 21 and 42 into 0x55 and 0xAA.
//
// The hue wheel of the 256-colour palette: for one intensity and saturation, five
// levels lo = l0 < l1 < l2 < l3 < l4 = hi; starting at blue, one component at a time
// moves through the levels, 24 steps around:
//   blue -> magenta (red rises) -> red (blue falls) -> yellow (green rises)
//   -> green (red falls) -> cyan (blue rises) -> blue (green falls)
#include "platform/bgi/Palettes.h"

#include <array>

namespace bgi {

namespace {

uint8_t Widen(int sixBit) { return static_cast<uint8_t>((sixBit * 255 + 31) / 63); }

dos::Rgb Dac(int r, int g, int b) { return {Widen(r), Widen(g), Widen(b)}; }

// The 24 hues for the five levels l[0] (the low value) to l[4] (the high value).
void AddHueWheel(std::vector<dos::Rgb>& out, const std::array<int, 5>& l) {
  const int lo = l[0], hi = l[4];
  for (int i = 0; i < 4; ++i) out.push_back(Dac(l[i], lo, hi));      // red rises
  for (int i = 4; i > 0; --i) out.push_back(Dac(hi, lo, l[i]));      // blue falls
  for (int i = 0; i < 4; ++i) out.push_back(Dac(hi, l[i], lo));      // green rises
  for (int i = 4; i > 0; --i) out.push_back(Dac(l[i], hi, lo));      // red falls
  for (int i = 0; i < 4; ++i) out.push_back(Dac(lo, hi, l[i]));      // blue rises
  for (int i = 4; i > 0; --i) out.push_back(Dac(lo, l[i], hi));      // green falls
}

std::vector<dos::Rgb> MakeVga256() {
  std::vector<dos::Rgb> out(dos::StandardColors().begin(), dos::StandardColors().end());
  for (int grey : {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63}) out.push_back(Dac(grey, grey, grey));
  // Per intensity: high, medium and low saturation.
  const std::array<std::array<int, 5>, 9> levels = {{
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16},
  }};
  for (const auto& l : levels) AddHueWheel(out, l);
  out.resize(256, dos::Rgb{0, 0, 0});
  return out;
}

// CGA palettes 0-3 over black, as indices into the 16 standard colours.
constexpr std::array<std::array<int, 3>, 4> CgaColors = {{{10, 12, 14}, {11, 13, 15}, {2, 4, 6}, {3, 5, 7}}};

}  // namespace

const std::vector<dos::Rgb>& Vga256Palette() {
  static const std::vector<dos::Rgb> palette = MakeVga256();
  return palette;
}

std::vector<dos::Rgb> DefaultPalette(PaletteKind kind, int colors) {
  const auto& standard = dos::StandardColors();
  std::vector<dos::Rgb> out;
  switch (kind) {
    case PaletteKind::BlackWhite:
      out = {standard[0], standard[15]};
      break;
    case PaletteKind::Cga0:
    case PaletteKind::Cga1:
    case PaletteKind::Cga2:
    case PaletteKind::Cga3: {
      const auto& picks = CgaColors[static_cast<size_t>(kind) - static_cast<size_t>(PaletteKind::Cga0)];
      out = {standard[0], standard[picks[0]], standard[picks[1]], standard[picks[2]]};
      break;
    }
    case PaletteKind::Standard16:
      out.assign(standard.begin(), standard.end());
      break;
    case PaletteKind::Vga256:
      out = Vga256Palette();
      break;
  }
  out.resize(static_cast<size_t>(colors > 0 ? colors : 0), dos::Rgb{0, 0, 0});
  return out;
}

}  // namespace bgi
