// Captures as people share them, through the command: --capture-aspect makes the
// screenshot and the recording 4:3 through the displays' scaler, and --monitor
// colours two-colour graphics and monochrome text, while the stored pixels stay the
// default and the dump is unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "RecordTestSupport.h"
#include "CommandFixture.h"
#include "host/stage/Scaler.h"

namespace {

class CaptureCommandTest : public testsupport::CommandFixture {
 protected:
  int Run(std::vector<std::string> args) {
    const testsupport::SpawnResult result = RunIn(KALEIDROME_EXE, std::move(args));
    EXPECT_EQ(result.err, "");
    return result.status;
  }
  recordtest::DecodedPng Png(const std::string& name) {
    recordtest::DecodedPng png;
    EXPECT_TRUE(recordtest::ReadPng(dir + "/" + name, png)) << name;
    return png;
  }
};

TEST_F(CaptureCommandTest, TheAspectMakesEachModeFourByThreeThroughTheScaler) {
  struct Case {
    const char* adapter;
    int width, storedHeight, height;
  } cases[] = {{"cga", 640, 200, 480}, {"ega", 640, 350, 480}, {"herc", 720, 348, 540}, {"vga", 640, 480, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapter);
    const std::vector<std::string> run = {"--display=headless", "--seed=5", std::string("--adapter=") + c.adapter,
                                          "--keys=+500 Enter", "--stop-after=4000"};
    std::vector<std::string> stored = run, aspect = run;
    stored.push_back("--screenshot=stored.png");
    aspect.insert(aspect.end(), {"--screenshot=aspect.png", "--capture-aspect", "--dump-screen=aspect.json"});
    ASSERT_EQ(Run(stored), 124);
    ASSERT_EQ(Run(aspect), 124);
    const recordtest::DecodedPng plain = Png("stored.png"), wide = Png("aspect.png");
    ASSERT_EQ(plain.width, c.width);
    ASSERT_EQ(plain.height, c.storedHeight);
    ASSERT_EQ(wide.width, c.width);
    ASSERT_EQ(wide.height, c.height);
    // The rows are the stored picture through the displays' scaler, as the window shows
    // it at scale 1: indexed, the stored colours keeping their indices, or in true colour
    // where the blends are more than a palette holds.
    const bool trueColour = wide.colorType == PNG_COLOR_TYPE_RGB;
    if (!trueColour) {
      ASSERT_GE(wide.palette.size(), plain.palette.size());
      EXPECT_TRUE(std::equal(plain.palette.begin(), plain.palette.end(), wide.palette.begin()));
    }
    host::stage::Scaler scaler(c.width, c.storedHeight, c.width, c.height);
    std::vector<uint8_t> rgb(static_cast<size_t>(c.width * c.height * 3));
    scaler.Scale(plain.pixels.data(), c.width, plain.palette, {0, 0, c.width, c.height},
                 host::stage::Scaler::Format::Rgb24, rgb.data(), c.width * 3);
    for (int y = 0; y < wide.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const size_t at = static_cast<size_t>(y * c.width + x);
        const dos::Rgb shown = trueColour ? dos::Rgb{wide.pixels[at * 3], wide.pixels[at * 3 + 1], wide.pixels[at * 3 + 2]}
                                          : wide.palette[wide.pixels[at]];
        const uint8_t* expected = &rgb[at * 3];
        ASSERT_EQ(shown, (dos::Rgb{expected[0], expected[1], expected[2]})) << "x " << x << " row " << y;
      }
    }
    EXPECT_NE(File("aspect.json").find("\"height\": " + std::to_string(c.storedHeight)),
              std::string::npos);
  }
}

TEST_F(CaptureCommandTest, TheMonitorColoursTwoColourGraphicsAndMonochromeTextOnly) {
  struct Case {
    std::vector<std::string> args;
    std::vector<dos::Rgb> firstColours;  // the PNG palette's first entries
  } cases[] = {
      {{"--adapter=herc", "--monitor=green"}, {{0, 0, 0}, {0x33, 0xFF, 0x33}}},
      {{"--adapter=cga", "--monitor=amber"}, {{0, 0, 0}, {0xFF, 0xB0, 0x00}}},
      {{"--adapter=herc", "--monitor=color"}, {{0, 0, 0}, {255, 255, 255}}},
      // Sixteen colours are shown as they are on any monitor.
      {{"--adapter=vga", "--monitor=green"}, {{0, 0, 0}, {0, 0, 0xAA}, {0, 0xAA, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::vector<std::string> args = {"--display=headless", "--seed=5", "--keys=+500 Enter", "--stop-after=2000",
                                     "--screenshot=shot.png"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(Run(args), 124);
    const recordtest::DecodedPng png = Png("shot.png");
    ASSERT_GE(png.palette.size(), c.firstColours.size());
    EXPECT_EQ(std::vector<dos::Rgb>(png.palette.begin(), png.palette.begin() + c.firstColours.size()), c.firstColours);
  }
  // Monochrome text (the help screen) in amber: its grey is a dimmer amber, and the dump
  // still holds the PC's attributes.
  ASSERT_EQ(Run({"--display=headless", "--mono", "--monitor=amber", "--stop-after=100", "--screenshot=text.png",
                 "--dump-screen=text.json"}),
            124);
  const recordtest::DecodedPng text = Png("text.png");
  ASSERT_EQ(text.palette.size(), 16u);
  EXPECT_EQ(text.palette[7], (dos::Rgb{0xAA, 0x75, 0x00}));
  EXPECT_EQ(text.palette[15], (dos::Rgb{0xFF, 0xB0, 0x00}));
  EXPECT_NE(File("text.json").find("\"video_mode\": 7"), std::string::npos);
}

TEST_F(CaptureCommandTest, RecordingsTakeTheLookToo) {
  ASSERT_EQ(Run({"--display=headless", "--seed=5", "--adapter=herc", "--keys=+500 Enter", "--stop-after=1500",
                 "--record=run.gif", "--capture-aspect", "--monitor=green"}),
            124);
  recordtest::PlayedGif gif;
  std::string why;
  ASSERT_TRUE(recordtest::PlayGif(dir + "/run.gif", gif, why)) << why;
  EXPECT_EQ(gif.width, 720);
  EXPECT_EQ(gif.height, 540);
  ASSERT_FALSE(gif.frames.empty());
  // The last frame is Hercules graphics in the green phosphor, filling the 4:3 frame:
  // black, green, and where the rows are blended, greens between them.
  std::set<uint32_t> colours(gif.frames.back().shown.begin(), gif.frames.back().shown.end());
  EXPECT_TRUE(colours.count(0x000000) && colours.count(0x33FF33));
  for (const uint32_t colour : colours) {
    const uint32_t r = colour >> 16, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    const int off = static_cast<int>(r * 0xFF) - static_cast<int>(g * 0x33);
    EXPECT_TRUE(r == b && off >= -2 * 0xFF && off <= 2 * 0xFF) << std::hex << colour;
  }
}

}  // namespace
