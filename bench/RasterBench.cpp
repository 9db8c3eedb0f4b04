// The raster primitives alone, without the graphics library above them: the same work
// as LibraryBench.cpp's (Work.h), under its names with "Raster/" in front, so that the
// library's own cost per call is the difference of the two.
//
// KFR_BENCH_ITERATIONS=n runs each of them exactly n times instead of for a minimum time,
// so that an instruction count under callgrind is of a known amount of work (the polygons
// cycle through 64, so a multiple of 64 counts each of them alike).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Work.h"
#include "platform/bgi/raster/Canvas.h"

namespace bench {
namespace {

using namespace bgi::raster;

// One byte per pattern row and one bit per pixel: with each bit set, a fill writes the fill colour
// to the whole area.
const FillPattern Solid{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Gives a benchmark the fixed number of iterations the environment asks for, if any.
void Counted(benchmark::internal::Benchmark* registered) {
  // An unset variable, a zero, a negative number or text without leading digits all leave the
  // benchmark on its minimum time. Apply calls this while the benchmarks register, before main, so
  // the variable must be set before the program starts.
  const char* count = std::getenv("KFR_BENCH_ITERATIONS");
  const long long iterations = count ? std::atoll(count) : 0;
  if (iterations > 0) registered->Iterations(iterations);
}

// The canvas keeps a raw pointer into the pixel buffer, so pixels must not be resized or replaced
// once the constructor has run. A benchmark makes its own Screen outside the timed loop, which
// keeps the allocation out of the result and starts from pixels of 0.
struct Screen {
  std::vector<uint8_t> pixels;
  Canvas canvas;
  DrawState state;
  explicit Screen(int width = ScreenWidth, int height = ScreenHeight)
      : pixels(static_cast<size_t>(width) * height) {
    canvas = {pixels.data(), width, height};
    // The view's corners are inclusive, hence the - 1: the large screen runs from 0 to 1023 and
    // from 0 to 767.
    state.view = {0, 0, width - 1, height - 1, true};
    // Equal aspect values keep x and y at the same scale, so a circle's two radii are equal in
    // pixels.
    state.aspectX = state.aspectY = 10000;
    state.color = LineColor;
    state.fillColor = FillColor;
  }
};

// The clear is measured as a bar in colour 0 from corner to corner, 1024 * 768 = 786432 bytes per
// iteration.
void ClearScreen(benchmark::State& bench) {
  Screen screen;
  screen.state.fillColor = 0;
  for (auto _ : bench) {
    FillBar(screen.canvas, screen.state, 0, 0, ScreenWidth - 1, ScreenHeight - 1);
    benchmark::ClobberMemory();
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * ScreenBytes));
}
BENCHMARK(ClearScreen)->Name("Raster/BM_ClearDevice")->Apply(Counted);

void Bar(benchmark::State& bench, BarSize size, const FillPattern& pattern) {
  Screen screen;
  screen.state.fillPattern = pattern;
  for (auto _ : bench) {
    // Both corners belong to the bar, so the small one covers columns 101 to 200 and rows 57 to
    // 66, which matches the 100 * 10 bytes counted below.
    FillBar(screen.canvas, screen.state, BarLeft, BarTop, BarLeft + size.width - 1, BarTop + size.height - 1);
    benchmark::ClobberMemory();
  }
  bench.SetBytesProcessed(bench.iterations() * size.width * size.height);
}
BENCHMARK_CAPTURE(Bar, 100x10, SmallBar, Solid)->Name("Raster/BM_BarSolid/100x10")->Apply(Counted);
BENCHMARK_CAPTURE(Bar, 400x300, LargeBar, Solid)->Name("Raster/BM_BarSolid/400x300")->Apply(Counted);
BENCHMARK_CAPTURE(Bar, 400x300, LargeBar, Pattern())->Name("Raster/BM_BarPattern/400x300")->Apply(Counted);

void Lines(benchmark::State& bench) {
  Screen screen;
  // The thickness is the benchmark's argument, 1 or 3, and ends up in the reported name.
  screen.state.thickness = static_cast<int>(bench.range(0));
  const std::vector<LineEnds>& lines = RandomLines();
  size_t at = 0;
  for (auto _ : bench) {
    const LineEnds& l = lines[at];
    DrawLine(screen.canvas, screen.state, l.x1, l.y1, l.x2, l.y2);
    // The index wraps after the last line, so a run of any length repeats the same sequence from
    // the start.
    at = (at + 1) % lines.size();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Lines)->Name("Raster/BM_Line")->Arg(1)->Arg(3)->Apply(Counted);

void Circles(benchmark::State& bench) {
  Screen screen;
  screen.state.thickness = static_cast<int>(bench.range(0));
  for (auto _ : bench) {
    DrawCircle(screen.canvas, screen.state, ShapeX, ShapeY, CircleRadius);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Circles)->Name("Raster/BM_Circle")->Arg(1)->Arg(3)->Apply(Counted);

// Fill and outline colours are those Screen's constructor sets, the same two that the library's
// benchmark selects by calls.
void Ellipse(benchmark::State& bench) {
  Screen screen;
  for (auto _ : bench) {
    FillEllipseShape(screen.canvas, screen.state, ShapeX, ShapeY, EllipseXRadius, EllipseYRadius);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Ellipse)->Name("Raster/BM_FillEllipse")->Apply(Counted);

void Slice(benchmark::State& bench) {
  Screen screen;
  for (auto _ : bench) {
    DrawPieSlice(screen.canvas, screen.state, ShapeX, ShapeY, PieStartAngle, PieEndAngle, PieRadius);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Slice)->Name("Raster/BM_PieSlice")->Apply(Counted);

void Polygons(benchmark::State& bench, const FillPattern& pattern) {
  Screen screen;
  screen.state.fillPattern = pattern;
  // The polygons are fetched before the loop, so making them on first use is not timed.
  const std::vector<Polygon>& polygons = RandomPolygons(static_cast<int>(bench.range(0)));
  size_t at = 0;
  for (auto _ : bench) {
    FillPolygon(screen.canvas, screen.state, polygons[at]);
    at = (at + 1) % polygons.size();
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(Polygons, Solid, Solid)->Name("Raster/BM_FillPoly")->Arg(34)->Apply(Counted);
BENCHMARK_CAPTURE(Polygons, Pattern, Pattern())->Name("Raster/BM_FillPolyPattern")->Arg(34)->Apply(Counted);

void FloodCircle(benchmark::State& bench, int width, int height) {
  Screen screen(width, height);
  screen.state.color = FloodBorder;
  // The ring is drawn once, untimed. It spans columns 124 to 196 and rows 64 to 136, so it fits
  // the 320x200 screen whole, and the floods leave it standing because neither flood colour equals
  // FloodBorder.
  DrawCircle(screen.canvas, screen.state, FloodX, FloodY, FloodRadius);
  int turn = 0;
  for (auto _ : bench) {
    // turn flips before it is used, so the first flood takes FloodColors[1], the second
    // FloodColors[0], and so on.
    screen.state.fillColor = FloodColors[turn ^= 1];
    FloodFillArea(screen.canvas, screen.state, FloodX, FloodY, FloodBorder);
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(FloodCircle, Large, ScreenWidth, ScreenHeight)->Name("Raster/BM_FloodFillCircle")->Apply(Counted);
BENCHMARK_CAPTURE(FloodCircle, Small, SmallWidth, SmallHeight)->Name("Raster/BM_FloodFillCircle/SmallScreen")->Apply(Counted);

// No pixel has the border colour here, so only the edges of the view stop the flood and each
// iteration covers the whole screen.
void FloodScreen(benchmark::State& bench) {
  Screen screen;
  int turn = 0;
  for (auto _ : bench) {
    screen.state.fillColor = FloodColors[turn ^= 1];
    FloodFillArea(screen.canvas, screen.state, ScreenWidth / 2, ScreenHeight / 2, FloodBorder);
    benchmark::ClobberMemory();
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * ScreenBytes));
}
BENCHMARK(FloodScreen)->Name("Raster/BM_FloodFillScreen")->Apply(Counted);

}  // namespace
}  // namespace bench
