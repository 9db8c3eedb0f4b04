// The work that every benchmark of a primitive does, fixed once, so that the graphics
// library, the raster layer under it and the comparison libraries draw exactly the same
// figures at the same places: a 1024x768 screen of 256 colours, the bars, circles,
// ellipse, slice, flood fills and caption at fixed places, and the random lines and
// polygons made from fixed seeds.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/bgi/raster/Canvas.h"

namespace bench {

inline constexpr int ScreenWidth = 1024;
inline constexpr int ScreenHeight = 768;
inline constexpr size_t ScreenBytes = static_cast<size_t>(ScreenWidth) * ScreenHeight;
// The small screen of the flood fill that must cost what it costs on the large one.
inline constexpr int SmallWidth = 320;
inline constexpr int SmallHeight = 200;

inline constexpr uint8_t LineColor = 9;
inline constexpr uint8_t FillColor = 5;

// Bars: the top left corner, then the sizes the benchmarks' names give.
inline constexpr int BarLeft = 101;
inline constexpr int BarTop = 57;
struct BarSize {
  int width, height;
};
inline constexpr BarSize SmallBar{100, 10};
inline constexpr BarSize LargeBar{400, 300};

// Circles, the ellipse and the pie slice share a centre.
inline constexpr int ShapeX = 500;
inline constexpr int ShapeY = 400;
inline constexpr int CircleRadius = 40;
inline constexpr int EllipseXRadius = 25;
inline constexpr int EllipseYRadius = 40;
inline constexpr int PieStartAngle = 0;
inline constexpr int PieEndAngle = 270;
inline constexpr int PieRadius = 40;

// The flooded circle: a ring of FloodBorder flooded from its centre. It lies inside the
// small screen too.
inline constexpr int FloodX = 160;
inline constexpr int FloodY = 100;
inline constexpr int FloodRadius = 36;
inline constexpr uint8_t FloodBorder = 15;
// Floods alternate between two colours, so that every flood finds work to do in a
// library that fills only pixels of the seed's colour.
inline constexpr uint8_t FloodColors[2] = {3, 4};

// The polygon display's caption, centred on the screen's middle column, top at y.
inline constexpr std::string_view Caption = "17 pts";
inline constexpr int CaptionX = (ScreenWidth - 1) / 2;
inline constexpr int CaptionY = ScreenHeight - 1 - 10;
inline constexpr uint8_t CaptionColor = 14;

// The patterned fills use the library's hatch pattern.
inline constexpr uint16_t PatternNumber = 7;
const bgi::raster::FillPattern& Pattern();

struct LineEnds {
  int x1, y1, x2, y2;
};
// 1024 lines between random points of the whole screen (seed 1).
const std::vector<LineEnds>& RandomLines();

// 64 polygons of `points` random points each, over the whole screen (seed 2).
using Polygon = std::vector<bgi::raster::Point>;
const std::vector<Polygon>& RandomPolygons(int points);

}  // namespace bench
