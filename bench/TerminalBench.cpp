// BM_TerminalFrame: what the terminal display does after each figure of the random
// display, on a terminal of 160x50 cells in true colour with block symbols: the
// renderer compares the framebuffer with the last frame, converts the cells that
// changed and appends the bytes that bring the terminal up to date. The bytes go to a
// string, which the benchmark empties; the figure itself is painted outside the timing.
// After every 300 figures the screen is cleared and drawn whole, as the display does,
// also outside the timing.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchPc.h"
#include "displays/RandomDisplay.h"
#include "app/ProgramState.h"
#include "graphics/ScreenSetup.h"
#include "platform/bgi/Graph.h"
#include "platform/dos/Dos.h"
#include "host/terminal/Renderer.h"

namespace bench {
namespace {

constexpr int FiguresPerScreen = 300;

void BM_TerminalFrame(benchmark::State& state) {
  BenchPc pc;
  ProgramState = ProgramStateRecord{};
  SetUpScreen();
  host::terminal::RenderSetup setup;
  setup.depth = host::terminal::ColorDepth::TrueColor;
  setup.pixels = host::terminal::PixelMode::Symbols;
  setup.columns = 160;
  setup.rows = 50;
  host::terminal::Renderer renderer(setup);
  std::string out;
  int figures = 0;
  int64_t bytes = 0, cells = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (figures % FiguresPerScreen == 0) {
      ClearDevice();
      renderer.Render(pc.Video(), out);
      out.clear();
    }
    PaintRandomFigure();
    ++figures;
    state.ResumeTiming();
    renderer.Render(pc.Video(), out);
    bytes += static_cast<int64_t>(out.size());
    cells += renderer.ConvertedCells();
    out.clear();
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.counters["cells"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TerminalFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
