// The comparison's table and targets, from the measured repetitions.
#include "Summary.h"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

// The format must take exactly one double; text past 63 characters would be cut off by snprintf.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// 1.23 us, 45.6 ns, 7.89 ms: three significant digits or so.
std::string Time(double ns) {
  // The unit is chosen before rounding, so 999.96 ns prints as "1000.0 ns" rather than moving up
  // to "1.00 us".
  if (ns >= 1e6) return Format("%.2f ms", ns / 1e6);
  if (ns >= 1e3) return Format("%.2f us", ns / 1e3);
  return Format("%.1f ns", ns);
}

std::string RatioText(double ratio) { return Format(ratio >= 10 ? "%.0f" : "%.2f", ratio); }

// 5 ms in nanoseconds, the unit of the estimates; CheckTargets spells the same limit out in its
// target text, so change both together.
constexpr double FiguresLimitNs = 5e6;
constexpr double PolygonLimit = 0.4;  // of OpenCV's time

}  // namespace

std::optional<double> Measurements::Estimate(const std::string& name) const {
  const auto found = samples_.find(name);
  if (found == samples_.end() || found->second.empty()) return std::nullopt;
  // Sorts a copy, which leaves the stored samples in the order they were added.
  std::vector<double> times = found->second;
  std::sort(times.begin(), times.end());
  // The faster half, the middle one among them included for an odd count.
  const size_t fast = (times.size() + 1) / 2;
  // Nine repetitions give fast = 5 and so times[2], the third fastest; four give fast = 2 and the
  // mean of times[0] and times[1]. A single sample is its own estimate.
  return fast % 2 == 1 ? times[fast / 2] : (times[fast / 2 - 1] + times[fast / 2]) / 2;
}

std::optional<double> Measurements::Ratio(const std::string& ours, const std::string& yardstick) const {
  const std::optional<double> a = Estimate(ours), b = Estimate(yardstick);
  // A zero yardstick time counts as missing, since dividing by it would give no usable ratio.
  if (!a || !b || *b <= 0) return std::nullopt;
  return *a / *b;
}

const std::vector<std::string>& Primitives() {
  // Estimates are looked up by exact name, so these must match the registered names, argument
  // suffixes such as "/34" included. CheckTargets also sets an OpenCV target for each entry, so a
  // name added here without an OpenCV counterpart fails `targets`.
  static const std::vector<std::string> names = {
      "BM_ClearDevice",     "BM_BarSolid/100x10", "BM_BarSolid/400x300", "BM_BarPattern/400x300",
      "BM_Line/1",          "BM_Line/3",          "BM_Circle/1",         "BM_Circle/3",
      "BM_FillEllipse",     "BM_PieSlice",        "BM_FillPoly/34",      "BM_FillPolyPattern/34",
      "BM_FloodFillCircle", "BM_FloodFillScreen", "BM_OutTextXY",
  };
  return names;
}

const std::vector<std::string>& TableRows() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> rows;
    for (const std::string& primitive : Primitives()) {
      rows.push_back(primitive);
      // Added here and not in Primitives, which keeps it in the table without giving it an OpenCV
      // target of its own.
      if (primitive == "BM_FloodFillCircle") rows.push_back("BM_FloodFillCircle/SmallScreen");
    }
    rows.push_back("BM_Figures/300");
    // The terminal's outputs: symbols, sixel, kitty, sixel through tmux.
    for (const char* output : {"0", "1", "2", "3"}) rows.push_back(std::string("BM_TerminalFrame/") + output);
    rows.push_back("BM_TerminalPolygon/0");
    return rows;
  }();
  return names;
}

