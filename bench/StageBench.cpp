// The stage and the scaler, the work every display's picture starts from.
//
// BM_StagePresent: the polygon display's screens (one filled polygon of 34 points over a
// cleared 1024x768x256 screen, replaced by the next) presented to the stage with one
// consumer that takes every frame: the one diff and copy of what changed. /Whole is the
// same screens compared and copied a row at a time whole, the way each display kept its
// own copy before, for the ratio in one run.
//
// BM_Scale: a whole 1024x768 frame through the scaler into ARGB: /743 averaged down to
// 990x743 (a 1366x768 desktop), /768 one to one; BM_ScaleText: the 640x400 text picture
// enlarged into a 4:3 room of 992x744 (1.55 across, 1.86 down) and at a whole 2x.
//
// BM_ScalePage: the web page's canvas sizes, in its RGBA: /0 a 640x480 VGA frame into the
// 1024x768 box of a 1366x768 desktop (1.6 times), /1 the 1024x768 frame shrunk into a
// phone's 720x540 device pixels, /2 enlarged into a large desktop's 1920x1440.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchPc.h"
#include "Work.h"
#include "host/stage/Scaler.h"
#include "host/stage/Stage.h"
#include "platform/bgi/Graph.h"

namespace bench {
namespace {

void BM_StagePresent(benchmark::State& state) {
  const PolygonScreens& made = PolygonDisplayScreens();
  dos::Video video;
  video.SetGraphicsMode(made.mode);
  host::stage::Stage stage;
  const host::stage::Stage::ConsumerId id = stage.Join();
  size_t next = 0;
  int64_t spans = 0;
  for (auto _ : state) {
    std::memcpy(video.Pixels(), made.screens[next].data(), ScreenBytes);
    video.Changed();
    next = (next + 1) % made.screens.size();
    stage.Present(video);
    spans += static_cast<int64_t>(stage.Take(id).spans.size());
  }
  benchmark::DoNotOptimize(spans);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(ScreenBytes));
}
BENCHMARK(BM_StagePresent)->Unit(benchmark::kMicrosecond);

// Each changed row compared and copied whole, as a display's own copy of the frame did.
void BM_StagePresentWhole(benchmark::State& state) {
  const PolygonScreens& made = PolygonDisplayScreens();
  std::vector<uint8_t> kept(ScreenBytes), live(ScreenBytes);
  size_t next = 0;
  int64_t rows = 0;
  for (auto _ : state) {
    std::memcpy(live.data(), made.screens[next].data(), ScreenBytes);
    next = (next + 1) % made.screens.size();
    for (size_t row = 0; row < 768; ++row) {
      uint8_t* was = kept.data() + row * 1024;
      const uint8_t* now = live.data() + row * 1024;
      if (std::memcmp(was, now, 1024) == 0) continue;
      std::memcpy(was, now, 1024);
      ++rows;
    }
  }
  benchmark::DoNotOptimize(rows);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(ScreenBytes));
}
BENCHMARK(BM_StagePresentWhole)->Unit(benchmark::kMicrosecond);

void BM_Scale(benchmark::State& state) {
  const PolygonScreens& made = PolygonDisplayScreens();
  const int height = static_cast<int>(state.range(0));
  const int width = height == 768 ? 1024 : 990;
  host::stage::Scaler scaler(1024, 768, width, height);
  std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (auto _ : state) {
    scaler.Scale(made.screens[0].data(), 1024, made.palette, {0, 0, width, height}, host::stage::Scaler::Format::Argb32,
                 reinterpret_cast<uint8_t*>(out.data()), width * 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{width} * height);
}
BENCHMARK(BM_Scale)->Arg(743)->Arg(768)->Unit(benchmark::kMillisecond);

void BM_ScaleText(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = width * 3 / 4;
  std::vector<uint8_t> text(640 * 400);
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>((i / 640 % 16 < 9 && i % 8 < 5) ? 15 : 1);
  const std::vector<dos::Rgb> colours(dos::StandardColors().begin(), dos::StandardColors().end());
  host::stage::Scaler scaler(640, 400, width, height);
  std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (auto _ : state) {
    scaler.Scale(text.data(), 640, colours, {0, 0, width, height}, host::stage::Scaler::Format::Argb32,
                 reinterpret_cast<uint8_t*>(out.data()), width * 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{width} * height);
}
BENCHMARK(BM_ScaleText)->Arg(992)->Arg(1280)->Unit(benchmark::kMillisecond);

struct PageCase {
  int sourceWidth, sourceHeight, width, height;
};
constexpr PageCase PageCases[] = {{640, 480, 1024, 768}, {1024, 768, 720, 540}, {1024, 768, 1920, 1440}};

void BM_ScalePage(benchmark::State& state) {
  const PolygonScreens& made = PolygonDisplayScreens();
  const PageCase& size = PageCases[state.range(0)];
  // A VGA frame: the top left of the polygon screen, read with the 1024-byte rows it has.
  host::stage::Scaler scaler(size.sourceWidth, size.sourceHeight, size.width, size.height);
  std::vector<uint32_t> out(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
  for (auto _ : state) {
    scaler.Scale(made.screens[0].data(), 1024, made.palette, {0, 0, size.width, size.height},
                 host::stage::Scaler::Format::Rgba32, reinterpret_cast<uint8_t*>(out.data()), size.width * 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{size.width} * size.height);
}
BENCHMARK(BM_ScalePage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
