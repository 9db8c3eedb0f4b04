// Widening frame rows on the CPU: whole scales repeat every pixel, other widths take the
// nearest column as the geometry defines it, and nothing is written past the row.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/window/ColumnWidener.h"

namespace {

using window::ColumnWidener;

constexpr uint32_t A = 0xFF112233;
constexpr uint32_t B = 0xFF445566;
constexpr uint32_t C = 0xFF778899;
constexpr uint32_t Guard = 0xDEADBEEF;

struct Case {
  int destWidth;
  std::vector<uint32_t> expected;
};

TEST(ColumnWidenerTest, RowsAreWidenedByTheNearestColumn) {
  const std::vector<uint32_t> row = {A, B, C};
  const Case cases[] = {
      {3, {A, B, C}},
      {6, {A, A, B, B, C, C}},
      {9, {A, A, A, B, B, B, C, C, C}},
      {7, {A, A, B, B, B, C, C}},  // not a whole scale: the column under each centre
      {2, {A, C}},                 // narrower than the source: columns dropped
  };
  for (const Case& c : cases) {
    const ColumnWidener widener(3, c.destWidth);
    std::vector<uint32_t> out(static_cast<size_t>(c.destWidth) + 2, Guard);
    widener.Widen(row.data(), out.data());
    for (size_t x = 0; x < out.size(); ++x) {
      const uint32_t expected = x < c.expected.size() ? c.expected[x] : Guard;
      ASSERT_EQ(out[x], expected) << "width " << c.destWidth << ": first differing pixel at x = " << x;
    }
  }
}

}  // namespace
