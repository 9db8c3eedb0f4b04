// Captures as people share them: the 4:3 tube's rows and the monochrome monitor's
// phosphor, with the stored picture left alone by default.
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "host/record/CaptureLook.h"
#include "host/stage/Scaler.h"

namespace {

using host::MonitorChoice;

// Each mode's stored height and the 4:3 height its capture gets, as the window shows it.
TEST(CaptureLook, ModesBecomeFourByThreeThroughTheScaler) {
  struct Case {
    int width, height, expectedHeight;
  } cases[] = {{640, 200, 480}, {640, 350, 480}, {720, 348, 540}, {640, 480, 480}, {320, 200, 240}, {1024, 768, 768}};
  for (const Case& c : cases) {
    dos::Video video;
    video.SetGraphicsMode(recordtest::Mode(c.width, c.height, {{0, 0, 0}, {255, 255, 255}}));
    // Row y holds y mod 2, so a repeated row shows as a pair of equal rows.
    for (int y = 0; y < c.height; ++y) std::fill_n(video.Pixels() + y * c.width, c.width, static_cast<uint8_t>(y % 2));
    const host::record::IndexedImage plain = host::record::RenderCapture(video, {});
    EXPECT_EQ(plain.height, c.height);
    const host::record::IndexedImage image = host::record::RenderCapture(video, {.aspect = true});
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.expectedHeight) << c.width << "x" << c.height;
    // The rows through the scaler: each captured row the area mean of the source rows
    // under it, the two colours keeping their indices, so alternating rows keep their
    // average grey; an already 4:3 mode is the same picture.
    ASSERT_GE(image.palette.size(), 2u);
    EXPECT_EQ(image.palette[0], (dos::Rgb{0, 0, 0}));
    EXPECT_EQ(image.palette[1], (dos::Rgb{255, 255, 255}));
    host::stage::Scaler scaler(c.width, c.height, c.width, c.expectedHeight);
    std::vector<uint8_t> rgb(static_cast<size_t>(c.width * c.expectedHeight * 3));
    scaler.Scale(video.Pixels(), c.width, {{0, 0, 0}, {255, 255, 255}}, {0, 0, c.width, c.expectedHeight},
                 host::stage::Scaler::Format::Rgb24, rgb.data(), c.width * 3);
    double light = 0;
    for (int y = 0; y < image.height; ++y) {
      const dos::Rgb shown = image.palette[image.pixels[static_cast<size_t>(y * c.width)]];
      ASSERT_EQ(shown.r, rgb[static_cast<size_t>(y * c.width * 3)]) << c.width << "x" << c.height << " row " << y;
      light += shown.r;
    }
    EXPECT_NEAR(light / image.height, 127.5, 2) << c.width << "x" << c.height;
    if (c.height == c.expectedHeight) {
      EXPECT_EQ(image.pixels, plain.pixels);
    }
  }
}

TEST(CaptureLook, TheMonitorTintsOnlyTwoColourGraphicsAndMonochromeText) {
  dos::Video twoColour;
  twoColour.SetGraphicsMode(recordtest::Mode(8, 2, {{0, 0, 0}, {255, 255, 255}}));
  dos::Video sixteen;
  sixteen.SetGraphicsMode(recordtest::Mode(8, 2, {{0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {255, 255, 255}}));
  dos::Video monoText(true);
  dos::Video colourText;
  EXPECT_TRUE(host::stage::MonitorTints(twoColour));
  EXPECT_TRUE(host::stage::MonitorTints(monoText));
  EXPECT_FALSE(host::stage::MonitorTints(sixteen));
  EXPECT_FALSE(host::stage::MonitorTints(colourText));

  struct Case {
    MonitorChoice monitor;
    dos::Rgb white, grey;
  } cases[] = {
      {MonitorChoice::Color, {255, 255, 255}, {170, 170, 170}},
      {MonitorChoice::Green, {0x33, 0xFF, 0x33}, {0x22, 0xAA, 0x22}},
      {MonitorChoice::Amber, {0xFF, 0xB0, 0x00}, {0xAA, 0x75, 0x00}},
      {MonitorChoice::White, {0xF0, 0xF4, 0xFF}, {0xA0, 0xA3, 0xAA}},
  };
  for (const Case& c : cases) {
    std::vector<dos::Rgb> palette = {{0, 0, 0}, {255, 255, 255}, {170, 170, 170}};
    host::stage::TintPalette(palette, c.monitor);
    EXPECT_EQ(palette[0], (dos::Rgb{0, 0, 0}));
    EXPECT_EQ(palette[1], c.white);
    EXPECT_EQ(palette[2], c.grey);
    EXPECT_EQ(host::record::RenderCapture(twoColour, {.monitor = c.monitor}).palette[1], c.white);
    EXPECT_EQ(host::record::RenderCapture(sixteen, {.monitor = c.monitor}).palette, sixteen.Palette());
  }
  // The PC's own palette is never touched.
  EXPECT_EQ(twoColour.Palette()[1], (dos::Rgb{255, 255, 255}));
}

}  // namespace
