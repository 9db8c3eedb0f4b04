// The palettes that modes start with: the 16 standard colours, the CGA palettes,
// black and white, and the VGA's default 256 colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "TestPc.h"
#include "platform/bgi/Palettes.h"

namespace bgitest {
namespace {

using dos::Rgb;

// Scales 6-bit DAC levels (0 to 63) to 8 bits. Adding 31, about half of 63, rounds to nearest
// instead of truncating: 16 gives (4080 + 31) / 63 = 65, where plain division would give 64, and
// 63 still gives exactly 255.
Rgb Dac(int r, int g, int b) {
  const auto widen = [](int v) { return static_cast<uint8_t>((v * 255 + 31) / 63); };
  return {widen(r), widen(g), widen(b)};
}

TEST(PaletteTest, Vga256DefaultPalette) {
  const std::vector<Rgb>& p = bgi::Vga256Palette();
  ASSERT_EQ(p.size(), 256u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], dos::StandardColors()[i]) << i;
  // The greys rise from black to white.
  EXPECT_EQ(p[16], Dac(0, 0, 0));
  EXPECT_EQ(p[23], Dac(24, 24, 24));
  EXPECT_EQ(p[31], Dac(63, 63, 63));
  // Starts at 17 because each grey is compared with the one before it. Only red is tested for
  // rising; the two equalities carry that over to green and blue.
  for (int i = 17; i < 32; ++i) {
    EXPECT_GT(p[i].r, p[i - 1].r) << i;
    EXPECT_EQ(p[i].r, p[i].g);
    EXPECT_EQ(p[i].g, p[i].b);
  }
  // Landmarks of the hue wheels: blue, magenta, red, yellow, green, cyan, 4 steps apart.
  const struct {
    // Wheel n starts at 32 + 24 * n, so 55 is the last entry of the first wheel, 56 the first of
    // the second, and 247 the last of the ninth.
    int index;
    Rgb color;
  } marks[] = {
      {32, Dac(63 * 0, 0, 63)}, {36, Dac(63, 0, 63)},   {40, Dac(63, 0, 0)},    {44, Dac(63, 63, 0)},
      {48, Dac(0, 63, 0)},      {52, Dac(0, 63, 63)},   {55, Dac(0, 16, 63)},   {56, Dac(31, 31, 63)},
      {64, Dac(63, 31, 31)},    {80, Dac(45, 45, 63)},  {103, Dac(45, 49, 63)}, {104, Dac(0, 0, 28)},
      {128, Dac(14, 14, 28)},   {152, Dac(20, 20, 28)}, {176, Dac(0, 0, 16)},   {200, Dac(8, 8, 16)},
      {224, Dac(11, 11, 16)},   {247, Dac(11, 12, 16)},
  };
  for (const auto& mark : marks) EXPECT_EQ(p[static_cast<size_t>(mark.index)], mark.color) << mark.index;
  // The nine wheels end at 32 + 9 * 24 = 248; the 8 entries left over must equal a default Rgb.
  for (int i = 248; i < 256; ++i) EXPECT_EQ(p[i], Rgb{}) << i;
  // Within each wheel every entry differs.
  for (int wheel = 0; wheel < 9; ++wheel) {
    // A new set for each wheel, so a colour may come back in another wheel but not within its own.
    // Duplicates collapse in the set, which leaves its size below 24.
    std::set<std::tuple<int, int, int>> seen;
    for (int i = 0; i < 24; ++i) {
      const Rgb& c = p[static_cast<size_t>(32 + wheel * 24 + i)];
      seen.insert({c.r, c.g, c.b});
    }
    EXPECT_EQ(seen.size(), 24u) << "wheel " << wheel;
  }
}

// One start-up case. The length of `standard` is also the palette size the mode must report.
struct ModePalette {
  bgi::AdapterKind adapter;
  int16_t driver, mode;
  std::vector<int> standard;  // the palette as indices into the 16 standard colours
};

TEST(PaletteTest, ModesStartWithTheirPalettes) {
  const ModePalette cases[] = {
      {bgi::AdapterKind::Cga, CGA, 0, {0, 10, 12, 14}},
      {bgi::AdapterKind::Cga, CGA, 1, {0, 11, 13, 15}},
      {bgi::AdapterKind::Cga, CGA, 2, {0, 2, 4, 6}},
      {bgi::AdapterKind::Cga, CGA, 3, {0, 3, 5, 7}},
      {bgi::AdapterKind::Cga, CGA, 4, {0, 15}},
      {bgi::AdapterKind::Herc, HercMono, 0, {0, 15}},
      {bgi::AdapterKind::Vga, EGA64, 1, {0, 1, 2, 3}},
      {bgi::AdapterKind::Vga, VGA, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
  };
  for (const ModePalette& c : cases) {
    // A new PC for each case, so no palette or mode carries over from the case before.
    TestPc pc({c.adapter, 1024});
    pc.RegisterImages();
    ASSERT_EQ(pc.Init(c.driver, c.mode), grOk) << c.driver << "/" << c.mode;
    const std::vector<Rgb>& palette = pc.Video().Palette();
    // Must stop the test on a mismatch, since the loop below indexes c.standard by the palette's
    // size.
    ASSERT_EQ(palette.size(), c.standard.size()) << c.driver << "/" << c.mode;
    for (size_t i = 0; i < palette.size(); ++i) {
      EXPECT_EQ(palette[i], dos::StandardColors()[static_cast<size_t>(c.standard[i])])
          << c.driver << "/" << c.mode << " entry " << i;
    }
  }
}

TEST(PaletteTest, Bgi256ModesUseTheVgaPalette) {
  TestPc pc;
  InstallUserDriver("BGI256", nullptr);
  int16_t driver = 16, mode = 0;
  // InitGraph takes the folder to search, so the file name is cut off the driver's path.
  InitGraph(driver, mode, std::filesystem::path(KALEIDROME_BGI256_FILE).parent_path().string());
  ASSERT_EQ(GraphResult(), grOk);
  EXPECT_EQ(pc.Video().Palette(), bgi::Vga256Palette());
}

}  // namespace
}  // namespace bgitest
