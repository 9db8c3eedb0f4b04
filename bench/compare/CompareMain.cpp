// kfr_bench_compare: our benchmarks and the same work in OpenCV, cairo, memset and the
// raster layer, in one process, then a table of ratios, and in `targets` mode the
// performance targets after it.
//
//   kfr_bench_compare [table|targets] [Google Benchmark flags]
//
// Every benchmark runs as several repetitions interleaved in random order with all the
// others, so that a slow spell of a shared machine falls on all of them alike; each
// benchmark's estimate is the median of its faster half. Unless the flags say otherwise:
// 9 repetitions of at least 0.05 s each. `targets` exits with 1 when a target fails.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "Summary.h"

namespace {

// Keeps each repetition's CPU time per iteration; shows a dot a run on stderr.
class Collector : public benchmark::BenchmarkReporter {
 public:
  explicit Collector(bench::Measurements& measured) : measured_(measured) {}
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      measured_.Add(run.benchmark_name(), run.cpu_accumulated_time / static_cast<double>(run.iterations) * 1e9);
      std::cerr << '.' << std::flush;
    }
  }
  void Finalize() override { std::cerr << '\n'; }

 private:
  bench::Measurements& measured_;
};

bool HasFlag(const std::vector<std::string>& args, const std::string& flag) {
  for (const std::string& arg : args) {
    if (arg.rfind(flag + "=", 0) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = "table";
  std::vector<std::string> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i == 1 && (arg == "table" || arg == "targets")) mode = arg;
    else args.push_back(arg);
  }
  if (!HasFlag(args, "--benchmark_repetitions")) args.push_back("--benchmark_repetitions=9");
  if (!HasFlag(args, "--benchmark_min_time")) args.push_back("--benchmark_min_time=0.05");
  if (!HasFlag(args, "--benchmark_enable_random_interleaving")) {
    args.push_back("--benchmark_enable_random_interleaving=true");
  }
  std::vector<char*> raw;
  for (std::string& arg : args) raw.push_back(arg.data());
  int count = static_cast<int>(raw.size());
  benchmark::Initialize(&count, raw.data());
  if (benchmark::ReportUnrecognizedArguments(count, raw.data())) return 2;

  bench::Measurements measured;
  Collector collector(measured);
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  bench::PrintTable(measured, std::cout);
  if (mode == "table") return 0;
  std::cout << '\n';
  return bench::PrintTargets(bench::CheckTargets(measured), std::cout) ? 0 : 1;
}
