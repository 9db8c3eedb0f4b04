// BM_WindowFrame: what the window display does with a whole new 1024x768x256 screen
// (a mode change, a cleared screen): turn it into the frame its outputs draw. Arg 743:
// averaged down to 990x743 (1024x768 on a 1366x768 desktop under a window manager);
// arg 768: at one PC pixel per pixel, rows copied. A figure of the random display changes
// a part of the rows and costs a part of this.
//
// BM_WindowPolygonFrame: the polygon display's screen as the window gets it every two
// seconds, one filled polygon of 34 points over the whole screen replaced by the next on a
// cleared screen, at one PC pixel per pixel. Nearly every row changes, about half of the
// pixels. /Blocks is the frame's own update (only the 32-pixel blocks that changed are
// taken and converted); /Rows the same work done a row at a time, each changed row
// compared, kept and converted whole, as the frame did before, for the ratio of the two in
// one run.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchPc.h"
#include "Work.h"
#include "host/window/StretchedFrame.h"
#include "platform/bgi/Graph.h"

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

// The polygon display's screens: each a cleared screen with one of Work.h's polygons.
struct PolygonScreens {
  std::vector<std::vector<uint8_t>> screens;
  std::vector<dos::Rgb> palette;
};

const PolygonScreens& MakePolygonScreens() {
  static const PolygonScreens made = [] {
    PolygonScreens result;
    BenchPc pc;
    SetColor(LineColor);
    SetFillStyle(SolidFill, FillColor);
    // 16 of the 64 polygons: 12 MB of screens.
    const std::vector<Polygon>& polygons = RandomPolygons(34);
    for (size_t i = 0; i < 16; ++i) {
      const Polygon& polygon = polygons[i];
      ClearDevice();
      FillPoly(static_cast<uint16_t>(polygon.size()), polygon.data());
      result.screens.emplace_back(pc.Video().Pixels(), pc.Video().Pixels() + ScreenBytes);
    }
    result.palette = pc.Video().Palette();
    return result;
  }();
  return made;
}

// The row-wise update at one PC pixel per pixel: a changed row is kept and converted whole.
class RowWiseFrame {
 public:
  explicit RowWiseFrame(const std::vector<dos::Rgb>& palette)
      : kept_(ScreenBytes), pixels_(ScreenBytes) {
    colours_.fill(0xFF000000u);
    for (size_t i = 0; i < palette.size() && i < colours_.size(); ++i) {
      colours_[i] = 0xFF000000u | (uint32_t{palette[i].r} << 16) | (uint32_t{palette[i].g} << 8) | palette[i].b;
    }
  }

  window::RowSpan Update(const uint8_t* screen) {
    constexpr size_t width = ScreenWidth;
    int first = -1;
    int last = -1;
    for (int row = 0; row < ScreenHeight; ++row) {
      uint8_t* kept = &kept_[static_cast<size_t>(row) * width];
      const uint8_t* in = screen + static_cast<size_t>(row) * width;
      if (std::memcmp(kept, in, width) == 0) continue;
      std::memcpy(kept, in, width);
      uint32_t* out = &pixels_[static_cast<size_t>(row) * width];
      for (size_t x = 0; x < width; ++x) out[x] = colours_[in[x]];
      if (first < 0) first = row;
      last = row;
    }
    if (first < 0) return {};
    return {first, last - first + 1};
  }

 private:
  std::array<uint32_t, 256> colours_;
  std::vector<uint8_t> kept_;
  std::vector<uint32_t> pixels_;
};

void BM_WindowPolygonFrame_Blocks(benchmark::State& state) {
  const PolygonScreens& work = MakePolygonScreens();
  window::StretchedFrame frame;
  frame.Update({ScreenWidth, ScreenHeight, work.screens.back().data(), &work.palette}, ScreenWidth, ScreenHeight);
  size_t at = 0;
  for (auto _ : state) {
    const window::RowSpan rows =
        frame.Update({ScreenWidth, ScreenHeight, work.screens[at].data(), &work.palette}, ScreenWidth, ScreenHeight);
    benchmark::DoNotOptimize(rows);
    at = (at + 1) % work.screens.size();
  }
}

void BM_WindowPolygonFrame_Rows(benchmark::State& state) {
  const PolygonScreens& work = MakePolygonScreens();
  RowWiseFrame frame(work.palette);
  frame.Update(work.screens.back().data());
  size_t at = 0;
  for (auto _ : state) {
    const window::RowSpan rows = frame.Update(work.screens[at].data());
    benchmark::DoNotOptimize(rows);
    at = (at + 1) % work.screens.size();
  }
}
BENCHMARK(BM_WindowPolygonFrame_Blocks)->Name("BM_WindowPolygonFrame/Blocks")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowPolygonFrame_Rows)->Name("BM_WindowPolygonFrame/Rows")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
