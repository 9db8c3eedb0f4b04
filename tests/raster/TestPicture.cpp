// Test canvases with guard bytes, and picture comparison with a readable report.
#include "TestPicture.h"

#include <algorithm>
#include <sstream>

namespace rastertest {

// Gives the raster tests 8-bit canvases inside a larger guarded buffer and compares them with text
// pictures or with each other. The constructor fills the whole buffer with GuardByte, then its
// middle with the background, and canvas_ points at that middle, so GuardsIntact can notice writes
// just outside the pixels. Render and Matches both go through ColorChar, and FromPicture reverses
// it for colours 0 to 15. SameAs compares the raw values instead.
TestCanvas::TestCanvas(int width, int height, uint8_t background)
    : buffer_(static_cast<size_t>(width) * height + 2 * Guard, GuardByte) {
  std::fill(buffer_.begin() + Guard, buffer_.end() - Guard, background);
  canvas_ = {buffer_.data() + Guard, width, height};
}

// canvas_ must point into this object's own buffer; a memberwise copy would go on drawing into the
// other's pixels.
TestCanvas::TestCanvas(const TestCanvas& other) : buffer_(other.buffer_) {
  canvas_ = {buffer_.data() + Guard, other.canvas_.width, other.canvas_.height};
}

bool TestCanvas::GuardsIntact() const {
  auto intact = [](auto first, auto last) {
    return std::all_of(first, last, [](uint8_t b) { return b == GuardByte; });
  };
  return intact(buffer_.begin(), buffer_.begin() + Guard) && intact(buffer_.end() - Guard, buffer_.end());
}

DrawState TestCanvas::State() const {
  DrawState state;
  state.view = {0, 0, canvas_.width - 1, canvas_.height - 1, true};
  return state;
}

char ColorChar(uint8_t color) {
  if (color == 0) return '.';
  if (color < 10) return static_cast<char>('0' + color);
  if (color < 16) return static_cast<char>('a' + color - 10);
  // Colours from 16 up share one character, so Matches cannot tell them apart; SameAs can.
  return '?';
}

std::string Render(const TestCanvas& canvas) {
  std::string out;
  for (int y = 0; y < canvas.Height(); ++y) {
    out += "  \"";
    for (int x = 0; x < canvas.Width(); ++x) out += ColorChar(canvas.At(x, y));
    out += "\"\n";
  }
  return out;
}

::testing::AssertionResult Matches(const TestCanvas& actual, const std::vector<std::string>& expected) {
  // Checking the row count here, and each row's length below, keeps expected[y][x] in range.
  if (static_cast<int>(expected.size()) != actual.Height()) {
    return ::testing::AssertionFailure() << "expected picture has " << expected.size() << " rows, canvas "
                                         << actual.Height();
  }
  for (int y = 0; y < actual.Height(); ++y) {
    if (static_cast<int>(expected[y].size()) != actual.Width()) {
      return ::testing::AssertionFailure() << "expected row " << y << " has " << expected[y].size()
                                           << " columns, canvas " << actual.Width();
    }
    for (int x = 0; x < actual.Width(); ++x) {
      const char got = ColorChar(actual.At(x, y));
      if (got != expected[y][x]) {
        return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << "): expected '"
                                             << expected[y][x] << "', got '" << got << "'; actual picture:\n"
                                             << Render(actual);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameAs(const TestCanvas& actual, const TestCanvas& expected) {
  for (int y = 0; y < actual.Height(); ++y) {
    for (int x = 0; x < actual.Width(); ++x) {
      if (actual.At(x, y) != expected.At(x, y)) {
        std::ostringstream report;
        // The int casts print numbers; a uint8_t would be streamed as a character.
        report << "first difference at (" << x << ", " << y << "): expected " << int(expected.At(x, y))
               << ", got " << int(actual.At(x, y));
        if (actual.Width() <= 80 && actual.Height() <= 60) {
          report << "\nexpected:\n" << Render(expected) << "actual:\n" << Render(actual);
        }
        return ::testing::AssertionFailure() << report.str();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TestCanvas FromPicture(const std::vector<std::string>& picture) {
  // The first row sets the width, so the picture needs at least one row, and no row may be shorter
  // than the first.
  TestCanvas canvas(static_cast<int>(picture[0].size()), static_cast<int>(picture.size()));
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const char c = picture[y][x];
      // '.' is tested first because it comes before '0' in ASCII and would otherwise give -2. 'c'
      // gives 99 - 97 + 10 = 12.
      canvas.Set(x, y, c == '.' ? 0 : c <= '9' ? c - '0' : c - 'a' + 10);
    }
  }
  return canvas;
}

}  // namespace rastertest
