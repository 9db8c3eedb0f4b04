// What the comparison program makes of its measurements: every repetition's time per
// iteration, by benchmark name; an estimate per benchmark that shrugs off the noise of
// a shared machine (the median of the faster half of the repetitions); the table of our
// benchmarks as ratios to the same work in OpenCV, cairo, memset and the raster layer;
// and the performance targets, each PASS or FAIL.
//
// Names: ours are "BM_...", the same work elsewhere is "<Yardstick>/BM_...".
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

class Measurements {
 public:
  void Add(const std::string& name, double nanoseconds) { samples_[name].push_back(nanoseconds); }
  // The median of the faster half of the repetitions; nothing when never measured.
  std::optional<double> Estimate(const std::string& name) const;
  // Ours over the yardstick's; nothing when either is missing.
  std::optional<double> Ratio(const std::string& ours, const std::string& yardstick) const;
  bool Has(const std::string& name) const { return samples_.count(name) != 0; }

 private:
  std::map<std::string, std::vector<double>> samples_;
};

// The yardsticks, as the prefixes of their benchmarks' names.
inline const std::vector<std::string> Yardsticks = {"OpenCV", "Cairo", "Memset", "Raster"};

// Our benchmarks in the table's order: the primitives, then the whole display's work.
const std::vector<std::string>& Primitives();
const std::vector<std::string>& TableRows();

// A Markdown table: per row our time, and per yardstick its time and our ratio to it.
void PrintTable(const Measurements& measured, std::ostream& out);

struct TargetResult {
  std::string target;  // what is required
  std::string value;   // what was measured
  bool pass = false;
};
std::vector<TargetResult> CheckTargets(const Measurements& measured);
// One line a target, PASS or FAIL first; true when all pass.
bool PrintTargets(const std::vector<TargetResult>& results, std::ostream& out);

}  // namespace bench
