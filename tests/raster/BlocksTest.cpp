// PaintBlocks, by each way this processor can take, against the rule written plainly:
// whole blocks of 64 from x, up to the first that holds a border pixel or would pass
// `end`, are painted, and nothing else is touched.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/bgi/raster/Blocks.h"

namespace rastertest {
namespace {

using bgi::raster::BlockPath;

TEST(PaintBlocks, EveryPathPaintsTheBlocksBeforeTheFirstWall) {
  std::vector<BlockPath> paths{BlockPath::None};
#if defined(__x86_64__)
  ASSERT_TRUE(bgi::raster::HasBlockPath(BlockPath::Sse2));  // every x86-64 has it
  paths.push_back(BlockPath::Sse2);
#endif
  if (bgi::raster::HasBlockPath(BlockPath::Avx2)) paths.push_back(BlockPath::Avx2);

  std::mt19937 random(41);
  for (int n = 0; n < 2000; ++n) {
    const int width = 1 + static_cast<int>(random() % 700);
    const uint8_t border = static_cast<uint8_t>(random() % 4);
    std::vector<uint8_t> row(width);
    const int walls = static_cast<int>(random() % 4);  // often none at all
    for (uint8_t& pixel : row) pixel = static_cast<uint8_t>(4 + random() % 4);
    for (int i = 0; i < walls; ++i) row[random() % width] = border;
    const int x = static_cast<int>(random() % width);
    const int end = x + static_cast<int>(random() % (width - x + 1));
    const uint64_t paint = (uint64_t{random()} << 32) | random();

    // The rule: the first block holding a wall, or passing the end, stops it.
    int stop = x;
    while (stop + 64 <= end && std::memchr(row.data() + stop, border, 64) == nullptr) stop += 64;
    std::vector<uint8_t> expected = row;
    for (int at = x; at < stop; at += 8) std::memcpy(expected.data() + at, &paint, 8);

    for (BlockPath path : paths) {
      std::vector<uint8_t> padded(width + 128, 0xEE);  // guards after the row
      std::memcpy(padded.data(), row.data(), width);
      const int got = bgi::raster::PaintBlocksBy(path, padded.data(), x, end, border, paint);
      const int want = path == BlockPath::None ? x : stop;
      ASSERT_EQ(got, want) << "path " << int(path) << ", case " << n;
      const std::vector<uint8_t>& image = path == BlockPath::None ? row : expected;
      ASSERT_TRUE(std::equal(image.begin(), image.end(), padded.begin())) << "path " << int(path) << ", case " << n;
      for (int i = width; i < width + 128; ++i) ASSERT_EQ(padded[i], 0xEE) << "path " << int(path) << ", case " << n;
    }
  }
}

}  // namespace
}  // namespace rastertest
