// BM_WindowFrame: what the window display does with a whole new 1024x768x256 screen
// (a mode change, a cleared screen): turn it into the frame its outputs draw. Arg 743:
// averaged down to 990x743 (1024x768 on a 1366x768 desktop under a window manager);
// arg 768: at one PC pixel per pixel, rows copied. A figure of the random display changes
// a part of the rows and costs a part of this.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/window/StretchedFrame.h"

namespace bench {
namespace {

void BM_WindowFrame(benchmark::State& state) {
  const int height = static_cast<int>(state.range(0));
  const int width = height * 4 / 3;
  std::vector<dos::Rgb> palette(256);
  for (int i = 0; i < 256; ++i) palette[static_cast<size_t>(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
  std::vector<uint8_t> screens[2] = {std::vector<uint8_t>(1024 * 768), std::vector<uint8_t>(1024 * 768)};
  for (size_t i = 0; i < screens[0].size(); ++i) {
    screens[0][i] = static_cast<uint8_t>(i * 31 + i / 1024);
    screens[1][i] = static_cast<uint8_t>(i * 17 + 3);
  }
  window::StretchedFrame frame;
  int which = 0;
  for (auto _ : state) {
    which ^= 1;
    const window::RowSpan rows = frame.Update({1024, 768, screens[which].data(), &palette}, width, height);
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{1024} * 768);
}
BENCHMARK(BM_WindowFrame)->Arg(743)->Arg(768)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
