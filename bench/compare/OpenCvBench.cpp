// The same work as the library's benchmarks (Work.h) through OpenCV's imgproc drawing,
// on one 8-bit channel with 8-connected lines (CV_8UC1, LINE_8), on one thread as ours
// runs, under our names with "OpenCV/" in front. OpenCV has no patterned fills: a
// patterned bar copies its rectangle from a picture of the tiled pattern, a patterned
// polygon fills a mask the size of its bounding box and copies the pattern through it;
// both are what a program on OpenCV would do. Its flood fill replaces the seed's colour
// rather than filling up to a border colour: on the benchmarks' pictures, a ring around
// a blank inside and a blank screen, the two fill the same pixels.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

#include "../Work.h"
#include "platform/bgi/raster/Canvas.h"

namespace bench {
namespace {

[[maybe_unused]] const bool OneThread = [] {
  cv::setNumThreads(0);
  return true;
}();

struct Screen {
  std::vector<uint8_t> pixels;
  cv::Mat mat;
  explicit Screen(int width = ScreenWidth, int height = ScreenHeight)
      : pixels(static_cast<size_t>(width) * height), mat(height, width, CV_8UC1, pixels.data()) {}
};

// The pattern tiled over a whole screen, in the fill colour on 0.
cv::Mat PatternPicture() {
  cv::Mat picture(ScreenHeight, ScreenWidth, CV_8UC1);
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      picture.at<uint8_t>(y, x) = (Pattern()[y & 7] >> (7 - (x & 7))) & 1 ? FillColor : 0;
    }
  }
  return picture;
}

const cv::Scalar Line{LineColor};
const cv::Scalar Fill{FillColor};
const cv::Point Centre{ShapeX, ShapeY};

void ClearScreen(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    screen.mat.setTo(cv::Scalar(0));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScreenBytes));
}
BENCHMARK(ClearScreen)->Name("OpenCV/BM_ClearDevice");

void SolidBar(benchmark::State& state, BarSize size) {
  Screen screen;
  for (auto _ : state) {
    cv::rectangle(screen.mat, cv::Rect(BarLeft, BarTop, size.width, size.height), Fill, cv::FILLED, cv::LINE_8);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * size.width * size.height);
}
BENCHMARK_CAPTURE(SolidBar, 100x10, SmallBar)->Name("OpenCV/BM_BarSolid/100x10");
BENCHMARK_CAPTURE(SolidBar, 400x300, LargeBar)->Name("OpenCV/BM_BarSolid/400x300");

void PatternBar(benchmark::State& state) {
  Screen screen;
  const cv::Mat pattern = PatternPicture();
  const cv::Rect box(BarLeft, BarTop, LargeBar.width, LargeBar.height);
  for (auto _ : state) {
    cv::Mat target = screen.mat(box);
    pattern(box).copyTo(target);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * LargeBar.width * LargeBar.height);
}
BENCHMARK(PatternBar)->Name("OpenCV/BM_BarPattern/400x300");

