// The row painters of the polygon fill (ParityRow.h), each way this processor can take,
// against the rule written plainly: a crossing flips the bits from its own to the end of
// its word, the running parity of the flipped words picks the pattern's bytes, every
// other byte keeps its value, and the words are left clear.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/bgi/raster/Cpu.h"
#include "platform/bgi/raster/ParityRow.h"

namespace rastertest {
namespace {

using namespace bgi::raster;

using Painter = void (*)(uint8_t*, uint64_t*, int, int, const uint8_t*);

struct Way {
  const char* name;
  Painter paint;
};

std::vector<Way> Ways() {
  std::vector<Way> ways{{"words of 8 bytes", PaintParity}};
#ifdef KFR_RASTER_X86
  ways.push_back({"SSE2", PaintParitySse2});
  if (HasAvx2()) ways.push_back({"AVX2", PaintParityAvx2});
#endif
  return ways;
}

TEST(ParityRow, EveryPainterFillsBetweenThePairedCrossings) {
  constexpr int Lines = 9;  // of 64 bytes, the row's bits
  std::mt19937 random(5);
  for (int n = 0; n < 3000; ++n) {
    // An even number of crossings anywhere in the lines, often on one pixel, a line's
    // first pixel or its last.
    std::vector<int> crossings(2 * (random() % 8));
    for (int& c : crossings) {
      const int line = static_cast<int>(random() % Lines);
      const int within = random() % 4 == 0 ? (random() % 2 ? 0 : 63) : static_cast<int>(random() % 64);
      c = 64 * line + within;
      if (&c != crossings.data() && random() % 6 == 0) c = crossings[0];
    }
    if (crossings.empty()) continue;
    int least = crossings[0], greatest = crossings[0];
    for (int c : crossings) least = std::min(least, c), greatest = std::max(greatest, c);
    uint8_t pattern[40];
    for (uint8_t& byte : pattern) byte = static_cast<uint8_t>(random());
    for (int k = 8; k < 40; ++k) pattern[k] = pattern[k & 7];

    // The rule, pixel by pixel.
    alignas(64) uint8_t before[64 * Lines];
    for (uint8_t& byte : before) byte = static_cast<uint8_t>(random());
    uint8_t expected[64 * Lines];
    std::memcpy(expected, before, sizeof expected);
    for (int i = 0; i < 64 * Lines; ++i) {
      int atOrLeft = 0;
      for (int c : crossings) atOrLeft += c <= i;
      if (atOrLeft % 2 == 1) expected[i] = pattern[i & 7];
    }

    for (const Way& way : Ways()) {
      const std::string where = std::string(way.name) + ", case " + std::to_string(n);
      alignas(64) uint8_t lines[64 * Lines];
      ParityRow row;
      row.Reserve(64 * Lines);
      uint64_t* const words = row.WordsFor(lines, 64 * Lines);
      std::vector<int32_t> flips(crossings.begin(), crossings.end());
      ParityRow::Flip(words, flips.data(), flips.size());
      std::memcpy(lines, before, sizeof lines);
      way.paint(lines, words, least >> 6, greatest >> 6, pattern);
      ASSERT_EQ(std::memcmp(lines, expected, sizeof lines), 0) << where;
      for (int w = 0; w < Lines + 2; ++w) ASSERT_EQ(words[w], 0u) << where << ", word " << w;

      // Pixel by pixel, between the least crossing and the greatest only.
      ParityRow::Flip(words, flips.data(), flips.size());
      std::memcpy(lines, before, sizeof lines);
      PaintParityWithin(lines, words, least, greatest, pattern);
      ASSERT_EQ(std::memcmp(lines, expected, sizeof lines), 0) << where << ", within";
      words[greatest >> 6] = 0;  // the last crossing's word, as the fill clears it
      for (int w = 0; w < Lines + 2; ++w) ASSERT_EQ(words[w], 0u) << where << ", within, word " << w;
    }
  }
}

}  // namespace
}  // namespace rastertest
