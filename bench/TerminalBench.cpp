// BM_TerminalFrame: what the terminal display does after each figure of the random
// display: the stage compares the framebuffer with the last frame shown, the renderer
// converts what changed and appends the bytes that bring the terminal up to date. The outputs:
//   /0 symbols (block and sextant) at 160x50 cells, true colour;
//   /1 sixel images, /2 kitty images, on a 1280x800-pixel terminal (128x40 cells of
//   10x20 pixels, and the free last row); /3 the sixel images through tmux's
//   passthrough, wrapped and placed at a pane below a status line; /4 sixel and /5 kitty
//   images at 80x24 cells of 9x18 pixels, where the picture is averaged down to 552x414;
//   /6 iTerm2 images at 1280x800.
//   The bytes go to a string, which the benchmark empties; the figure itself is painted
//   outside the timing.
// The image modes also count the least their bytes could be (outside the timing): the
// shown pixels that each changed span reaches, as RGB, compressed by zlib at its best,
// all of a figure's together ("floor"; what a terminal needs besides, where they go,
// is left out).
// After every 300 figures the screen is cleared and drawn whole, as the display does,
// also outside the timing.
//
// KFR_BENCH_ITERATIONS=n runs each of them exactly n times, for instruction counts of a
// known amount of work under callgrind (--toggle-collect='host::terminal::Renderer::Render*').
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BenchPc.h"
#include "displays/Painters.h"
#include "displays/RandomDisplay.h"
#include "app/ProgramState.h"
#include "graphics/ScreenSetup.h"
#include "platform/bgi/Graph.h"
#include "platform/dos/Dos.h"
#include "host/stage/Stage.h"
#include "host/terminal/Renderer.h"

