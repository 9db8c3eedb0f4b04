// The benchmarks' PC: BGI256.BGI comes from the build's drivers directory.
#include "BenchPc.h"

#include <stdexcept>
#include <string>

#include "Work.h"
#include "platform/bgi/Graph.h"

namespace bench {

namespace {

host::PcSetup BenchSetup() {
  host::PcSetup setup;
  setup.machine.seed = 1;
  // Mode 4 takes 1024 x 768 = 786432 bytes at one byte a pixel, 768 KB, so it fits in the
  // adapter's 1024.
  setup.adapter = bgi::AdapterConfig{bgi::AdapterKind::Svga, 1024};
  return setup;
}

}  // namespace

BenchPc::BenchPc(int16_t mode) : pc_(BenchSetup()) {
  int16_t driver = InstallUserDriver("BGI256", nullptr);
  int16_t chosen = mode;
  InitGraph(driver, chosen, KALEIDROME_BENCH_DRIVER_DIR);
  // Reading GraphResult resets it in the BGI, so the code is kept for the message.
  if (const int16_t result = GraphResult(); result != grOk) {
    throw std::runtime_error("BGI256 mode " + std::to_string(mode) + " from " KALEIDROME_BENCH_DRIVER_DIR ": " +
                             GraphErrorMsg(result));
  }
}

const PolygonScreens& PolygonDisplayScreens() {
  // The first call draws the screens and later calls return the same object; the PC ends with the
  // lambda, so everything kept is copied out of it.
  static const PolygonScreens made = [] {
    PolygonScreens result;
    BenchPc pc;
    SetColor(LineColor);
    SetFillStyle(SolidFill, FillColor);
    const std::vector<Polygon>& polygons = RandomPolygons(34);
    for (size_t i = 0; i < 16; ++i) {
      ClearDevice();
      FillPoly(static_cast<uint16_t>(polygons[i].size()), polygons[i].data());
      // ScreenBytes matches the PC's default large mode; mode 0 has only 320 x 200 = 64000 pixels.
      result.screens.emplace_back(pc.Video().Pixels(), pc.Video().Pixels() + ScreenBytes);
    }
    result.palette = pc.Video().Palette();
    result.mode = pc.Video().Mode();
    return result;
  }();
  return made;
}

}  // namespace bench
