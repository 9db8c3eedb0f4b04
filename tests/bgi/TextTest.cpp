// OutTextXY with the built-in 8x8 font: placement for every justification, both
// directions, larger sizes, clipping and transparency. The pictures use the CP437 block
// characters, whose glyphs are the same in every PC font: DC the lower half of the
// cell, DD the left half, DB all of it.
#include <gtest/gtest.h>

#include "TestPc.h"

namespace bgitest {
namespace {

class TextTest : public testing::Test {
 protected:
  void SetUp() override {
    pc_.RegisterImages();
    ASSERT_EQ(pc_.Init(VGA, 2), grOk);
    SetColor(14);
  }
  TestPc pc_;
};

// "\xDC\xDD" at size 1, horizontal: 16 x 8, with a margin of one pixel all round.
const std::vector<std::string> LowerThenLeft = {
    "..................",
    ".........EEEE.....",
    ".........EEEE.....",
    ".........EEEE.....",
    ".........EEEE.....",
    ".EEEEEEEEEEEE.....",
    ".EEEEEEEEEEEE.....",
    ".EEEEEEEEEEEE.....",
    ".EEEEEEEEEEEE.....",
    "..................",
};

struct JustifyCase {
  uint16_t horizontal, vertical;
  int left, top;  // where the text's box starts for the anchor (100, 50)
};

TEST_F(TextTest, EveryJustificationPlacesTheBox) {
  const JustifyCase cases[] = {
      {0, 2, 100, 50}, {1, 2, 92, 50}, {2, 2, 84, 50},  // top
      {0, 1, 100, 46}, {1, 1, 92, 46}, {2, 1, 84, 46},  // centre
      {0, 0, 100, 42}, {1, 0, 92, 42}, {2, 0, 84, 42},  // bottom
  };
  for (const JustifyCase& c : cases) {
    SCOPED_TRACE("justify " + std::to_string(c.horizontal) + " " + std::to_string(c.vertical));
    ClearDevice();
    SetTextJustify(c.horizontal, c.vertical);
    OutTextXY(100, 50, "\xDC\xDD");
    EXPECT_EQ(CompareRegion(pc_.Video(), c.left - 1, c.top - 1, LowerThenLeft), "");
    EXPECT_EQ(NonZeroOutside(pc_.Video(), c.left, c.top, 16, 8), 0);
  }
}

TEST_F(TextTest, DefaultsAreLeftAndTop) {
  OutTextXY(100, 50, "\xDC\xDD");
  EXPECT_EQ(CompareRegion(pc_.Video(), 99, 49, LowerThenLeft), "");
}

TEST_F(TextTest, RelativeToTheViewport) {
  SetViewPort(60, 30, 300, 200, true);
  OutTextXY(40, 20, "\xDC\xDD");
  EXPECT_EQ(CompareRegion(pc_.Video(), 99, 49, LowerThenLeft), "");
}

TEST_F(TextTest, VerticalTextReadsUpwards) {
  // The first character at the bottom, each turned a quarter counter-clockwise: the
  // lower half becomes the right half, the left half the lower half.
  const std::vector<std::string> picture = {
      "..........",
      "..........", "..........", "..........", "..........",
      ".EEEEEEEE.", ".EEEEEEEE.", ".EEEEEEEE.", ".EEEEEEEE.",
      ".....EEEE.", ".....EEEE.", ".....EEEE.", ".....EEEE.",
      ".....EEEE.", ".....EEEE.", ".....EEEE.", ".....EEEE.",
      "..........",
  };
  SetTextStyle(0, 1, 1);
  OutTextXY(100, 50, "\xDC\xDD");
  EXPECT_EQ(CompareRegion(pc_.Video(), 99, 49, picture), "");
  EXPECT_EQ(NonZeroOutside(pc_.Video(), 100, 50, 8, 16), 0);
  // Centred both ways, the 8 x 16 box is centred on the anchor.
  ClearDevice();
  SetTextJustify(1, 1);
  OutTextXY(100, 50, "\xDC\xDD");
  EXPECT_EQ(CompareRegion(pc_.Video(), 95, 41, picture), "");
}

TEST_F(TextTest, SizeScalesEachGlyphPixel) {
  SetTextStyle(0, 0, 2);
  OutTextXY(10, 20, "\xDC");
  std::vector<std::string> picture(18, std::string(18, '.'));
  for (int row = 9; row <= 16; ++row) picture[static_cast<size_t>(row)] = "." + std::string(16, 'E') + ".";
  EXPECT_EQ(CompareRegion(pc_.Video(), 9, 19, picture), "");
  EXPECT_EQ(NonZeroOutside(pc_.Video(), 10, 20, 16, 16), 0);
}

TEST_F(TextTest, ClippedToTheViewport) {
  SetViewPort(10, 10, 20, 14, true);
  OutTextXY(-3, 2, "\xDB\xDB");  // the screen box (7, 12) to (22, 19)
  const std::vector<std::string> picture = {
      ".............", ".............",
      "..EEEEEEEEEEE", "..EEEEEEEEEEE", "..EEEEEEEEEEE",
      ".............",
  };
  EXPECT_EQ(CompareRegion(pc_.Video(), 8, 10, picture), "");
  EXPECT_EQ(NonZeroOutside(pc_.Video(), 10, 12, 11, 3), 0);
}

TEST_F(TextTest, UnclippedStopsAtTheScreenEdge) {
  SetViewPort(600, 400, 639, 479, false);
  OutTextXY(35, 75, "\xDB\xDB\xDB");  // from (635, 475) on, mostly off the screen
  EXPECT_EQ(NonZeroOutside(pc_.Video(), 635, 475, 5, 5), 0);
  std::vector<std::string> corner(5, "EEEEE");
  EXPECT_EQ(CompareRegion(pc_.Video(), 635, 475, corner), "");
  // Wholly off the screen, and far off: nothing, and no trouble.
  OutTextXY(-32000, -32000, std::string(255, '\xDB'));
  OutTextXY(32000, 32000, "\xDB");
  EXPECT_EQ(NonZeroOutside(pc_.Video(), 635, 475, 5, 5), 0);
}

TEST_F(TextTest, ZeroBitsLeaveWhatIsThere) {
  SetFillStyle(1, 2);
  Bar(0, 0, 9, 9);
  OutTextXY(1, 1, "\xDD");
  const std::vector<std::string> picture = {
      "2222222222", "2EEEE22222", "2EEEE22222", "2EEEE22222", "2EEEE22222",
      "2EEEE22222", "2EEEE22222", "2EEEE22222", "2EEEE22222", "2222222222",
  };
  EXPECT_EQ(CompareRegion(pc_.Video(), 0, 0, picture), "");
}

TEST_F(TextTest, ColourAboveTheMaximumIsTheMaximum) {
  TestPc mono({bgi::AdapterKind::Herc, 1024});
  mono.RegisterImages();
  ASSERT_EQ(mono.Init(HercMono, 0), grOk);
  SetColor(14);
  OutTextXY(0, 0, "\xDB");
  EXPECT_EQ(CompareRegion(mono.Video(), 0, 0, std::vector<std::string>(8, "11111111.")), "");
}

}  // namespace
}  // namespace bgitest
