// The placement rule and the scaler against a small reference: each shown pixel the
// exact mean of the source area under it, computed in doubles.
#include "host/stage/Scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace host::stage {
namespace {

struct Picture {
  int width, height;
  std::vector<uint8_t> pixels;
  std::vector<dos::Rgb> palette;
};

Picture RandomPicture(int width, int height, unsigned seed) {
  Picture picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height)), {}};
  std::mt19937 random(seed);
  for (int i = 0; i < 16; ++i) {
    picture.palette.push_back({uint8_t(random() % 256), uint8_t(random() % 256), uint8_t(random() % 256)});
  }
  for (uint8_t& p : picture.pixels) p = static_cast<uint8_t>(random() % 16);
  return picture;
}

// The area mean of the source under shown pixel (dx, dy), one channel.
double Reference(const Picture& picture, int destWidth, int destHeight, int dx, int dy, int channel) {
  const double sx0 = double(dx) * picture.width / destWidth, sx1 = double(dx + 1) * picture.width / destWidth;
  const double sy0 = double(dy) * picture.height / destHeight, sy1 = double(dy + 1) * picture.height / destHeight;
  double sum = 0, area = 0;
  for (int y = int(std::floor(sy0)); y < picture.height && y < sy1; ++y) {
    const double h = std::min(sy1, y + 1.0) - std::max(sy0, double(y));
    if (h <= 0) continue;
    for (int x = int(std::floor(sx0)); x < picture.width && x < sx1; ++x) {
      const double w = std::min(sx1, x + 1.0) - std::max(sx0, double(x));
      if (w <= 0) continue;
      const dos::Rgb c = picture.palette[picture.pixels[static_cast<size_t>(y * picture.width + x)]];
      const double v = channel == 0 ? c.r : channel == 1 ? c.g : c.b;
      sum += v * w * h;
      area += w * h;
    }
  }
  return sum / area;
}

std::vector<uint8_t> ScaleAll(Scaler& scaler, const Picture& picture) {
  std::vector<uint8_t> out(static_cast<size_t>(scaler.DestWidth() * scaler.DestHeight() * 3));
  scaler.Scale(picture.pixels.data(), picture.width, picture.palette,
               {0, 0, scaler.DestWidth(), scaler.DestHeight()}, Scaler::Format::Rgb24, out.data(), scaler.DestWidth() * 3);
  return out;
}

struct Sizes {
  int sourceWidth, sourceHeight, destWidth, destHeight;
};

class ScalerSizes : public ::testing::TestWithParam<Sizes> {};

TEST_P(ScalerSizes, EveryShownPixelIsTheMeanOfTheAreaUnderIt) {
  const Sizes s = GetParam();
  const Picture picture = RandomPicture(s.sourceWidth, s.sourceHeight, static_cast<unsigned>(s.destWidth * 7 + s.destHeight));
  Scaler scaler(s.sourceWidth, s.sourceHeight, s.destWidth, s.destHeight);
  const std::vector<uint8_t> out = ScaleAll(scaler, picture);
  const bool whole = s.destWidth % s.sourceWidth == 0 && s.destHeight % s.sourceHeight == 0;
  EXPECT_EQ(scaler.Whole(), whole);
  double worst = 0;
  for (int y = 0; y < s.destHeight; ++y) {
    for (int x = 0; x < s.destWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        const double expected = Reference(picture, s.destWidth, s.destHeight, x, y, c);
        const double got = out[static_cast<size_t>((y * s.destWidth + x) * 3 + c)];
        worst = std::max(worst, std::abs(expected - got));
        if (whole) {
          ASSERT_EQ(got, std::round(expected)) << "a whole scale is exact, at " << x << "," << y;
        }
      }
    }
  }
  // Weights of 1/256 per axis: a shown pixel is within a couple of levels of the exact mean.
  EXPECT_LE(worst, 2.5);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, ScalerSizes,
    ::testing::Values(Sizes{64, 48, 64, 48},     // one to one
                      Sizes{32, 24, 96, 72},     // whole, 3x
                      Sizes{40, 10, 80, 60},     // across whole, down 6x (a 200-row mode's shape)
                      Sizes{64, 20, 64, 48},     // 200 rows shown 2.4 times as tall
                      Sizes{64, 35, 64, 48},     // 350 rows on a 4:3 tube
                      Sizes{72, 35, 72, 54},     // 720x348-like
                      Sizes{102, 77, 99, 74},    // shrinking a little (1024x768 into 990x743)
                      Sizes{100, 75, 31, 23},    // shrinking a lot, odd sizes
                      Sizes{64, 40, 99, 75},     // enlarging by an odd factor (1.55)
                      Sizes{17, 13, 40, 29},     // odd sizes both ways
                      Sizes{7, 5, 3, 2}));

