// What the window does with the PC's screen after a present, the whole picture path short
// of the desktop: the stage's diff and frame (host/stage/Stage.h), the window's changed
// rectangles (PlacedFrame.h: Scaler::Reach) and the scaler writing them as ARGB into a
// surface of the window's size, as the surface output does before sending them. Arg 743:
// the 1024x768 mode averaged down to 990x743 (a 1366x768 desktop under a window
// manager); arg 768: at one PC pixel per pixel in 1024x768.
//
// BM_WindowFrame: a whole new 1024x768x256 screen (a mode change, a cleared screen).
// BM_WindowFigureFrame: one figure of the random display, painted by the demo's own
// painters on the screen the figures before it left (the painting is not timed; every
// 300 figures the screen is cleared, as the display does, outside the timing too).
// BM_WindowPolygonFrame: the polygon display's screen as the window gets it every two
// seconds, one filled polygon of 34 points over the whole screen replaced by the next on
// a cleared screen: nearly every row changes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchPc.h"
#include "Work.h"
#include "app/ProgramState.h"
#include "displays/RandomDisplay.h"
#include "graphics/ScreenSetup.h"
#include "host/stage/Stage.h"
#include "host/window/PlacedFrame.h"
#include "platform/bgi/Graph.h"
#include "platform/dos/Dos.h"

namespace bench {
namespace {

// The window as far as its surface: the stage's consumer and a surface of the room's size.
class WindowPath {
 public:
  WindowPath(int roomHeight) : room_{roomHeight == ScreenHeight ? ScreenWidth : 990, roomHeight} {
    picture_.Join(stage_);
    surface_.resize(static_cast<size_t>(room_.width) * static_cast<size_t>(room_.height));
  }

  // The present of `video`, drawn: the pixels drawn.
  int64_t Present(const dos::Video& video) {
    stage_.Present(video);
    picture_.Update(room_, true);
    const host::stage::Rect place = picture_.Place();
    int64_t drawn = 0;
    for (const host::stage::Rect& area : picture_.Changed()) {
      uint32_t* at = &surface_[static_cast<size_t>(place.y + area.y) * static_cast<size_t>(room_.width) +
                               static_cast<size_t>(place.x + area.x)];
      picture_.Draw(area, reinterpret_cast<uint8_t*>(at), room_.width * static_cast<int>(sizeof(uint32_t)));
      drawn += int64_t{area.width} * area.height;
    }
    return drawn;
  }

 private:
  host::stage::Stage stage_;
  host::window::PlacedFrame picture_;
  host::window::Size room_;
  std::vector<uint32_t> surface_;
};

void BM_WindowFrame(benchmark::State& state) {
  dos::Video video;
  dos::GraphicsModeInfo mode;
  mode.width = ScreenWidth;
  mode.height = ScreenHeight;
  mode.colors = 256;
  for (int i = 0; i < 256; ++i) mode.palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
  video.SetGraphicsMode(mode);
  std::vector<uint8_t> screens[2] = {std::vector<uint8_t>(ScreenBytes), std::vector<uint8_t>(ScreenBytes)};
  for (size_t i = 0; i < ScreenBytes; ++i) {
    screens[0][i] = static_cast<uint8_t>(i * 31 + i / 1024);
    screens[1][i] = static_cast<uint8_t>(i * 17 + 3);
  }
  WindowPath window(static_cast<int>(state.range(0)));
  int which = 0;
  for (auto _ : state) {
    which ^= 1;
    std::memcpy(video.Pixels(), screens[which].data(), ScreenBytes);
    video.Changed();
    benchmark::DoNotOptimize(window.Present(video));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{ScreenWidth} * ScreenHeight);
}
BENCHMARK(BM_WindowFrame)->Arg(743)->Arg(768)->Unit(benchmark::kMillisecond);

void BM_WindowFigureFrame(benchmark::State& state) {
  BenchPc pc;
  ProgramState = ProgramStateRecord{};
  SetUpScreen();
  SeedRandom();
  ClearDevice();
  WindowPath window(static_cast<int>(state.range(0)));
  window.Present(pc.Video());
  int figures = 0;
  int64_t drawn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (++figures % 300 == 0) {
      ClearDevice();
      pc.Video().Changed();
      window.Present(pc.Video());
    }
    PaintRandomFigure();
    pc.Video().Changed();
    state.ResumeTiming();
    drawn += window.Present(pc.Video());
  }
  state.counters["pixels"] = benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WindowFigureFrame)->Arg(743)->Arg(768)->Unit(benchmark::kMicrosecond);

void BM_WindowPolygonFrame(benchmark::State& state) {
  const PolygonScreens& work = PolygonDisplayScreens();
  dos::Video video;
  dos::GraphicsModeInfo mode;
  mode.width = ScreenWidth;
  mode.height = ScreenHeight;
  mode.colors = static_cast<int>(work.palette.size());
  mode.palette = work.palette;
  video.SetGraphicsMode(mode);
  WindowPath window(static_cast<int>(state.range(0)));
  std::memcpy(video.Pixels(), work.screens.back().data(), ScreenBytes);
  window.Present(video);
  size_t at = 0;
  int64_t drawn = 0;
  for (auto _ : state) {
    std::memcpy(video.Pixels(), work.screens[at].data(), ScreenBytes);
    video.Changed();
    drawn += window.Present(video);
    at = (at + 1) % work.screens.size();
  }
  state.counters["pixels"] = benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WindowPolygonFrame)->Arg(743)->Arg(768)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