namespace bench {
namespace {

constexpr int FiguresPerScreen = 300;

// The terminal display's frame: the present (the stage's diff) and the renderer's work.
void ShowFrame(host::stage::Stage& stage, host::stage::Stage::ConsumerId consumer, const dos::Video& video,
               host::terminal::Renderer& renderer, std::string& out) {
  stage.Present(video);
  renderer.Render(stage.Frame(), stage.Take(consumer), out);
}

// zlib's best of the RGB of the shown pixels that `changes` reach, in the picture that
// `layout` places.
size_t FloorBytes(const host::stage::ShownFrame& frame, const host::stage::Changes& changes,
                  const host::terminal::ImageLayout& layout, std::vector<uint8_t>& rgb, std::vector<uint8_t>& packed) {
  host::stage::Scaler scaler(frame.Width(), frame.Height(), layout.pictureWidth, layout.pictureHeight);
  rgb.clear();
  auto add = [&](const host::stage::Rect& r) {
    if (r.Empty()) return;
    const size_t at = rgb.size();
    rgb.resize(at + static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 3);
    scaler.Scale(frame, r, host::stage::Scaler::Format::Rgb24, rgb.data() + at, r.width * 3);
  };
  if (changes.whole) {
    add({0, 0, layout.pictureWidth, layout.pictureHeight});
  } else {
    for (const host::stage::Span& span : changes.spans) add(scaler.Reach(span.first, span.row, span.end, span.row + 1));
  }
  if (rgb.empty()) return 0;
  uLongf size = compressBound(static_cast<uLong>(rgb.size()));
  packed.resize(size);
  compress2(packed.data(), &size, rgb.data(), static_cast<uLong>(rgb.size()), 9);
  return size;
}

void Counted(benchmark::internal::Benchmark* registered) {
  const char* count = std::getenv("KFR_BENCH_ITERATIONS");
  const long long iterations = count ? std::atoll(count) : 0;
  if (iterations > 0) registered->Iterations(iterations);
}

void BM_TerminalFrame(benchmark::State& state) {
  BenchPc pc;
  ProgramState = ProgramStateRecord{};
  SetUpScreen();
  host::terminal::RenderSetup setup;
  setup.depth = host::terminal::ColorDepth::TrueColor;
  const int output = static_cast<int>(state.range(0));
  setup.pixels = output == 0                 ? host::terminal::PixelMode::Symbols
                 : output == 2 || output == 5 ? host::terminal::PixelMode::Kitty
                 : output == 6                ? host::terminal::PixelMode::Iterm
                                              : host::terminal::PixelMode::Sixel;
  if (output == 3) setup.route = host::terminal::ImageRoute{true, 1, 0};
  const bool small = output == 4 || output == 5;
  setup.columns = output == 0 ? 160 : small ? 80 : 128;
  setup.rows = output == 0 ? 50 : small ? 24 : 41;
  if (output != 0) {
    setup.cellWidthPx = small ? 9 : 10;
    setup.cellHeightPx = small ? 18 : 20;
  }
  host::terminal::Renderer renderer(setup);
  host::stage::Stage stage;
  const host::stage::Stage::ConsumerId consumer = stage.Join();
  std::string out;
  int figures = 0;
  int64_t bytes = 0, cells = 0, floor = 0;
  host::stage::Changes shown;  // the last figure's changes, for its floor
  std::vector<uint8_t> rgb, packed;
  auto addFloor = [&] {
    if (renderer.Images() && !shown.Empty()) {
      floor += static_cast<int64_t>(FloorBytes(stage.Frame(), shown, renderer.Images()->Layout(), rgb, packed));
    }
    shown = {};
  };
  for (auto _ : state) {
    state.PauseTiming();
    addFloor();
    if (figures % FiguresPerScreen == 0) {
      ClearDevice();
      ShowFrame(stage, consumer, pc.Video(), renderer, out);
      out.clear();
    }
    PaintRandomFigure();
    ++figures;
    state.ResumeTiming();
    stage.Present(pc.Video());
    const host::stage::Changes& changes = stage.Take(consumer);
    renderer.Render(stage.Frame(), changes, out);
    state.PauseTiming();
    shown = changes;
    bytes += static_cast<int64_t>(out.size());
    cells += output == 0 ? renderer.ConvertedCells() : renderer.SentImages();
    out.clear();
    state.ResumeTiming();
  }
  addFloor();
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  // Cells converted (symbols) or images sent (whole tiles and changed parts) per figure.
  state.counters[output == 0 ? "cells" : "images"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kAvgIterations);
  if (output != 0) {
    state.counters["floor"] = benchmark::Counter(static_cast<double>(floor), benchmark::Counter::kAvgIterations);
  }
  state.SetLabel(output == 0   ? "symbols 160x50"
                 : output == 1 ? "sixel 1280x800"
                 : output == 2 ? "kitty 1280x800"
                 : output == 3 ? "sixel 1280x800 through tmux"
                 : output == 4 ? "sixel 80x24, averaged"
                 : output == 5 ? "kitty 80x24, averaged"
                               : "iTerm2 1280x800");
}
BENCHMARK(BM_TerminalFrame)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond)->Apply(Counted);

// BM_TerminalPolygon: one frame of the polygon display in symbols at 160x50 cells in 256
// colours, as tmux gets them: the last polygon cleared, a new filled one and its caption
// painted (outside the timing), then converted and sent. /0 as the display converts the cells (each
// distinct cell through chafa once), /1 the reference conversion (every tile with a
// changed cell through chafa each time); both paint the same polygons.
void BM_TerminalPolygon(benchmark::State& state) {
  BenchPc pc;
  ProgramState = ProgramStateRecord{};
  SetUpScreen();
  ProgramState.PolygonHalfRange = 16;
  SetLineStyle(SolidLn, 0, ThickWidth);
  host::terminal::RenderSetup setup;
  setup.depth = host::terminal::ColorDepth::Indexed256;
  setup.columns = 160;
  setup.rows = 50;
  setup.conversion = state.range(0) == 0 ? host::terminal::SymbolConversion::Cells : host::terminal::SymbolConversion::Tiles;
  host::terminal::Renderer renderer(setup);
  host::stage::Stage stage;
  const host::stage::Stage::ConsumerId consumer = stage.Join();
  std::string out;
  ShowFrame(stage, consumer, pc.Video(), renderer, out);
  int64_t bytes = 0, cells = 0, chafa = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ClearDevice();
    const int16_t points = static_cast<int16_t>(Random(32) + 3);
    PaintPolygon(points);
    SetColor(Yellow);
    OutTextXY(static_cast<int16_t>(GetMaxX() / 2), static_cast<int16_t>(GetMaxY() - 10), IntToText(points) + " pts");
    out.clear();
    state.ResumeTiming();
    ShowFrame(stage, consumer, pc.Video(), renderer, out);
    bytes += static_cast<int64_t>(out.size());
    cells += renderer.ConvertedCells();
    chafa += renderer.ChafaCells();
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  // Cells looked at again, and of them the cells that chafa converted, per frame.
  state.counters["cells"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kAvgIterations);
  state.counters["chafa"] = benchmark::Counter(static_cast<double>(chafa), benchmark::Counter::kAvgIterations);
  state.SetLabel(state.range(0) == 0 ? "cells" : "tiles (reference)");
}
BENCHMARK(BM_TerminalPolygon)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(Counted);

}  // namespace
}  // namespace bench
