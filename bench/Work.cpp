// The benchmarks' fixed figures, made once from their seeds.
#include "Work.h"

#include <map>
#include <random>

#include "platform/bgi/Styles.h"

namespace bench {

const bgi::raster::FillPattern& Pattern() {
  // The dereference relies on the library having a pattern under PatternNumber. It is copied once,
  // on the first call.
  static const bgi::raster::FillPattern pattern = *bgi::PredefinedFillPattern(PatternNumber);
  return pattern;
}

const std::vector<LineEnds>& RandomLines() {
  static const std::vector<LineEnds> lines = [] {
    // The standard fixes mt19937's output, and a plain remainder, unlike a library's distribution,
    // gives the same lines with any standard library.
    std::mt19937 random(1);
    std::vector<LineEnds> made(1024);
    for (LineEnds& line : made) {
      line.x1 = static_cast<int>(random() % ScreenWidth);
      line.y1 = static_cast<int>(random() % ScreenHeight);
      line.x2 = static_cast<int>(random() % ScreenWidth);
      line.y2 = static_cast<int>(random() % ScreenHeight);
    }
    return made;
  }();
  return lines;
}

const std::vector<Polygon>& RandomPolygons(int points) {
  // Sets are kept by point count. Map nodes stay where they are, so a returned reference survives
  // later calls with other counts, each of which starts again from the same seed.
  static std::map<int, std::vector<Polygon>> made;
  auto [at, fresh] = made.try_emplace(points);
  if (fresh) {
    std::mt19937 random(2);
    at->second.resize(64);
    for (Polygon& polygon : at->second) {
      for (int i = 0; i < points; ++i) {
        polygon.push_back({static_cast<int16_t>(random() % ScreenWidth), static_cast<int16_t>(random() % ScreenHeight)});
      }
    }
  }
  return at->second;
}

}  // namespace bench
