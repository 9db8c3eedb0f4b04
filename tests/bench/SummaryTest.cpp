// The comparison's summary: which repetitions count, what the ratios are, and that each
// target passes exactly up to its limit and fails when its numbers are missing.
#include <gtest/gtest.h>

#include <sstream>

#include "Summary.h"

namespace {

using bench::Measurements;

// Feeds hand-made times to Measurements and checks what is derived from them: the estimate, the
// ratio, the verdict on each target and the printed table. The target tests start from AllPassing,
// a full set of times in which every target holds, and change a single time, so a verdict that
// turns can be put down to that one benchmark. Find then picks the wanted result out of the list
// by the start of its text.
TEST(Estimate, IsTheMedianOfTheFasterHalf) {
  struct Case {
    std::vector<double> times;
    double expected;
  } cases[] = {
      {{5}, 5},
      {{9, 1}, 1},                  // the faster one of two
      {{7, 3, 100}, 5},             // faster half 3, 7
      {{40, 10, 30, 20}, 15},       // faster half 10, 20
      {{50, 1, 2, 900, 3}, 2},      // faster half 1, 2, 3; a slow outlier changes nothing
      {{4, 4, 4, 4, 4, 4, 4}, 4},
  };
  for (const Case& c : cases) {
    Measurements m;
    for (double t : c.times) m.Add("BM_X", t);
    EXPECT_DOUBLE_EQ(*m.Estimate("BM_X"), c.expected) << ::testing::PrintToString(c.times);
  }
  // Without any time there is no median, so the optional comes back empty instead of holding a
  // zero.
  EXPECT_FALSE(Measurements{}.Estimate("BM_X").has_value());
}

TEST(Ratio, DividesTheEstimatesAndNeedsBoth) {
  Measurements m;
  m.Add("BM_X", 30);
  m.Add("OpenCV/BM_X", 60);
  // A zero estimate cannot be a divisor: the ratio against it has to be missing, not infinite.
  m.Add("Zero/BM_X", 0);
  EXPECT_DOUBLE_EQ(*m.Ratio("BM_X", "OpenCV/BM_X"), 0.5);
  EXPECT_FALSE(m.Ratio("BM_X", "Cairo/BM_X").has_value());
  EXPECT_FALSE(m.Ratio("BM_Y", "OpenCV/BM_X").has_value());
  EXPECT_FALSE(m.Ratio("BM_X", "Zero/BM_X").has_value());
}

// Every benchmark that a target names, at a time that passes every target, but for
// `changed`, which takes `time`.
Measurements AllPassing(const std::string& changed = "", double time = 0) {
  Measurements m;
  // The lambda swaps in `time` at the moment of adding, so `changed` must be spelled exactly like
  // a name added below, or the set stays all passing.
  auto add = [&](const std::string& name, double t) { m.Add(name, name == changed ? time : t); };
  for (const std::string& p : bench::Primitives()) {
    add(p, 100);
    // Polygon fills are held to 0.40 of OpenCV's time, so 300 gives a limit of 120 and the 100
    // above passes; with 200 the limit would be 80. The prefix test takes in BM_FillPolyPattern as
    // well.
    add("OpenCV/" + p, p.rfind("BM_FillPoly", 0) == 0 ? 300 : 200);
  }
  add("Cairo/BM_FillPoly/34", 200);
  for (const char* fill : {"BM_ClearDevice", "BM_BarSolid/400x300", "BM_FloodFillScreen"}) {
    // At 90 the limits come out as whole numbers: 1.50 x 90 = 135 and 2.00 x 90 = 180.
    add(std::string("Memset/") + fill, 90);
  }
  add("BM_FloodFillCircle/SmallScreen", 100);
  // Times are in nanoseconds, so this is 2 ms against a limit of 5 ms.
  add("BM_Figures/300", 2e6);
  return m;
}

// Returns the first result whose target starts with `prefix`, or nullptr. The pointer leads into
// `results`, so the caller has to keep that vector in a variable for as long as it uses the
// result.
const bench::TargetResult* Find(const std::vector<bench::TargetResult>& results, const std::string& prefix) {
  for (const bench::TargetResult& r : results) {
    if (r.target.rfind(prefix, 0) == 0) return &r;
  }
  return nullptr;
}

TEST(Targets, AllPassWhenEverythingIsFastEnough) {
  const std::vector<bench::TargetResult> results = bench::CheckTargets(AllPassing());
  std::ostringstream out;
  EXPECT_TRUE(bench::PrintTargets(results, out)) << out.str();
  // Each primitive against OpenCV, FillPoly against cairo, three against memset, the
  // screen-size independence and the figures.
  EXPECT_EQ(results.size(), bench::Primitives().size() + 1 + 3 + 1 + 1);
  EXPECT_EQ(out.str().find("FAIL"), std::string::npos);
}

struct LimitCase {
  const char* benchmark;  // the time changed
  double time;
  const char* target;     // the start of the target that must come out as `pass`
  bool pass;
};

class TargetLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(TargetLimits, PassUpToTheLimitAndFailBeyond) {
  const LimitCase& c = GetParam();
  const std::vector<bench::TargetResult> results = bench::CheckTargets(AllPassing(c.benchmark, c.time));
  const bench::TargetResult* result = Find(results, c.target);
  ASSERT_NE(result, nullptr) << c.target;
  EXPECT_EQ(result->pass, c.pass) << result->target << ": " << result->value;
}

// The cases come mostly in pairs on either side of a limit. The circle's limit works both ways: 80
// and 125 are each a factor of 1.25 away from 100, so 79 and 126 fail. The figures' limit is
// strict, so exactly 5e6 fails.
INSTANTIATE_TEST_SUITE_P(
    Summary, TargetLimits,
    ::testing::Values(LimitCase{"BM_Line/1", 200, "BM_Line/1 <= OpenCV", true},
                      LimitCase{"BM_Line/1", 201, "BM_Line/1 <= OpenCV", false},
                      LimitCase{"Cairo/BM_FillPoly/34", 99, "BM_FillPoly/34 <= Cairo", false},
                      LimitCase{"BM_ClearDevice", 135, "BM_ClearDevice <= 1.50 x Memset", true},
                      LimitCase{"BM_ClearDevice", 136, "BM_ClearDevice <= 1.50 x Memset", false},
                      LimitCase{"BM_FloodFillScreen", 180, "BM_FloodFillScreen <= 2.00 x Memset", true},
                      LimitCase{"BM_FloodFillScreen", 181, "BM_FloodFillScreen <= 2.00 x Memset", false},
                      LimitCase{"BM_FillPoly/34", 120, "BM_FillPoly/34 <= 0.40 x OpenCV", true},
                      LimitCase{"BM_FillPoly/34", 121, "BM_FillPoly/34 <= 0.40 x OpenCV", false},
                      LimitCase{"BM_FillPolyPattern/34", 120, "BM_FillPolyPattern/34 <= 0.40 x OpenCV", true},
                      LimitCase{"BM_FillPolyPattern/34", 121, "BM_FillPolyPattern/34 <= 0.40 x OpenCV", false},
                      LimitCase{"BM_FillEllipse", 200, "BM_FillEllipse <= OpenCV", true},
                      LimitCase{"BM_FloodFillCircle/SmallScreen", 80, "BM_FloodFillCircle within", true},
                      LimitCase{"BM_FloodFillCircle/SmallScreen", 79, "BM_FloodFillCircle within", false},
                      LimitCase{"BM_FloodFillCircle/SmallScreen", 125, "BM_FloodFillCircle within", true},
                      LimitCase{"BM_FloodFillCircle/SmallScreen", 126, "BM_FloodFillCircle within", false},
                      LimitCase{"BM_Figures/300", 4.99e6, "BM_Figures/300 < 5 ms", true},
                      LimitCase{"BM_Figures/300", 5e6, "BM_Figures/300 < 5 ms", false}));

// A ratio with a side missing has no value, and that must count as a failure, or a benchmark that
// was not run would pass unnoticed.
TEST(Targets, AMissingMeasurementFails) {
  Measurements partial;
  partial.Add("BM_Figures/300", 1e6);
  const std::vector<bench::TargetResult> results = bench::CheckTargets(partial);
  const bench::TargetResult* line = Find(results, "BM_Line/3 <= OpenCV");
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->pass);
  EXPECT_EQ(line->value, "not measured");
  std::ostringstream out;
  EXPECT_FALSE(bench::PrintTargets(results, out));
  EXPECT_NE(out.str().find("FAIL BM_Line/3 <= OpenCV/BM_Line/3: not measured"), std::string::npos) << out.str();
}

// The unit follows the size of the time, and the ratio is the first time over the second: 500 /
// 1000 = 0.50. A column without a measurement shows a dash.
TEST(Table, ShowsTimesAndRatiosAndDashesForTheMissing) {
  Measurements m;
  m.Add("BM_Circle/1", 500);
  m.Add("OpenCV/BM_Circle/1", 1000);
  m.Add("BM_Figures/300", 2.5e6);
  std::ostringstream out;
  bench::PrintTable(m, out);
  EXPECT_NE(out.str().find("| BM_Circle/1 | 500.0 ns | 1.00 us | 0.50 | - | - |"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("| BM_Figures/300 | 2.50 ms | - |"), std::string::npos) << out.str();
}

}  // namespace
