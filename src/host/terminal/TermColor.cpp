// The PC's colours on 24-bit, 256-colour and 16-colour terminals.
#include "host/terminal/TermColor.h"

#include <array>

namespace host::terminal {

namespace {

// PC colour order is black, blue, green, cyan, red, magenta, brown, grey; ANSI order
// is black, red, green, yellow, blue, magenta, cyan, white. Bright halves match.
constexpr std::array<uint8_t, 16> AnsiForPc = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

constexpr std::array<uint8_t, 6> CubeLevels = {0, 95, 135, 175, 215, 255};

int Distance(dos::Rgb a, int r, int g, int b) {
  const int dr = a.r - r, dg = a.g - g, db = a.b - b;
  return dr * dr + dg * dg + db * db;
}

void AppendNumber(std::string& out, unsigned value) { out += std::to_string(value); }

}  // namespace

uint8_t Nearest256(dos::Rgb color) {
  // A picture has few distinct colours: the answers are kept in a small direct-mapped
  // table, so the search below runs once per colour rather than once per cell.
  struct Remembered {
    uint32_t key = UINT32_MAX;
    uint8_t index = 0;
  };
  static std::array<Remembered, 1024> remembered;
  const uint32_t key = (uint32_t{color.r} << 16) | (uint32_t{color.g} << 8) | color.b;
  Remembered& slot = remembered[(key * 2654435761u) >> 22];
  if (slot.key == key) return slot.index;
  int best = 16;
  int bestDistance = 1 << 30;
  for (int i = 16; i < 256; ++i) {
    int r, g, b;
    if (i < 232) {
      const int n = i - 16;
      r = CubeLevels[static_cast<size_t>(n / 36)];
      g = CubeLevels[static_cast<size_t>(n / 6 % 6)];
      b = CubeLevels[static_cast<size_t>(n % 6)];
    } else {
      r = g = b = 8 + 10 * (i - 232);
    }
    const int d = Distance(color, r, g, b);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  slot = {key, static_cast<uint8_t>(best)};
  return static_cast<uint8_t>(best);
}

Pen PenForPcColor(int color, ColorDepth depth) {
  const int c = color & 0x0F;
  switch (depth) {
    case ColorDepth::TrueColor: return Pen::Rgb(dos::StandardColors()[static_cast<size_t>(c)]);
    case ColorDepth::Indexed256: return Pen::Index(Nearest256(dos::StandardColors()[static_cast<size_t>(c)]));
    case ColorDepth::Ansi16: return Pen::Index(AnsiForPc[static_cast<size_t>(c)]);
  }
  return Pen::Index(7);
}

Pen PenForRgb(dos::Rgb color, ColorDepth depth) {
  switch (depth) {
    case ColorDepth::TrueColor: return Pen::Rgb(color);
    case ColorDepth::Indexed256: return Pen::Index(Nearest256(color));
    case ColorDepth::Ansi16: {
      // The nearest of the PC's own 16 colours, shown as its ANSI counterpart.
      int best = 0, bestDistance = 1 << 30;
      for (int i = 0; i < 16; ++i) {
        const dos::Rgb s = dos::StandardColors()[static_cast<size_t>(i)];
        const int d = Distance(color, s.r, s.g, s.b);
        if (d < bestDistance) {
          bestDistance = d;
          best = i;
        }
      }
      return Pen::Index(AnsiForPc[static_cast<size_t>(best)]);
    }
  }
  return Pen::Index(0);
}

void AppendPenParameters(std::string& out, Pen pen, bool background) {
  if (!pen.indexed) {
    out += background ? "48;2;" : "38;2;";
    AppendNumber(out, pen.value >> 16 & 0xFF);
    out += ';';
    AppendNumber(out, pen.value >> 8 & 0xFF);
    out += ';';
    AppendNumber(out, pen.value & 0xFF);
  } else if (pen.value < 8) {
    AppendNumber(out, (background ? 40 : 30) + pen.value);
  } else if (pen.value < 16) {
    AppendNumber(out, (background ? 100 : 90) + pen.value - 8);
  } else {
    out += background ? "48;5;" : "38;5;";
    AppendNumber(out, pen.value);
  }
}

}  // namespace host::terminal
