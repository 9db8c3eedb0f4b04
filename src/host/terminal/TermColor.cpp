// The PC's colours on 24-bit, 256-colour and 16-colour terminals: the PC's own 16 one
// to one, any other colour the nearest that the terminal has by DIN99d, a colour space
// made so that equal distances look about equally different (Cui et al., 2002):
//
//   sRGB --linear--> XYZ (D65), X' = 1.12 X - 0.12 Z --> CIELAB --> L99 = 325.22 ln(1 + 0.0036 L)
//   (a, b) turned by 50 degrees, f stretched by 1.14 --> chroma G --> C99 = 22.5 ln(1 + 0.06 G)
//
// In plain RGB the greys lie close to every muted colour; here a muted purple is nearer
// a purple of the cube than the grey of its lightness.
#include "host/terminal/TermColor.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace host::terminal {

namespace {

// PC colour order is black, blue, green, cyan, red, magenta, brown, grey; ANSI order
// is black, red, green, yellow, blue, magenta, cyan, white. Bright halves match.
constexpr std::array<uint8_t, 16> AnsiForPc = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

constexpr std::array<uint8_t, 6> CubeLevels = {0, 95, 135, 175, 215, 255};

struct Din99d {
  double l, a, b;
};

double Linear(uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Din99d ToDin99d(dos::Rgb color) {
  const double r = Linear(color.r), g = Linear(color.g), b = Linear(color.b);
  double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
  x = 1.12 * x - 0.12 * z;
  auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  const double fx = f(x / 0.95047), fy = f(y / 1.0), fz = f(z / 1.08883);
  const double lightness = 116.0 * fy - 16.0;
  const double labA = 500.0 * (fx - fy), labB = 200.0 * (fy - fz);
  const double turn = 50.0 * std::numbers::pi / 180.0;
  const double e = labA * std::cos(turn) + labB * std::sin(turn);
  const double stretched = 1.14 * (-labA * std::sin(turn) + labB * std::cos(turn));
  const double chroma = 22.5 * std::log(1.0 + 0.06 * std::hypot(e, stretched));
  const double hue = std::atan2(stretched, e) + turn;
  return {325.22 * std::log(1.0 + 0.0036 * lightness), chroma * std::cos(hue), chroma * std::sin(hue)};
}

double Distance(const Din99d& p, const Din99d& q) {
  const double dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
  return dl * dl + da * da + db * db;
}

// xterm's entries 16-255: its 6x6x6 cube and its 24 greys.
dos::Rgb Xterm256(int index) {
  if (index >= 232) {
    const auto level = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {level, level, level};
  }
  const int n = index - 16;
  return {CubeLevels[static_cast<size_t>(n / 36)], CubeLevels[static_cast<size_t>(n / 6 % 6)],
          CubeLevels[static_cast<size_t>(n % 6)]};
}

const std::array<Din99d, 256>& Xterm256Din99d() {
  static const std::array<Din99d, 256> table = [] {
    std::array<Din99d, 256> made{};
    for (int i = 16; i < 256; ++i) made[static_cast<size_t>(i)] = ToDin99d(Xterm256(i));
    return made;
  }();
  return table;
}

const std::array<Din99d, 16>& PcDin99d() {
  static const std::array<Din99d, 16> table = [] {
    std::array<Din99d, 16> made{};
    for (size_t i = 0; i < 16; ++i) made[i] = ToDin99d(dos::StandardColors()[i]);
    return made;
  }();
  return table;
}

// The index of the PC colour nearest to `color`, skipping the one shown as ANSI `besides`.
int NearestPc(dos::Rgb color, int besides) {
  const Din99d target = ToDin99d(color);
  int best = 0;
  double bestDistance = std::numeric_limits<double>::max();
  for (int i = 0; i < 16; ++i) {
    if (AnsiForPc[static_cast<size_t>(i)] == besides) continue;
    const double d = Distance(target, PcDin99d()[static_cast<size_t>(i)]);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// The xterm entry nearest to `color`, skipping `besides`.
uint8_t Search256(dos::Rgb color, int besides) {
  const Din99d target = ToDin99d(color);
  int best = 16;
  double bestDistance = std::numeric_limits<double>::max();
  for (int i = 16; i < 256; ++i) {
    if (i == besides) continue;
    const double d = Distance(target, Xterm256Din99d()[static_cast<size_t>(i)]);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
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
  slot = {key, Search256(color, -1)};
  return slot.index;
}

double ColorDistance(dos::Rgb a, dos::Rgb b) { return Distance(ToDin99d(a), ToDin99d(b)); }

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
      // The nearest of the PC's own 16 colours, shown as its ANSI counterpart; remembered
      // as Nearest256's answers are, since every cell of a picture asks.
      struct Remembered {
        uint32_t key = UINT32_MAX;
        uint8_t index = 0;
      };
      static std::array<Remembered, 1024> remembered;
      const uint32_t key = (uint32_t{color.r} << 16) | (uint32_t{color.g} << 8) | color.b;
      Remembered& slot = remembered[(key * 2654435761u) >> 22];
      if (slot.key != key) slot = {key, AnsiForPc[static_cast<size_t>(NearestPc(color, -1))]};
      return Pen::Index(slot.index);
    }
  }
  return Pen::Index(0);
}

dos::Rgb PenRgb(Pen pen) {
  if (!pen.indexed) {
    return {static_cast<uint8_t>(pen.value >> 16 & 0xFF), static_cast<uint8_t>(pen.value >> 8 & 0xFF),
            static_cast<uint8_t>(pen.value & 0xFF)};
  }
  if (pen.value >= 16) return Xterm256(static_cast<int>(pen.value & 0xFF));
  for (size_t i = 0; i < 16; ++i) {
    if (AnsiForPc[i] == pen.value) return dos::StandardColors()[i];
  }
  return {};
}

Pen PenForRgbBesides(dos::Rgb color, ColorDepth depth, Pen besides) {
  switch (depth) {
    case ColorDepth::TrueColor: {
      if (Pen::Rgb(color) != besides) return Pen::Rgb(color);
      // One step of one channel: the nearest colour that is not the same.
      dos::Rgb other = color;
      other.b = static_cast<uint8_t>(other.b < 255 ? other.b + 1 : other.b - 1);
      return Pen::Rgb(other);
    }
    case ColorDepth::Indexed256: {
      const Pen nearest = PenForRgb(color, depth);
      if (nearest != besides) return nearest;
      return Pen::Index(Search256(color, static_cast<int>(besides.value)));
    }
    case ColorDepth::Ansi16:
      return Pen::Index(AnsiForPc[static_cast<size_t>(NearestPc(color, besides.indexed ? static_cast<int>(besides.value) : -1))]);
  }
  return PenForRgb(color, depth);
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
