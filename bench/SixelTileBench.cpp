// BM_SixelTile: one sixel tile of an averaged picture (144x108 pixels of a screen of
// random figures shrunk to 552x414, as at 80x24 cells of 9x18), its palette chosen and
// its pixels mapped and encoded, the two ways there are:
//   /0, /1 the display's: the PC's colours and a cube of blends (SixelPalette.h), the
//          pixels mapped to the nearest; /0 the 256-colour mode, whose colours fill the
//          registers (so the differences are carried on), /1 a 16-colour one;
//   /2, /3 libsixel's own: a palette made for each tile by sixel_dither_initialize
//          (median cut), then libsixel's own mapping; /2 256 colours, /3 16.
// The figures are painted and scaled outside the timing.
#include <benchmark/benchmark.h>
#include <sixel.h>

#include <string>
#include <vector>

#include "BenchPc.h"
#include "app/ProgramState.h"
#include "displays/RandomDisplay.h"
#include "graphics/ScreenSetup.h"
#include "host/stage/Scaler.h"
#include "host/terminal/SixelPalette.h"

namespace bench {
namespace {

constexpr int TileWidth = 144, TileHeight = 108;

int Append(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<size_t>(size));
  return 0;
}

void BM_SixelTile(benchmark::State& state) {
  BenchPc pc;
  ProgramState = ProgramStateRecord{};
  SetUpScreen();
  for (int i = 0; i < 300; ++i) PaintRandomFigure();
  const dos::Video& video = pc.Video();
  const bool sixteen = state.range(0) % 2 == 1;
  const bool libsixel = state.range(0) >= 2;
  std::vector<uint8_t> pixels(video.Pixels(), video.Pixels() + video.Width() * video.Height());
  std::vector<dos::Rgb> palette = video.Palette();
  if (sixteen) {
    for (uint8_t& p : pixels) p &= 15;
    palette.assign(dos::StandardColors().begin(), dos::StandardColors().end());
  }
  host::stage::Scaler scaler(video.Width(), video.Height(), 552, 414);
  std::vector<uint8_t> rgb(TileWidth * TileHeight * 3);
  scaler.Scale(pixels.data(), video.Width(), palette, {200, 150, TileWidth, TileHeight},
               host::stage::Scaler::Format::Rgb24, rgb.data(), TileWidth * 3);
  host::terminal::SixelPalette sixelPalette;
  sixelPalette.Use(palette);
  std::vector<uint8_t> indices(TileWidth * TileHeight);
  std::vector<uint8_t> copy;
  std::string out;
  int64_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    sixel_output_new(&output, Append, &out, nullptr);
    if (libsixel) {
      copy = rgb;  // libsixel's mapping writes over the pixels it is given
      sixel_dither_new(&dither, sixteen ? 16 : 256, nullptr);
      sixel_dither_initialize(dither, copy.data(), TileWidth, TileHeight, SIXEL_PIXELFORMAT_RGB888, SIXEL_LARGE_AUTO,
                              SIXEL_REP_AUTO, SIXEL_QUALITY_AUTO);
      sixel_encode(copy.data(), TileWidth, TileHeight, 3, dither, output);
    } else {
      sixelPalette.Map(rgb.data(), TileWidth, TileHeight, TileWidth * 3, indices.data());
      std::vector<uint8_t> colours(sixelPalette.Colors());
      colours.resize(256 * 3);
      sixel_dither_new(&dither, sixelPalette.Count(), nullptr);
      sixel_dither_set_palette(dither, colours.data());
      sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
      sixel_encode(indices.data(), TileWidth, TileHeight, 3, dither, output);
    }
    sixel_dither_unref(dither);
    sixel_output_unref(output);
    bytes += static_cast<int64_t>(out.size());
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.SetLabel(std::string(libsixel ? "libsixel's palette per tile" : "PC colours and a cube") +
                 (sixteen ? ", 16 colours" : ", 256 colours"));
}
BENCHMARK(BM_SixelTile)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