TEST(Scaler, ThinLinesAndFinePatternsKeepTheirAverageWhenShrunk) {
  // Alternate columns black and white, and a one-pixel white line on black: shrunk by an
  // odd factor, the pattern is an even grey and the line keeps its light.
  Picture pattern{60, 40, std::vector<uint8_t>(60 * 40), {{0, 0, 0}, {255, 255, 255}}};
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 60; ++x) pattern.pixels[static_cast<size_t>(y * 60 + x)] = static_cast<uint8_t>(x % 2);
  }
  Scaler scaler(60, 40, 23, 17);
  const std::vector<uint8_t> out = ScaleAll(scaler, pattern);
  double sum = 0;
  for (uint8_t value : out) sum += value;
  EXPECT_NEAR(sum / static_cast<double>(out.size()), 127.5, 1.0) << "the pattern's average grey";
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_NEAR(out[i], Reference(pattern, 23, 17, static_cast<int>(i / 3 % 23), static_cast<int>(i / 3 / 23), 0), 2.5);
  }

  Picture line{60, 40, std::vector<uint8_t>(60 * 40), {{0, 0, 0}, {255, 255, 255}}};
  for (int x = 0; x < 60; ++x) line.pixels[static_cast<size_t>(21 * 60 + x)] = 1;
  const std::vector<uint8_t> shrunk = ScaleAll(scaler, line);
  double light = 0;
  for (size_t i = 0; i < shrunk.size(); i += 3) light += shrunk[i];
  // The line's light: 60 pixels of 255, over the area ratio.
  EXPECT_NEAR(light, 60.0 * 255 * (23.0 * 17) / (60.0 * 40), 60);
}

TEST(Scaler, EnlargingByAnOddFactorGivesEveryStrokeTheSameWidth) {
  // A one-pixel white column on black at each place across, enlarged 1.55 times: it
  // always shows with the same light (1.55 pixels' worth) over at most three pixels,
  // where nearest-neighbour would make it one pixel wide at some places and two at others.
  for (int column = 0; column < 20; ++column) {
    Picture stroke{20, 1, std::vector<uint8_t>(20), {{0, 0, 0}, {255, 255, 255}}};
    stroke.pixels[static_cast<size_t>(column)] = 1;
    Scaler scaler(20, 1, 31, 1);
    const std::vector<uint8_t> out = ScaleAll(scaler, stroke);
    int light = 0, lit = 0;
    for (int x = 0; x < 31; ++x) {
      light += out[static_cast<size_t>(x * 3)];
      if (out[static_cast<size_t>(x * 3)] > 0) ++lit;
    }
    EXPECT_NEAR(light, 255 * 31 / 20.0, 3) << "column " << column;
    EXPECT_LE(lit, 3) << "column " << column;
  }
}

TEST(Scaler, ReachCoversEveryShownPixelAChangeTouches) {
  Scaler scaler(100, 75, 31, 23);
  EXPECT_EQ(scaler.Reach(0, 0, 100, 75), (Rect{0, 0, 31, 23}));
  EXPECT_EQ(scaler.Reach(50, 30, 51, 31), (Rect{15, 9, 1, 1}));
  Scaler up(10, 10, 25, 25);
  EXPECT_EQ(up.Reach(1, 1, 2, 2), (Rect{2, 2, 3, 3})) << "source 1 spans shown 2.5 to 5";
  Changes changes;
  changes.spans = {{1, 0, 1}, {2, 0, 1}, {8, 9, 10}};
  std::vector<Rect> rects;
  up.Reach(changes, rects);
  EXPECT_EQ(rects, (std::vector<Rect>{{0, 2, 3, 6}, {22, 20, 3, 3}}));
  changes.whole = true;
  up.Reach(changes, rects);
  EXPECT_EQ(rects, (std::vector<Rect>{{0, 0, 25, 25}}));
}

