// The page's own GIF encoder read back by giflib's decoder: every pixel index, colour
// table, delay and transparency as written, for pictures that exercise the code table's
// growth (runs of one index), its resets (noise over 256 colours, past 4095 codes) and
// the smallest code sizes (two- and four-colour tables).
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "host/record/GifEncoder.h"
#include "RecordTestSupport.h"

namespace {

using namespace recordtest;

// The number of colours has to be a power of two because a GIF colour table can only have such a
// size. The test expects giflib to report exactly this count back.
struct Pattern {
  const char* name;
  int width;
  int height;
  int colors;  // table entries, a power of two
  enum Kind { Noise, Flat, Stripes, Ramp } kind;
};

// Every index stays below pattern.colors, so it always names a table entry. The seed matters only
// for Noise; the other kinds give the same picture for any seed. The standard fixes mt19937's
// sequence, so a seed yields the same noise everywhere.
std::vector<uint8_t> Pixels(const Pattern& pattern, uint32_t seed) {
  std::vector<uint8_t> pixels(static_cast<size_t>(pattern.width) * static_cast<size_t>(pattern.height));
  std::mt19937 random(seed);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const int x = static_cast<int>(i % static_cast<size_t>(pattern.width));
    const int y = static_cast<int>(i / static_cast<size_t>(pattern.width));
    switch (pattern.kind) {
      case Pattern::Noise: pixels[i] = static_cast<uint8_t>(random() % static_cast<uint32_t>(pattern.colors)); break;
      case Pattern::Flat: pixels[i] = static_cast<uint8_t>(pattern.colors - 1); break;
      // Bands three pixels wide move on by one index a row: row 0 begins 0, 0, 0, 1, 1, 1 and row
      // 1 begins 1, 1, 1, 2, 2, 2.
      case Pattern::Stripes: pixels[i] = static_cast<uint8_t>((x / 3 + y) % pattern.colors); break;
      case Pattern::Ramp: pixels[i] = static_cast<uint8_t>((x * y) % pattern.colors); break;
    }
  }
  return pixels;
}

// The casts wrap modulo 256: with shift 0, entry 255 has red 1785, stored as 249. Different shifts
// keep the global and local tables apart, since entry 0 has red 0 in one and 99 in the other.
std::vector<dos::Rgb> Table(int colors, int shift) {
  std::vector<dos::Rgb> table;
  for (int i = 0; i < colors; ++i) {
    table.push_back({static_cast<uint8_t>(i * 7 + shift), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i ^ shift)});
  }
  return table;
}

const Pattern Patterns[] = {
    {"one pixel, two colours", 1, 1, 2, Pattern::Flat},
    {"noise in four colours", 64, 48, 4, Pattern::Noise},
    {"noise in 256 colours, many table resets", 640, 480, 256, Pattern::Noise},
    {"one colour over a VGA screen", 640, 480, 16, Pattern::Flat},
    {"stripes in 16 colours", 301, 7, 16, Pattern::Stripes},
    {"a ramp in 256 colours at 1024x768", 1024, 768, 256, Pattern::Ramp},
    {"noise in two colours", 720, 348, 2, Pattern::Noise},
};

class LzwGifEncoderTest : public ScratchDir {};