void Lines(benchmark::State& state) {
  Screen screen;
  const int thickness = static_cast<int>(state.range(0));
  const std::vector<LineEnds>& lines = RandomLines();
  size_t at = 0;
  for (auto _ : state) {
    const LineEnds& l = lines[at];
    cv::line(screen.mat, {l.x1, l.y1}, {l.x2, l.y2}, Line, thickness, cv::LINE_8);
    at = (at + 1) % lines.size();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Lines)->Name("OpenCV/BM_Line")->Arg(1)->Arg(3);

void Circles(benchmark::State& state) {
  Screen screen;
  const int thickness = static_cast<int>(state.range(0));
  for (auto _ : state) {
    cv::circle(screen.mat, Centre, CircleRadius, Line, thickness, cv::LINE_8);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Circles)->Name("OpenCV/BM_Circle")->Arg(1)->Arg(3);

void Ellipse(benchmark::State& state) {
  Screen screen;
  const cv::Size axes(EllipseXRadius, EllipseYRadius);
  for (auto _ : state) {
    cv::ellipse(screen.mat, Centre, axes, 0, 0, 360, Fill, cv::FILLED, cv::LINE_8);
    cv::ellipse(screen.mat, Centre, axes, 0, 0, 360, Line, 1, cv::LINE_8);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Ellipse)->Name("OpenCV/BM_FillEllipse");

void Slice(benchmark::State& state) {
  Screen screen;
  const cv::Size axes(PieRadius, PieRadius);
  // OpenCV's angles turn clockwise on the screen, ours counter-clockwise.
  const double start = -PieEndAngle, end = -PieStartAngle;
  for (auto _ : state) {
    cv::ellipse(screen.mat, Centre, axes, 0, start, end, Fill, cv::FILLED, cv::LINE_8);
    cv::ellipse(screen.mat, Centre, axes, 0, start, end, Line, 1, cv::LINE_8);
    cv::line(screen.mat, Centre, Centre + cv::Point(PieRadius, 0), Line, 1, cv::LINE_8);
    cv::line(screen.mat, Centre, Centre + cv::Point(0, PieRadius), Line, 1, cv::LINE_8);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Slice)->Name("OpenCV/BM_PieSlice");

std::vector<std::vector<cv::Point>> PolygonsOf(int points) {
  std::vector<std::vector<cv::Point>> polygons;
  for (const Polygon& polygon : RandomPolygons(points)) {
    std::vector<cv::Point>& out = polygons.emplace_back();
    for (const bgi::raster::Point& p : polygon) out.emplace_back(p.x, p.y);
  }
  return polygons;
}

void SolidPolygons(benchmark::State& state) {
  Screen screen;
  const std::vector<std::vector<cv::Point>> polygons = PolygonsOf(static_cast<int>(state.range(0)));
  size_t at = 0;
  for (auto _ : state) {
    const std::vector<cv::Point>& polygon = polygons[at];
    cv::fillPoly(screen.mat, std::vector<std::vector<cv::Point>>{polygon}, Fill, cv::LINE_8);
    cv::polylines(screen.mat, polygon, true, Line, 1, cv::LINE_8);
    at = (at + 1) % polygons.size();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(SolidPolygons)->Name("OpenCV/BM_FillPoly")->Arg(34);

void PatternPolygons(benchmark::State& state) {
  Screen screen;
  const cv::Mat pattern = PatternPicture();
  const std::vector<std::vector<cv::Point>> polygons = PolygonsOf(static_cast<int>(state.range(0)));
  cv::Mat mask;
  size_t at = 0;
  for (auto _ : state) {
    const std::vector<cv::Point>& polygon = polygons[at];
    const cv::Rect box = cv::boundingRect(polygon);
    mask.create(box.size(), CV_8UC1);
    mask.setTo(cv::Scalar(0));
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{polygon}, cv::Scalar(255), cv::LINE_8, 0, -box.tl());
    cv::Mat target = screen.mat(box);
    pattern(box).copyTo(target, mask);
    cv::polylines(screen.mat, polygon, true, Line, 1, cv::LINE_8);
    at = (at + 1) % polygons.size();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PatternPolygons)->Name("OpenCV/BM_FillPolyPattern")->Arg(34);

void FloodCircle(benchmark::State& state, int width, int height) {
  Screen screen(width, height);
  // The very ring the library floods, drawn by the library's own raster layer.
  bgi::raster::Canvas canvas{screen.pixels.data(), width, height};
  bgi::raster::DrawState ring;
  ring.view = {0, 0, width - 1, height - 1, true};
  ring.color = FloodBorder;
  bgi::raster::DrawCircle(canvas, ring, FloodX, FloodY, FloodRadius);
  int turn = 0;
  for (auto _ : state) {
    cv::floodFill(screen.mat, cv::Point(FloodX, FloodY), cv::Scalar(FloodColors[turn ^= 1]), nullptr, cv::Scalar(0),
                  cv::Scalar(0), 4);
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(FloodCircle, Large, ScreenWidth, ScreenHeight)->Name("OpenCV/BM_FloodFillCircle");
BENCHMARK_CAPTURE(FloodCircle, Small, SmallWidth, SmallHeight)->Name("OpenCV/BM_FloodFillCircle/SmallScreen");

void FloodScreen(benchmark::State& state) {
  Screen screen;
  int turn = 0;
  for (auto _ : state) {
    cv::floodFill(screen.mat, cv::Point(ScreenWidth / 2, ScreenHeight / 2), cv::Scalar(FloodColors[turn ^= 1]),
                  nullptr, cv::Scalar(0), cv::Scalar(0), 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScreenBytes));
}
BENCHMARK(FloodScreen)->Name("OpenCV/BM_FloodFillScreen");

void Text(benchmark::State& state) {
  Screen screen;
  const std::string caption(Caption);
  // Hershey's plain font scaled to the library's 8-pixel glyphs, centred on x, top at y.
  int baseline = 0;
  const cv::Size unit = cv::getTextSize(caption, cv::FONT_HERSHEY_PLAIN, 1.0, 1, &baseline);
  const double scale = 8.0 / unit.height;
  const cv::Size size = cv::getTextSize(caption, cv::FONT_HERSHEY_PLAIN, scale, 1, &baseline);
  const cv::Point origin(CaptionX - size.width / 2, CaptionY + size.height);
  for (auto _ : state) {
    cv::putText(screen.mat, caption, origin, cv::FONT_HERSHEY_PLAIN, scale, cv::Scalar(CaptionColor), 1, cv::LINE_8);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Text)->Name("OpenCV/BM_OutTextXY");

}  // namespace
}  // namespace bench