TEST(Scaler, APartOfTheAreaIsTheSameAsThatPartOfTheWhole) {
  const Picture picture = RandomPicture(64, 35, 5);
  Scaler scaler(64, 35, 57, 48);
  const std::vector<uint8_t> whole = ScaleAll(scaler, picture);
  const Rect area{13, 9, 20, 17};
  std::vector<uint8_t> part(static_cast<size_t>(area.width * area.height * 4));
  scaler.Scale(picture.pixels.data(), 64, picture.palette, area, Scaler::Format::Rgba32, part.data(), area.width * 4);
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(part[static_cast<size_t>((y * area.width + x) * 4 + c)],
                  whole[static_cast<size_t>(((area.y + y) * 57 + area.x + x) * 3 + c)]);
      }
      ASSERT_EQ(part[static_cast<size_t>((y * area.width + x) * 4 + 3)], 255);
    }
  }
}

TEST(Scaler, TheThreeLayoutsCarryTheSamePixelsForAnyArea) {
  // Odd widths and places, so that every row has pixels past whole vectors; sizes above
  // and below half size, whole and not.
  for (const Sizes s : {Sizes{102, 77, 99, 74}, Sizes{64, 40, 99, 75}, Sizes{100, 75, 31, 23}, Sizes{32, 24, 96, 72},
                        Sizes{64, 35, 64, 48}}) {
    const Picture picture = RandomPicture(s.sourceWidth, s.sourceHeight, 11);
    Scaler scaler(s.sourceWidth, s.sourceHeight, s.destWidth, s.destHeight);
    for (const Rect area : {Rect{0, 0, s.destWidth, s.destHeight}, Rect{3, 5, 7, 9}, Rect{s.destWidth - 5, 1, 5, 13},
                            Rect{1, s.destHeight - 2, s.destWidth - 2, 2}}) {
      const size_t pixels = static_cast<size_t>(area.width * area.height);
      std::vector<uint32_t> argb(pixels);
      std::vector<uint8_t> rgb(pixels * 3), rgba(pixels * 4);
      scaler.Scale(picture.pixels.data(), picture.width, picture.palette, area, Scaler::Format::Argb32,
                   reinterpret_cast<uint8_t*>(argb.data()), area.width * 4);
      scaler.Scale(picture.pixels.data(), picture.width, picture.palette, area, Scaler::Format::Rgb24, rgb.data(),
                   area.width * 3);
      scaler.Scale(picture.pixels.data(), picture.width, picture.palette, area, Scaler::Format::Rgba32, rgba.data(),
                   area.width * 4);
      for (size_t i = 0; i < pixels; ++i) {
        const uint32_t fromRgb = 0xFF000000u | uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
        const uint32_t fromRgba = uint32_t{rgba[i * 4 + 3]} << 24 | uint32_t{rgba[i * 4]} << 16 |
                                  uint32_t{rgba[i * 4 + 1]} << 8 | rgba[i * 4 + 2];
        ASSERT_EQ(argb[i], fromRgb) << s.sourceWidth << "x" << s.sourceHeight << " pixel " << i;
        ASSERT_EQ(argb[i], fromRgba) << s.sourceWidth << "x" << s.sourceHeight << " pixel " << i;
      }
    }
  }
}

struct Room {
  int sourceWidth, roomWidth, roomHeight;
  Placement expected;
};

class Placements : public ::testing::TestWithParam<Room> {};

TEST_P(Placements, TheLargestWholeScaleElseTheLargest4By3Centred) {
  const Room room = GetParam();
  EXPECT_EQ(PlacePicture(room.sourceWidth, room.roomWidth, room.roomHeight), room.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, Placements,
    ::testing::Values(Room{640, 640, 480, {{0, 0, 640, 480}, 1}}, Room{640, 1366, 768, {{363, 144, 640, 480}, 1}},
                      Room{640, 1920, 1080, {{320, 60, 1280, 960}, 2}}, Room{1024, 1366, 768, {{171, 0, 1024, 768}, 1}},
                      Room{1024, 990, 743, {{0, 0, 990, 743}, 0}}, Room{720, 1440, 1080, {{0, 0, 1440, 1080}, 2}},
                      Room{1024, 800, 600, {{0, 0, 800, 600}, 0}}, Room{640, 1000, 400, {{233, 0, 533, 400}, 0}},
                      Room{640, 0, 400, {{}, 0}}));

}  // namespace
}  // namespace host::stage
