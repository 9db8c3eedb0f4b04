// The raster layer under the graphics library: a framebuffer of palette indices and the
// drawing state that the primitives read. Every primitive takes coordinates relative to
// the viewport's origin, maps them to the screen, clips them to the viewport (when
// clipping is on) and to the framebuffer (always), and returns early when nothing is
// left. Nothing is ever written outside the framebuffer.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/bgi/raster/Point.h"

namespace bgi::raster {

struct Canvas {
  uint8_t* pixels = nullptr;  // width * height bytes, row-major
  int width = 0;
  int height = 0;
};

// Absolute screen coordinates, inclusive.
struct ViewPort {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool clip = true;
};

enum class WriteMode : uint8_t { Copy = 0, Xor = 1 };

// An 8x8 fill pattern, one byte a row, bit 7 the leftmost pixel. It is fixed to the
// screen: pixel (x, y) uses row y & 7, bit 7 - (x & 7). A 1 bit is drawn in the fill
// colour, a 0 bit in the background colour 0.
using FillPattern = std::array<uint8_t, 8>;

struct DrawState {
  ViewPort view;
  uint8_t color = 15;      // drawing colour, already limited to the mode's colours
  uint8_t fillColor = 15;  // likewise
  FillPattern fillPattern{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  uint16_t linePattern = 0xFFFF;  // 16-bit line pattern, bit 15 first
  int thickness = 1;              // 1 or 3
  WriteMode writeMode = WriteMode::Copy;
  int aspectX = 10000;  // a circle's vertical radius is radius * aspectX / aspectY
  int aspectY = 10000;
};

// Lines in the line pattern and thickness; the write mode applies.
void DrawLine(Canvas& canvas, const DrawState& state, int x1, int y1, int x2, int y2);
// An aspect-corrected circle outline in the drawing colour and thickness (arcs are solid).
void DrawCircle(Canvas& canvas, const DrawState& state, int x, int y, int radius);
// A filled rectangle in the fill pattern and colour, no outline; corners in any order.
void FillBar(Canvas& canvas, const DrawState& state, int x1, int y1, int x2, int y2);
// A filled ellipse outlined in the drawing colour and thickness.
void FillEllipseShape(Canvas& canvas, const DrawState& state, int x, int y, int xRadius, int yRadius);
// A filled pie slice from `startAngle` to `endAngle` degrees (counter-clockwise, 0 points
// right), outlined: the arc and both radii. The vertical radius is aspect-corrected.
void DrawPieSlice(Canvas& canvas, const DrawState& state, int x, int y, int startAngle, int endAngle,
                  int radius);
// A closed polygon, filled (even-odd) in the fill pattern and colour and outlined in the
// line style.
void FillPolygon(Canvas& canvas, const DrawState& state, std::span<const Point> points);
// Fills the region around (x, y) bounded by `border`, in the fill pattern and colour.
// Terminates whatever the pattern and colours are.
void FloodFillArea(Canvas& canvas, const DrawState& state, int x, int y, uint8_t border);
// One pixel, clipped; the write mode applies.
void PutPixel(Canvas& canvas, const DrawState& state, int x, int y, uint8_t color);

}  // namespace bgi::raster
