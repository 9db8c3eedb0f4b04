// The graphics library's primitives as the demo pays for them: each call goes through
// Graph.h to the current library on a PC in BGI256 mode 4 (1024x768, 256 colours). The
// names are fixed, so that results can be compared from run to run; the figures are
// Work.h's. BM_FloodFillCircle/SmallScreen floods the same ring in mode 0 (320x200): the
// two must cost the same.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchPc.h"
#include "Work.h"
#include "platform/bgi/Graph.h"

namespace bench {
namespace {

void BM_ClearDevice(benchmark::State& state) {
  BenchPc pc;
  for (auto _ : state) {
    ClearDevice();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScreenBytes));
}
BENCHMARK(BM_ClearDevice);

void SolidBar(benchmark::State& state, BarSize size) {
  BenchPc pc;
  SetFillStyle(1, FillColor);
  for (auto _ : state) {
    Bar(BarLeft, BarTop, BarLeft + size.width - 1, BarTop + size.height - 1);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * size.width * size.height);
}
BENCHMARK_CAPTURE(SolidBar, 100x10, SmallBar)->Name("BM_BarSolid/100x10");
BENCHMARK_CAPTURE(SolidBar, 400x300, LargeBar)->Name("BM_BarSolid/400x300");

void BM_BarPattern(benchmark::State& state) {
  BenchPc pc;
  SetFillStyle(PatternNumber, FillColor);
  for (auto _ : state) {
    Bar(BarLeft, BarTop, BarLeft + LargeBar.width - 1, BarTop + LargeBar.height - 1);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * LargeBar.width * LargeBar.height);
}
BENCHMARK(BM_BarPattern)->Name("BM_BarPattern/400x300");

void BM_Line(benchmark::State& state) {
  BenchPc pc;
  SetColor(LineColor);
  SetLineStyle(0, 0, static_cast<uint16_t>(state.range(0)));
  const std::vector<LineEnds>& lines = RandomLines();
  size_t at = 0;
  for (auto _ : state) {
    const LineEnds& l = lines[at];
    Line(static_cast<int16_t>(l.x1), static_cast<int16_t>(l.y1), static_cast<int16_t>(l.x2), static_cast<int16_t>(l.y2));
    at = (at + 1) % lines.size();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Line)->Arg(1)->Arg(3);

void BM_Circle(benchmark::State& state) {
  BenchPc pc;
  SetColor(LineColor);
  SetLineStyle(0, 0, static_cast<uint16_t>(state.range(0)));
  for (auto _ : state) {
    Circle(ShapeX, ShapeY, CircleRadius);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Circle)->Arg(1)->Arg(3);

void BM_FillEllipse(benchmark::State& state) {
  BenchPc pc;
  SetColor(LineColor);
  SetFillStyle(1, FillColor);
  for (auto _ : state) {
    FillEllipse(ShapeX, ShapeY, EllipseXRadius, EllipseYRadius);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillEllipse);

void BM_PieSlice(benchmark::State& state) {
  BenchPc pc;
  SetColor(LineColor);
  SetFillStyle(1, FillColor);
  for (auto _ : state) {
    PieSlice(ShapeX, ShapeY, PieStartAngle, PieEndAngle, PieRadius);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PieSlice);

void Polygons(benchmark::State& state, uint16_t pattern) {
  BenchPc pc;
  SetColor(LineColor);
  SetFillStyle(pattern, FillColor);
  // FillPoly's PointType is the raster's point, so the work's polygons go in as they are.
  const std::vector<Polygon>& polygons = RandomPolygons(static_cast<int>(state.range(0)));
  size_t at = 0;
  for (auto _ : state) {
    FillPoly(static_cast<uint16_t>(polygons[at].size()), polygons[at].data());
    at = (at + 1) % polygons.size();
    benchmark::ClobberMemory();
  }
}
void BM_FillPoly(benchmark::State& state) { Polygons(state, SolidFill); }
void BM_FillPolyPattern(benchmark::State& state) { Polygons(state, PatternNumber); }
BENCHMARK(BM_FillPoly)->Arg(34);
BENCHMARK(BM_FillPolyPattern)->Arg(34);

void FloodCircle(benchmark::State& state, int16_t mode) {
  BenchPc pc(mode);
  // The ring as FillEllipse outlines a disc of equal radii: on every screen the ring
  // that Circle draws where pixels are square, as in mode 4 and in the other libraries'
  // work. Circle itself stretches its radius down by the mode's aspect ratio, and mode 0's
  // pixels are taller than wide: its ring would be a sixth smaller, and so its flood.
  SetColor(FloodBorder);
  SetFillStyle(SolidFill, 0);
  FillEllipse(FloodX, FloodY, FloodRadius, FloodRadius);
  int turn = 0;
  for (auto _ : state) {
    SetFillStyle(1, FloodColors[turn ^= 1]);
    FloodFill(FloodX, FloodY, FloodBorder);
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(FloodCircle, 1024x768, LargeMode)->Name("BM_FloodFillCircle");
BENCHMARK_CAPTURE(FloodCircle, 320x200, SmallMode)->Name("BM_FloodFillCircle/SmallScreen");

void BM_FloodFillScreen(benchmark::State& state) {
  BenchPc pc;
  int turn = 0;
  for (auto _ : state) {
    SetFillStyle(1, FloodColors[turn ^= 1]);
    FloodFill(ScreenWidth / 2, ScreenHeight / 2, FloodBorder);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScreenBytes));
}
BENCHMARK(BM_FloodFillScreen);

void BM_OutTextXY(benchmark::State& state) {
  BenchPc pc;
  SetTextJustify(1, 2);  // as the polygon display's caption: centred on x, top at y
  SetColor(CaptionColor);
  for (auto _ : state) {
    OutTextXY(CaptionX, CaptionY, Caption);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OutTextXY);

}  // namespace
}  // namespace bench