TEST_F(LzwGifEncoderTest, GiflibReadsBackEveryFrameAsWritten) {
  for (const Pattern& pattern : Patterns) {
    SCOPED_TRACE(pattern.name);
    std::string bytes;
    // The encoder hands its output to this sink, and returning true reports the bytes as taken.
    // The string is captured by reference and declared first, so it outlives the encoder.
    auto encoder = host::record::MakeLzwGifEncoder([&bytes](std::string_view more) {
      bytes.append(more);
      return true;
    });
    const std::vector<dos::Rgb> global = Table(pattern.colors, 0);
    const std::vector<dos::Rgb> local = Table(pattern.colors, 99);
    const std::vector<uint8_t> first = Pixels(pattern, 1);
    const std::vector<uint8_t> second = Pixels(pattern, 2);
    // A second frame inside the first, on a local table, with a transparent index.
    const int innerWidth = std::max(1, pattern.width / 2);
    // At least 1, so the one-pixel picture still gets a second frame.
    const int innerHeight = std::max(1, pattern.height / 2);
    // These are the leading indices of the second picture, rewrapped to the inner width rather
    // than cut out as a rectangle. For 301x7 that is 150 * 3 = 450 indices.
    const std::vector<uint8_t> inner(second.begin(), second.begin() + innerWidth * innerHeight);
    // In the flat pictures this is the index of every pixel, so a wholly transparent frame must
    // also come back unchanged.
    const int transparent = pattern.colors - 1;
    ASSERT_TRUE(encoder->Start(pattern.width, pattern.height, global));
    ASSERT_TRUE(encoder->PutFrame(0, 0, pattern.width, pattern.height, first.data(), nullptr, host::record::NoTransparentIndex, 12));
    // The frame touches the bottom right corner, at 151,4 for 301x7, so both offsets are tested.
    // 65535 is the largest delay the 16-bit field holds.
    ASSERT_TRUE(encoder->PutFrame(pattern.width - innerWidth, pattern.height - innerHeight, innerWidth, innerHeight,
                                  inner.data(), &local, transparent, 65535));
    ASSERT_TRUE(encoder->Close());
    EXPECT_EQ(encoder->Failure(), "");

    const std::string path = dir + "/lzw.gif";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // giflib opens it. Binary mode keeps newline bytes untranslated.
    std::ofstream(path, std::ios::binary) << bytes;
    std::string why;
    GifFileType* gif = ReadWholeGif(path, why);
    ASSERT_NE(gif, nullptr) << why;
    EXPECT_EQ(gif->SWidth, pattern.width);
    EXPECT_EQ(gif->SHeight, pattern.height);
    ASSERT_EQ(gif->ImageCount, 2);
    ASSERT_NE(gif->SColorMap, nullptr);
    ASSERT_EQ(gif->SColorMap->ColorCount, pattern.colors);
    EXPECT_EQ(gif->SColorMap->Colors[pattern.colors - 1].Red, global.back().r);
    const SavedImage& one = gif->SavedImages[0];
    // No local table was passed for this frame, so it must fall back on the global one.
    EXPECT_EQ(one.ImageDesc.ColorMap, nullptr);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), one.RasterBits)) << "the first frame's indices";
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, 0, &control), GIF_OK);
    EXPECT_EQ(control.DelayTime, 12);
    EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);

    const SavedImage& two = gif->SavedImages[1];
    EXPECT_EQ(two.ImageDesc.Left, pattern.width - innerWidth);
    EXPECT_EQ(two.ImageDesc.Top, pattern.height - innerHeight);
    ASSERT_EQ(two.ImageDesc.Width, innerWidth);
    ASSERT_EQ(two.ImageDesc.Height, innerHeight);
    ASSERT_NE(two.ImageDesc.ColorMap, nullptr);
    ASSERT_EQ(two.ImageDesc.ColorMap->ColorCount, pattern.colors);
    EXPECT_EQ(two.ImageDesc.ColorMap->Colors[0].Red, local[0].r);
    // The size assertions above come first because this reads innerWidth * innerHeight bytes from
    // the raster.
    EXPECT_TRUE(std::equal(inner.begin(), inner.end(), two.RasterBits)) << "the second frame's indices";
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, 1, &control), GIF_OK);
    EXPECT_EQ(control.DelayTime, 65535);
    EXPECT_EQ(control.TransparentColor, transparent);
    int error = 0;
    DGifCloseFile(gif, &error);
  }
}

TEST_F(LzwGifEncoderTest, ItLoopsForever) {
  std::string bytes;
  auto encoder = host::record::MakeLzwGifEncoder([&bytes](std::string_view more) {
    bytes.append(more);
    return true;
  });
  const std::vector<uint8_t> pixel{1};
  ASSERT_TRUE(encoder->Start(1, 1, Table(2, 0)));
  ASSERT_TRUE(encoder->PutFrame(0, 0, 1, 1, pixel.data(), nullptr, host::record::NoTransparentIndex, 1));
  ASSERT_TRUE(encoder->Close());
  const std::string path = dir + "/loop.gif";
  std::ofstream(path, std::ios::binary) << bytes;
  PlayedGif played;
  std::string why;
  ASSERT_TRUE(PlayGif(path, played, why)) << why;
  EXPECT_TRUE(played.loops);
}

TEST_F(LzwGifEncoderTest, ASinkThatFailsIsReportedOnceAndStopsTheStream) {
  int writes = 0;
  // The first call succeeds and every later one fails, so Start gets through and PutFrame meets
  // the failure.
  auto encoder = host::record::MakeLzwGifEncoder([&writes](std::string_view) { return ++writes < 2; });
  const std::vector<uint8_t> pixel{0};
  ASSERT_TRUE(encoder->Start(1, 1, Table(2, 0)));
  EXPECT_FALSE(encoder->PutFrame(0, 0, 1, 1, pixel.data(), nullptr, host::record::NoTransparentIndex, 1));
  EXPECT_EQ(encoder->Failure(), "writing a GIF frame: the bytes could not be written");
  EXPECT_FALSE(encoder->Close());
  // Still two calls: Close after a failure returns false without trying the sink again.
  EXPECT_EQ(writes, 2);
}

}  // namespace
