// The figures end to end: the calls of every figure against the figure model replayed
// from the seed, with their times; the colour and pattern rule over many figures on
// adapters of 16 and 2 colours; the polygon display's period; and the caption's place
// in the framebuffer before and after a help screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DemoHarness.h"
#include "FigureModel.h"

namespace demotest {
namespace {

using bgi::AdapterKind;

struct Expected {
  uint64_t clockMs;
  std::string call;
};

void Append(std::vector<Expected>& expected, uint64_t clockMs, const std::vector<std::string>& calls) {
  for (const std::string& call : calls) expected.push_back({clockMs, call});
}

// Compares from the first actual line equal to the first expected one; names the first
// line that differs.
void ExpectTraceFrom(const DemoRun& run, const std::vector<Expected>& expected) {
  ASSERT_FALSE(expected.empty());
  const std::vector<TraceLine> actual = run.TraceFrom(expected.front().call);
  for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
    if (i >= actual.size()) FAIL() << "trace ends at line " << i << "; expected " << expected[i].call;
    if (i >= expected.size()) FAIL() << "trace goes on at line " << i << ": " << actual[i].call;
    if (actual[i].call != expected[i].call || actual[i].clockMs != expected[i].clockMs) {
      FAIL() << "first difference at line " << i << ": expected " << expected[i].clockMs << " " << expected[i].call
             << "\n  got " << actual[i].clockMs << " " << actual[i].call;
    }
  }
}

TEST(FigureModelTest, RandomDisplayPaintsTheSeedsFiguresEvery125Ms) {
  constexpr uint32_t seed = 20240601;
  DemoRun run({.keys = "Enter", .seed = seed, .stopAfterMs = 40000});
  ASSERT_EQ(run.Reason(), dos::EndReason::StopAfter);
  FigureModel model(seed, 639, 479, 15);
  std::vector<Expected> expected{{0, "SetTextStyle 0 0 1"},
                                 {0, "SetTextJustify 1 2"},
                                 {0, "SetWriteMode 0"},
                                 {0, "SetViewPort 0 0 639 479 1"},
                                 {0, "ClearDevice"}};
  // 320 figures: 300, a clear, and 20 more before the stop at 40 s.
  for (uint64_t figure = 0; figure < 320; ++figure) {
    if (figure == 300) expected.push_back({37500, "ClearDevice"});
    Append(expected, figure * 125, model.RandomFigure());
  }
  ExpectTraceFrom(run, expected);
  for (int kind = 1; kind <= 9; ++kind) EXPECT_GT(model.KindCounts()[kind], 0) << "no figure of kind " << kind;
  // Both circle kinds drew their rare extra line at least once in this run.
  EXPECT_FALSE(run.Calls("LineTo").empty());
}

TEST(FigureModelTest, PolygonDisplayPaintsACaptionedPolygonEveryTwoSeconds) {
  constexpr uint32_t seed = 777;
  DemoRun run({.keys = "Enter +1000 P +5000 Esc", .seed = seed});
  ASSERT_EQ(run.Status(), 0);
  FigureModel model(seed, 639, 479, 15);
  std::vector<Expected> expected{{0, "ClearDevice"}};
  for (uint64_t figure = 0; figure < 8; ++figure) Append(expected, figure * 125, model.RandomFigure());
  expected.push_back({1000, "SetLineStyle 0 0 3"});
  for (uint64_t at : {1000, 3000, 5000}) Append(expected, at, model.PolygonPicture(319, 469));
  expected.push_back({6000, "SetLineStyle 0 0 1"});
  expected.push_back({6000, "CloseGraph"});
  ExpectTraceFrom(run, expected);
}

// The picks of a run: each SetColor that a SetFillStyle follows.
struct Pick {
  int color;
  int pattern;
  int fillColor;
};

std::vector<Pick> Picks(const DemoRun& run) {
  std::vector<Pick> picks;
  const std::vector<TraceLine>& trace = run.Trace();
  for (size_t i = 0; i + 1 < trace.size(); ++i) {
    if (trace[i].Op() != "SetColor" || trace[i + 1].Op() != "SetFillStyle") continue;
    Pick pick{};
    std::istringstream(trace[i].call.substr(9)) >> pick.color;
    std::istringstream(trace[i + 1].call.substr(13)) >> pick.pattern >> pick.fillColor;
    picks.push_back(pick);
  }
  return picks;
}

struct RuleCase {
  const char* name;
  AdapterKind adapter;
  int maxColor;
  std::string keys;
};

class ColourRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(ColourRuleTest, EveryFigureDiffersFromTheOneBefore) {
  const RuleCase& c = GetParam();
  DemoRun run({.keys = c.keys, .seed = 99, .adapter = c.adapter});
  ASSERT_EQ(run.Status(), 0);
  const std::vector<Pick> picks = Picks(run);
  // Well over a thousand figures: the picker never waits for a colour that cannot come.
  ASSERT_GT(picks.size(), 1000u);
  std::set<int> colors, patterns;
  for (size_t i = 0; i < picks.size(); ++i) {
    const Pick& pick = picks[i];
    ASSERT_GE(pick.color, 1) << "pick " << i;
    ASSERT_LE(pick.color, c.maxColor) << "pick " << i;
    ASSERT_GE(pick.pattern, 1) << "pick " << i;
    ASSERT_LE(pick.pattern, 11) << "pick " << i;
    ASSERT_EQ(pick.fillColor, pick.color) << "pick " << i;
    if (i > 0) {
      ASSERT_NE(pick.pattern, picks[i - 1].pattern) << "pick " << i;
      if (c.maxColor > 1) {
        ASSERT_NE(pick.color, picks[i - 1].color) << "pick " << i;
      }
    }
    colors.insert(pick.color);
    patterns.insert(pick.pattern);
  }
  EXPECT_EQ(colors.size(), static_cast<size_t>(c.maxColor));
  EXPECT_EQ(patterns.size(), 11u);
}

// Random display, polygon display and help screens in one run: the history lasts.
const std::string MixedKeys = "Enter +60000 P +20000 H +500 x +20000 x +60000 h +500 y +30000 Esc";

INSTANTIATE_TEST_SUITE_P(
    Adapters, ColourRuleTest,
    testing::Values(RuleCase{"Vga16Colours", AdapterKind::Svga, 15, MixedKeys},
                    RuleCase{"Ega16Colours", AdapterKind::Ega, 15, "Enter +180000 Esc"},
                    RuleCase{"Cga2Colours", AdapterKind::Cga, 1, MixedKeys},
                    RuleCase{"Herc2Colours", AdapterKind::Herc, 1, "Enter +180000 Esc"}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// The caption in the framebuffer: colour-14 pixels in its band, rows MaxY - 10 to
// MaxY - 3, at columns from `fromX` on only.
struct CaptionCase {
  const char* name;
  std::string keys;
  uint64_t stopAfterMs;
  bool centred;
};

class CaptionTest : public testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionTest, StandsWhereTheJustificationPutsIt) {
  const CaptionCase& c = GetParam();
  DemoRun run({.keys = c.keys, .seed = 31, .stopAfterMs = c.stopAfterMs});
  ASSERT_EQ(run.Reason(), dos::EndReason::StopAfter);
  const std::vector<std::string> colors = run.Calls("SetColor");
  const std::vector<std::string> captions = run.Calls("OutTextXY");
  ASSERT_FALSE(captions.empty());
  // The polygon under the caption is not itself in colour 14, so colour 14 is the caption.
  ASSERT_GE(colors.size(), 2u);
  ASSERT_NE(colors[colors.size() - 2], "SetColor 14") << "choose another seed";
  const std::string& caption = captions.back();
  ASSERT_EQ(caption.rfind("OutTextXY 319 469 \"", 0), 0u) << caption;
  const int textWidth = 8 * static_cast<int>(caption.size() - std::string("OutTextXY 319 469 \"\"").size());
  const int left = c.centred ? 319 - textWidth / 2 : 319;

  const dos::Video& video = run.Video();
  ASSERT_TRUE(video.Graphics());
  ASSERT_EQ(video.Width(), 640);
  int minX = video.Width(), maxX = -1;
  for (int y = 0; y < video.Height(); ++y) {
    for (int x = 0; x < video.Width(); ++x) {
      if (video.Pixels()[y * video.Width() + x] != 14) continue;
      ASSERT_GE(y, 469) << "colour 14 at " << x << "," << y;
      ASSERT_LE(y, 476) << "colour 14 at " << x << "," << y;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  }
  // The first glyph's cell holds the leftmost pixel, the last glyph's the rightmost.
  EXPECT_GE(minX, left);
  EXPECT_LT(minX, left + 8);
  EXPECT_LT(maxX, left + textWidth);
  EXPECT_GE(maxX, left + textWidth - 8);
}

INSTANTIATE_TEST_SUITE_P(
    HelpScreens, CaptionTest,
    testing::Values(CaptionCase{"BeforeAnyHelp", "Enter +1000 P", 1500, true},
                    CaptionCase{"AfterHelpFromPolygon", "Enter +1000 P +500 H +500 x", 2500, false},
                    CaptionCase{"AfterHelpFromRandom", "Enter +1000 H +500 x +1000 P", 3000, false}),
    [](const testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace demotest
