// The palette of averaged sixel pictures: within the terminal's colour registers, the
// PC's colours sent exactly, blends near, and where there is no room for blends, the
// light of each area kept by carrying the difference on.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "host/terminal/SixelPalette.h"

namespace {

using host::terminal::SixelPalette;

std::vector<dos::Rgb> PcColours(int count) {
  std::vector<dos::Rgb> colours;
  std::mt19937 random(static_cast<unsigned>(count));
  for (int i = 0; i < count; ++i) {
    if (i < 16) {
      colours.push_back(dos::StandardColors()[static_cast<size_t>(i)]);
    } else {
      colours.push_back({static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())});
    }
  }
  return colours;
}

dos::Rgb ColourOf(const SixelPalette& palette, uint8_t index) {
  const auto& c = palette.Colors();
  return {c[index * 3u], c[index * 3u + 1], c[index * 3u + 2]};
}

struct RegisterCase {
  const char* name;
  int pcColours, registers;
  bool blends;
  int mostColours;
  double blendStep = 0;  // the cube's step a channel
};

class Registers : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(Registers, PcColoursExactAndBlendsWithinTheRegisters) {
  const RegisterCase& c = GetParam();
  SixelPalette palette(c.registers);
  const std::vector<dos::Rgb> pc = PcColours(c.pcColours);
  palette.Use(pc);
  EXPECT_EQ(palette.HasBlends(), c.blends);
  EXPECT_LE(palette.Count(), c.mostColours);
  // A picture of every PC colour, a column each, then rows of blends of neighbours.
  const int width = c.pcColours, height = 8;
  std::vector<uint8_t> rgb(static_cast<size_t>(width * height * 3));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const dos::Rgb a = pc[static_cast<size_t>(x)], b = pc[static_cast<size_t>((x + 1) % width)];
      const int share = y == 0 ? 0 : y;  // eighths of the neighbour's colour
      uint8_t* p = rgb.data() + (y * width + x) * 3;
      p[0] = static_cast<uint8_t>((a.r * (8 - share) + b.r * share) / 8);
      p[1] = static_cast<uint8_t>((a.g * (8 - share) + b.g * share) / 8);
      p[2] = static_cast<uint8_t>((a.b * (8 - share) + b.b * share) / 8);
    }
  }
  std::vector<uint8_t> indices(static_cast<size_t>(width * height));
  palette.Map(rgb.data(), width, height, width * 3, indices.data());
  for (int x = 0; x < std::min(width, c.registers); ++x) {
    EXPECT_EQ(ColourOf(palette, indices[static_cast<size_t>(x)]), pc[static_cast<size_t>(x)]) << "PC colour " << x;
  }
  for (uint8_t index : indices) EXPECT_LT(index, palette.Count());
  if (c.blends) {
    // No farther than the cube's nearest point can be (half a step a channel), and the
    // half-diagonal of the 8-level boxes the nearest colour is looked up by.
    const double most = std::sqrt(3.0) * (c.blendStep / 2 + 4);
    for (size_t i = static_cast<size_t>(width); i < indices.size(); ++i) {
      const dos::Rgb got = ColourOf(palette, indices[i]);
      const double dr = got.r - rgb[i * 3], dg = got.g - rgb[i * 3 + 1], db = got.b - rgb[i * 3 + 2];
      EXPECT_LE(std::sqrt(dr * dr + dg * dg + db * db), most) << "pixel " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Palettes, Registers,
                         ::testing::Values(RegisterCase{"sixteen_in_256", 16, 256, true, 256, 51},
                                           RegisterCase{"sixteen_in_1024", 16, 1024, true, 256, 51},
                                           RegisterCase{"sixteen_in_a_vt340", 16, 16, false, 16},
                                           RegisterCase{"two_in_64", 2, 64, true, 64, 127.5},
                                           RegisterCase{"four_in_16", 4, 16, true, 16, 255},
                                           RegisterCase{"256_in_256", 256, 256, false, 256}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no room for blends, a blend is drawn in the PC colours around it, so that an
// area of it has the blend's light: a one-pixel line shrunk to a third is a third as
// bright over its length, not gone, and not as bright as the line.
TEST(Diffusion, AnAreaOfABlendKeepsItsLight) {
  SixelPalette palette(16);
  palette.Use(PcColours(16));
  for (const dos::Rgb blend : {dos::Rgb{85, 85, 85}, dos::Rgb{0, 0, 57}, dos::Rgb{200, 120, 30}}) {
    constexpr int Size = 48;
    std::vector<uint8_t> rgb(Size * Size * 3);
    for (int i = 0; i < Size * Size; ++i) {
      rgb[static_cast<size_t>(i) * 3] = blend.r;
      rgb[static_cast<size_t>(i) * 3 + 1] = blend.g;
      rgb[static_cast<size_t>(i) * 3 + 2] = blend.b;
    }
    std::vector<uint8_t> indices(Size * Size);
    palette.Map(rgb.data(), Size, Size, Size * 3, indices.data());
    long sum[3] = {0, 0, 0};
    for (uint8_t index : indices) {
      ASSERT_LT(index, 16);
      const dos::Rgb c = ColourOf(palette, index);
      sum[0] += c.r;
      sum[1] += c.g;
      sum[2] += c.b;
    }
    const int want[3] = {blend.r, blend.g, blend.b};
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(sum[c] / (Size * Size), want[c], 4) << "channel " << c;
  }
}

}  // namespace
