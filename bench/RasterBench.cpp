// The raster primitives at 1024x768x256 with fixed seeds, under the names the graphics
// library's benchmarks use, and BM_Memset: the same bytes by memset, the yardstick of
// the fills. BM_FloodFillCircle/SmallScreen floods the same circle on a 320x200 screen:
// its time should match BM_FloodFillCircle's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/bgi/raster/Canvas.h"

namespace {

using namespace bgi::raster;

struct Screen {
  std::vector<uint8_t> pixels;
  Canvas canvas;
  DrawState state;
  Screen(int width = 1024, int height = 768) : pixels(static_cast<size_t>(width) * height) {
    canvas = {pixels.data(), width, height};
    state.view = {0, 0, width - 1, height - 1, true};
    state.aspectX = state.aspectY = 10000;
  }
};

const FillPattern Hatch{0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11};

void BM_Memset(benchmark::State& bench) {
  Screen screen;
  for (auto _ : bench) {
    std::memset(screen.pixels.data(), 1, screen.pixels.size());
    benchmark::DoNotOptimize(screen.pixels.data());
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) * screen.pixels.size());
}
BENCHMARK(BM_Memset);

void BM_ClearDevice(benchmark::State& bench) {
  Screen screen;
  screen.state.fillColor = 0;
  for (auto _ : bench) {
    FillBar(screen.canvas, screen.state, 0, 0, 1023, 767);
    benchmark::DoNotOptimize(screen.pixels.data());
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) * screen.pixels.size());
}
BENCHMARK(BM_ClearDevice);

void Bar(benchmark::State& bench, int width, int height, const FillPattern& pattern) {
  Screen screen;
  screen.state.fillPattern = pattern;
  screen.state.fillColor = 5;
  for (auto _ : bench) {
    FillBar(screen.canvas, screen.state, 101, 57, 101 + width - 1, 57 + height - 1);
    benchmark::DoNotOptimize(screen.pixels.data());
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) * width * height);
}
const FillPattern Solid{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
BENCHMARK_CAPTURE(Bar, 100x10, 100, 10, Solid)->Name("BM_BarSolid/100x10");
BENCHMARK_CAPTURE(Bar, 400x300, 400, 300, Solid)->Name("BM_BarSolid/400x300");
BENCHMARK_CAPTURE(Bar, 400x300, 400, 300, Hatch)->Name("BM_BarPattern/400x300");

void BM_Line(benchmark::State& bench) {
  Screen screen;
  screen.state.thickness = static_cast<int>(bench.range(0));
  std::mt19937 random(1);
  std::vector<int> coords(4096);
  for (size_t i = 0; i < coords.size(); i += 2) {
    coords[i] = static_cast<int>(random() % 1024);
    coords[i + 1] = static_cast<int>(random() % 768);
  }
  size_t at = 0;
  for (auto _ : bench) {
    DrawLine(screen.canvas, screen.state, coords[at], coords[at + 1], coords[at + 2], coords[at + 3]);
    at = (at + 4) % coords.size();
  }
}
BENCHMARK(BM_Line)->Arg(1)->Arg(3);

void BM_Circle(benchmark::State& bench) {
  Screen screen;
  screen.state.thickness = static_cast<int>(bench.range(0));
  for (auto _ : bench) DrawCircle(screen.canvas, screen.state, 500, 400, 40);
}
BENCHMARK(BM_Circle)->Arg(1)->Arg(3);

void BM_FillEllipse(benchmark::State& bench) {
  Screen screen;
  screen.state.fillPattern = Hatch;
  for (auto _ : bench) FillEllipseShape(screen.canvas, screen.state, 500, 400, 25, 40);
}
BENCHMARK(BM_FillEllipse);

void BM_PieSlice(benchmark::State& bench) {
  Screen screen;
  screen.state.fillPattern = Hatch;
  for (auto _ : bench) DrawPieSlice(screen.canvas, screen.state, 500, 400, 0, 270, 40);
}
BENCHMARK(BM_PieSlice);

void Polygons(benchmark::State& bench, const FillPattern& pattern) {
  Screen screen;
  screen.state.fillPattern = pattern;
  const int count = static_cast<int>(bench.range(0));
  std::mt19937 random(2);
  std::vector<std::vector<Point>> polygons(64);
  for (auto& polygon : polygons) {
    for (int i = 0; i < count; ++i) {
      polygon.push_back({static_cast<int16_t>(random() % 1023), static_cast<int16_t>(random() % 767)});
    }
  }
  size_t at = 0;
  for (auto _ : bench) {
    FillPolygon(screen.canvas, screen.state, polygons[at]);
    at = (at + 1) % polygons.size();
  }
}
void BM_FillPoly(benchmark::State& bench) { Polygons(bench, Solid); }
void BM_FillPolyPattern(benchmark::State& bench) { Polygons(bench, Hatch); }
BENCHMARK(BM_FillPoly)->Arg(34);
BENCHMARK(BM_FillPolyPattern)->Arg(34);

// A radius-36 circle in colour 15 flooded from its centre in colour 3 (so that the next
// flood finds it fillable again).
void FloodCircle(benchmark::State& bench, int width, int height) {
  Screen screen(width, height);
  screen.state.color = 15;
  DrawCircle(screen.canvas, screen.state, 160, 100, 36);
  screen.state.fillColor = 3;
  for (auto _ : bench) FloodFillArea(screen.canvas, screen.state, 160, 100, 15);
}
BENCHMARK_CAPTURE(FloodCircle, 1024x768, 1024, 768)->Name("BM_FloodFillCircle");
BENCHMARK_CAPTURE(FloodCircle, 320x200, 320, 200)->Name("BM_FloodFillCircle/SmallScreen");

void BM_FloodFillScreen(benchmark::State& bench) {
  Screen screen;
  screen.state.fillColor = 1;
  for (auto _ : bench) FloodFillArea(screen.canvas, screen.state, 512, 384, 15);
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) * screen.pixels.size());
}
BENCHMARK(BM_FloodFillScreen);

}  // namespace