void PrintTable(const Measurements& measured, std::ostream& out) {
  out << "| benchmark | ours |";
  for (const std::string& y : Yardsticks) out << ' ' << y << " | ours/" << y << " |";
  out << "\n|---|--:|";
  // Two columns per yardstick, matching the header above and the cells below; Markdown needs the
  // counts to agree.
  for (size_t i = 0; i < Yardsticks.size(); ++i) out << "--:|--:|";
  out << '\n';
  for (const std::string& row : TableRows()) {
    const std::optional<double> ours = measured.Estimate(row);
    out << "| " << row << " | " << (ours ? Time(*ours) : "-") << " |";
    for (const std::string& y : Yardsticks) {
      const std::string theirs = y + "/" + row;
      const std::optional<double> time = measured.Estimate(theirs);
      const std::optional<double> ratio = measured.Ratio(row, theirs);
      out << ' ' << (time ? Time(*time) : "-") << " | " << (ratio ? RatioText(*ratio) : "-") << " |";
    }
    out << '\n';
  }
}

std::vector<TargetResult> CheckTargets(const Measurements& measured) {
  std::vector<TargetResult> results;
  auto ratioAtMost = [&](const std::string& ours, const std::string& yardstick, double limit) {
    // A limit of 1.0 drops the factor from the text; 1.5 reads "BM_ClearDevice <= 1.50 x
    // Memset/BM_ClearDevice".
    const std::string target = ours + " <= " + (limit == 1.0 ? "" : RatioText(limit) + " x ") + yardstick;
    const std::optional<double> ratio = measured.Ratio(ours, yardstick);
    // A missing measurement is a failure, so running `targets` with a filter that leaves out
    // either side makes the program exit with 1.
    if (!ratio) return results.push_back({target, "not measured", false});
    // The unrounded ratio is compared: 1.004 against a limit of 1.0 prints "ratio 1.00" and still
    // fails.
    results.push_back({target, "ratio " + RatioText(*ratio), *ratio <= limit});
  };
  // Every primitive at most as slow as OpenCV's same work; the polygon fills, which
  // are the demo's largest, well below it.
  for (const std::string& primitive : Primitives()) {
    const bool polygon = primitive == "BM_FillPoly/34" || primitive == "BM_FillPolyPattern/34";
    ratioAtMost(primitive, "OpenCV/" + primitive, polygon ? PolygonLimit : 1.0);
  }
  ratioAtMost("BM_FillPoly/34", "Cairo/BM_FillPoly/34", 1.0);
  ratioAtMost("BM_ClearDevice", "Memset/BM_ClearDevice", 1.5);
  ratioAtMost("BM_BarSolid/400x300", "Memset/BM_BarSolid/400x300", 1.5);
  // The flood reads every pixel for the border before it writes it: twice memset's
  // traffic.
  ratioAtMost("BM_FloodFillScreen", "Memset/BM_FloodFillScreen", 2.0);

  // Independent of the screen size: the same flood costs the same on 1024x768 as on
  // 320x200, within what the noise allows.
  {
    const std::string target = "BM_FloodFillCircle within 0.8 to 1.25 x BM_FloodFillCircle/SmallScreen";
    // Both names are ours here; the small screen's flood stands in the yardstick's place.
    const std::optional<double> ratio = measured.Ratio("BM_FloodFillCircle", "BM_FloodFillCircle/SmallScreen");
    if (!ratio) results.push_back({target, "not measured", false});
    else results.push_back({target, "ratio " + RatioText(*ratio), *ratio >= 0.8 && *ratio <= 1.25});
  }
  {
    const std::string target = "BM_Figures/300 < 5 ms";
    // An absolute time, not a ratio, so this result depends on the speed of the machine.
    const std::optional<double> time = measured.Estimate("BM_Figures/300");
    if (!time) results.push_back({target, "not measured", false});
    else results.push_back({target, Time(*time), *time < FiguresLimitNs});
  }
  return results;
}

bool PrintTargets(const std::vector<TargetResult>& results, std::ostream& out) {
  bool all = true;
  for (const TargetResult& r : results) {
    out << (r.pass ? "PASS " : "FAIL ") << r.target << ": " << r.value << '\n';
    // Failing does not end the loop, so the remaining targets are still printed. An empty list
    // counts as passed.
    all = all && r.pass;
  }
  return all;
}

}  // namespace bench
