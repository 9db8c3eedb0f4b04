// BM_TerminalFrame: what the terminal display does after each figure of the random
// display: the renderer compares the framebuffer with the last frame, converts what
// changed and appends the bytes that bring the terminal up to date. Three outputs:
//   /0 symbols (block and sextant) at 160x50 cells, true colour;
//   /1 sixel images, /2 kitty images, on a 1280x800-pixel terminal (128x40 cells of
//   10x20 pixels, and the free last row); /3 the sixel images through tmux's
//   passthrough, wrapped and placed at a pane below a status line. The bytes go to a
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
  const int output = static_cast<int>(state.range(0));
  setup.pixels = output == 0   ? host::terminal::PixelMode::Symbols
                 : output == 2 ? host::terminal::PixelMode::Kitty
                               : host::terminal::PixelMode::Sixel;
  if (output == 3) setup.route = host::terminal::ImageRoute{true, 1, 0};
  setup.columns = output == 0 ? 160 : 128;
  setup.rows = output == 0 ? 50 : 41;
  if (output != 0) {
    setup.cellWidthPx = 10;
    setup.cellHeightPx = 20;
  }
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
    cells += output == 0 ? renderer.ConvertedCells() : renderer.SentTiles();
    out.clear();
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  // Cells converted (symbols) or image tiles sent (sixel, kitty) per figure.
  state.counters[output == 0 ? "cells" : "tiles"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kAvgIterations);
  state.SetLabel(output == 0   ? "symbols 160x50"
                 : output == 1 ? "sixel 1280x800"
                 : output == 2 ? "kitty 1280x800"
                               : "sixel 1280x800 through tmux");
}
BENCHMARK(BM_TerminalFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
