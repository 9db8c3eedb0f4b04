// The colour a terminal is given for a colour of the PC's: the PC's own 16 one to one,
// any other the nearest as the eye sees it (a muted purple is a purple, not the grey of
// its lightness), and a hatch too fine for the cells keeps its own two colours as a
// shade symbol where the terminal's 16 colours would show both as one.
#include <gtest/gtest.h>

#include <array>

#include "StagedRenderer.h"
#include "StandardMode.h"
#include "host/terminal/Renderer.h"
#include "host/terminal/TermColor.h"
#include "platform/bgi/Palettes.h"

namespace {

using host::terminal::ColorDepth;
using host::terminal::Pen;

struct ColorCase {
  const char* name;
  dos::Rgb color;
  int xterm256;
  int ansi16;
};

constexpr ColorCase ColorCases[] = {
    // The PC's 16: the ANSI colours in the PC's order, and the xterm entries that look so.
    {"black", {0, 0, 0}, 16, 0},
    {"blue", {0, 0, 170}, 19, 4},
    {"green", {0, 170, 0}, 34, 2},
    {"cyan", {0, 170, 170}, 37, 6},
    {"red", {170, 0, 0}, 124, 1},
    {"magenta", {170, 0, 170}, 127, 5},
    {"brown", {170, 85, 0}, 130, 3},
    {"light_grey", {170, 170, 170}, 248, 7},
    {"dark_grey", {85, 85, 85}, 240, 8},
    {"light_blue", {85, 85, 255}, 63, 12},
    {"light_green", {85, 255, 85}, 83, 10},
    {"light_cyan", {85, 255, 255}, 87, 14},
    {"light_red", {255, 85, 85}, 203, 9},
    {"light_magenta", {255, 85, 255}, 207, 13},
    {"yellow", {255, 255, 85}, 227, 11},
    {"white", {255, 255, 255}, 231, 15},
    // The 256-colour driver's palette: colours between the terminal's.
    {"muted_purple", {97, 57, 113}, 54, 5},   // plain RGB: grey 240 and dark grey
    {"lilac", {255, 182, 255}, 219, 13},      // plain RGB: white
    {"dark_red", {113, 0, 0}, 52, 1},
    {"dim_red", {65, 0, 0}, 52, 0},
    {"olive", {113, 113, 0}, 58, 3},
};

class ColorChoice : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorChoice, TheNearestColourAsTheEyeSeesIt) {
  const ColorCase& c = GetParam();
  EXPECT_EQ(host::terminal::Nearest256(c.color), c.xterm256);
  EXPECT_EQ(host::terminal::PenForRgb(c.color, ColorDepth::Indexed256), Pen::Index(static_cast<uint8_t>(c.xterm256)));
  EXPECT_EQ(host::terminal::PenForRgb(c.color, ColorDepth::Ansi16), Pen::Index(static_cast<uint8_t>(c.ansi16)));
  EXPECT_EQ(host::terminal::PenForRgb(c.color, ColorDepth::TrueColor), Pen::Rgb(c.color));
}

INSTANTIATE_TEST_SUITE_P(Colors, ColorChoice, ::testing::ValuesIn(ColorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColorChoice, TheNearestOtherPenIsNeverTheOneBesides) {
  for (const ColorCase& c : ColorCases) {
    SCOPED_TRACE(c.name);
    for (const ColorDepth depth : {ColorDepth::TrueColor, ColorDepth::Indexed256, ColorDepth::Ansi16}) {
      const Pen nearest = host::terminal::PenForRgb(c.color, depth);
      EXPECT_EQ(host::terminal::PenForRgbBesides(c.color, depth, Pen::Index(200)), nearest);
      EXPECT_NE(host::terminal::PenForRgbBesides(c.color, depth, nearest), nearest);
    }
  }
  // The next nearest, not any other: dim red that 16 colours show as black is red.
  EXPECT_EQ(host::terminal::PenForRgbBesides({65, 0, 0}, ColorDepth::Ansi16, Pen::Index(0)), Pen::Index(1));
}

// A cross-hatch of the 256-colour driver at 1024x768 (one pixel in four set), on black,
// in the middle of an 80x25 terminal: each cell covers a dozen of the pattern's pixels.
struct HatchCase {
  const char* name;
  dos::Rgb color;
  ColorDepth depth;
  int fg;  // the shade's pen, on black (0 in 16 colours, 16 in 256)
};

constexpr HatchCase HatchCases[] = {
    {"dark_red_16", {113, 0, 0}, ColorDepth::Ansi16, 1},
    {"dim_red_16", {65, 0, 0}, ColorDepth::Ansi16, 1},  // shown as black, it would vanish
    {"lilac_16", {255, 182, 255}, ColorDepth::Ansi16, 13},
    {"muted_purple_256", {97, 57, 113}, ColorDepth::Indexed256, 54},
    {"dim_red_256", {65, 0, 0}, ColorDepth::Indexed256, 52},
};

class HatchShade : public ::testing::TestWithParam<HatchCase> {};

TEST_P(HatchShade, AFillTooFineForTheCellsIsAShadeOfItsOwnTwoColours) {
  const HatchCase& c = GetParam();
  dos::GraphicsModeInfo mode;
  mode.width = 1024;
  mode.height = 768;
  mode.colors = 256;
  mode.palette = bgi::Vga256Palette();
  mode.palette[200] = c.color;
  dos::Video video;
  video.SetGraphicsMode(mode);
  constexpr std::array<uint8_t, 8> CrossHatch = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      const bool set = (CrossHatch[static_cast<size_t>(y % 8)] >> (7 - x % 8)) & 1;
      video.Pixels()[y * 1024 + x] = set ? 200 : 0;
    }
  }
  host::terminal::RenderSetup setup;
  setup.depth = c.depth;
  setup.columns = 80;
  setup.rows = 25;
  terminal_test::StagedRenderer renderer(setup);
  std::string out;
  renderer.Render(video, out);
  const Pen black = Pen::Index(c.depth == ColorDepth::Ansi16 ? 0 : 16);
  const Pen shade = Pen::Index(static_cast<uint8_t>(c.fg));
  int shades = 0, cells = 0;
  for (int row = 8; row < 17; ++row) {
    for (int column = 30; column < 50; ++column, ++cells) {
      const host::terminal::TermCell& cell = renderer.Grid().At(column, row);
      SCOPED_TRACE("cell " + std::to_string(column) + "," + std::to_string(row));
      EXPECT_TRUE(cell.ch != U' ' && cell.ch != U'\u2588') << "a solid cell";
      EXPECT_TRUE((cell.fg == shade && cell.bg == black) || (cell.fg == black && cell.bg == shade))
          << "pens " << cell.fg.value << " on " << cell.bg.value;
      shades += cell.ch == U'\u2591' || cell.ch == U'\u2592';
    }
  }
  EXPECT_GE(shades * 2, cells) << "most cells are shades";
}

INSTANTIATE_TEST_SUITE_P(Hatches, HatchShade, ::testing::ValuesIn(HatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
