// The memory's own speed, the yardstick of the fills: memset of exactly the bytes that
// ClearDevice and the solid bars write, and of the whole frame for the whole-screen
// flood fill, under the names of the benchmarks they measure with "Memset/" in front.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Work.h"

namespace bench {
namespace {

void Frame(benchmark::State& state) {
  std::vector<uint8_t> pixels(ScreenBytes);
  int turn = 0;
  for (auto _ : state) {
    std::memset(pixels.data(), FloodColors[turn ^= 1], pixels.size());
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScreenBytes));
}
BENCHMARK(Frame)->Name("Memset/BM_ClearDevice");
BENCHMARK(Frame)->Name("Memset/BM_FloodFillScreen");

void Rows(benchmark::State& state, BarSize size) {
  std::vector<uint8_t> pixels(ScreenBytes);
  for (auto _ : state) {
    uint8_t* row = pixels.data() + static_cast<size_t>(BarTop) * ScreenWidth + BarLeft;
    for (int y = 0; y < size.height; ++y, row += ScreenWidth) std::memset(row, FillColor, static_cast<size_t>(size.width));
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * size.width * size.height);
}
BENCHMARK_CAPTURE(Rows, 100x10, SmallBar)->Name("Memset/BM_BarSolid/100x10");
BENCHMARK_CAPTURE(Rows, 400x300, LargeBar)->Name("Memset/BM_BarSolid/400x300");

}  // namespace
}  // namespace bench
