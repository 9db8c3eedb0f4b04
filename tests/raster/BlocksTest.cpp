// PaintBlocks and PaintBlocksBack, by each way this processor can take, against the rule
// written plainly: whole blocks of 64 from x on (or back from `end`), up to the first
// that holds a border pixel or would pass the other end, are painted, and nothing else
// is touched.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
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

    // Backwards: the first block back from the end holding a wall, or passing x.
    int from = end;
    while (from - 64 >= x && std::memchr(row.data() + from - 64, border, 64) == nullptr) from -= 64;
    std::vector<uint8_t> expectedBack = row;
    for (int at = from; at < end; at += 8) std::memcpy(expectedBack.data() + at, &paint, 8);

    for (BlockPath path : paths) {
      for (const bool back : {false, true}) {
        std::vector<uint8_t> padded(width + 256, 0xEE);  // guards before and after the row
        std::memcpy(padded.data() + 128, row.data(), width);
        uint8_t* const start = padded.data() + 128;
        const int got = back ? bgi::raster::PaintBlocksBackBy(path, start, x, end, border, paint)
                             : bgi::raster::PaintBlocksBy(path, start, x, end, border, paint);
        const bool none = path == BlockPath::None;
        const int want = none ? (back ? end : x) : (back ? from : stop);
        const std::string where = "path " + std::to_string(int(path)) + (back ? " back" : "") + ", case " + std::to_string(n);
        ASSERT_EQ(got, want) << where;
        const std::vector<uint8_t>& image = none ? row : back ? expectedBack : expected;
        ASSERT_TRUE(std::equal(image.begin(), image.end(), start)) << where;
        for (int i = 0; i < 128; ++i) ASSERT_EQ(padded[i], 0xEE) << where;
        for (int i = width + 128; i < width + 256; ++i) ASSERT_EQ(padded[i], 0xEE) << where;
      }
    }
  }
}

}  // namespace
}  // namespace rastertest
