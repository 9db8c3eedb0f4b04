// The figure painters. The order of the random draws in each is part of the program's
// behaviour: with a seed it fixes the whole sequence of figures, so draws are made one
// statement at a time, never inside an argument list (whose order C++ leaves open).
//
// Anchors come in two forms: shifted, Random(MaxX) + 1 (1 to MaxX, never column 0),
// and plain, Random(MaxX) (0 to MaxX - 1). The rings, the polygon points and the ends
// of the extra lines are plain; the other anchors are shifted. A painter that changes
// the line style sets it back to solid, thickness 1, before it returns.
#include "displays/Painters.h"

#include <array>

#include "app/ProgramState.h"
#include "displays/Attributes.h"
#include "platform/bgi/Graph.h"
#include "platform/dos/Dos.h"

namespace {

// A line figure draws its style from the four predefined ones, SolidLn to DashedLn.
constexpr uint16_t PredefinedLineStyles = DashedLn + 1;

int16_t Draw(uint16_t n) { return static_cast<int16_t>(Random(n)); }
int16_t ShiftedX() { return static_cast<int16_t>(Random(static_cast<uint16_t>(ProgramState.MaxX)) + 1); }
int16_t ShiftedY() { return static_cast<int16_t>(Random(static_cast<uint16_t>(ProgramState.MaxY)) + 1); }
int16_t PlainX() { return Draw(static_cast<uint16_t>(ProgramState.MaxX)); }
int16_t PlainY() { return Draw(static_cast<uint16_t>(ProgramState.MaxY)); }
void SolidThinLines() { SetLineStyle(SolidLn, 0, NormWidth); }

// An extra line of 99 in 1000 circles: drawn from a 0-999 draw above 900.
bool ExtraLineDrawn(int16_t chance) { return chance > 900; }

}  // namespace

void PaintBlock() {
  PickColorAndFill();
  const int16_t x = ShiftedX();
  const int16_t y = ShiftedY();
  const int16_t w = Draw(100);
  const int16_t h = Draw(10);
  Bar(x, y, static_cast<int16_t>(x + 50 + w), static_cast<int16_t>(y + 5 + h));
}

void PaintLine() {
  const int16_t style = Draw(PredefinedLineStyles);
  SetLineStyle(static_cast<uint16_t>(style), 0, ThickWidth);
  PickColorAndFill();
  const int16_t x1 = ShiftedX();
  const int16_t y1 = ShiftedY();
  const int16_t x2 = ShiftedX();
  const int16_t y2 = ShiftedY();
  Line(x1, y1, x2, y2);
  SolidThinLines();
}

// The outline is drawn in the pick's colour, so the flood fill from the centre stops
// at it. Circle leaves the current point at the centre and nothing moves it before
// the extra line, so LineTo runs from the centre.
void PaintFloodedCircle() {
  PickColorAndFill();
  const int16_t x = ShiftedX();
  const int16_t y = ShiftedY();
  const int16_t r = static_cast<int16_t>(Draw(35) + 2);
  const int16_t chance = Draw(1000);
  Circle(x, y, static_cast<uint16_t>(r));
  FloodFill(x, y, static_cast<uint16_t>(ProgramState.CurrentColor));
  if (ExtraLineDrawn(chance)) {
    const int16_t style = Draw(PredefinedLineStyles);
    SetLineStyle(static_cast<uint16_t>(style), 0, ThickWidth);
    const int16_t ex = PlainX();
    const int16_t ey = PlainY();
    LineTo(ex, ey);
    SolidThinLines();
  }
}

// A thick ring; its extra line keeps the solid thick style of the ring.
void PaintCircle() {
  SetLineStyle(SolidLn, 0, ThickWidth);
  PickColorAndFill();
  const int16_t x = ShiftedX();
  const int16_t y = ShiftedY();
  const int16_t r = static_cast<int16_t>(Draw(75) + 2);
  const int16_t chance = Draw(1000);
  Circle(x, y, static_cast<uint16_t>(r));
  if (ExtraLineDrawn(chance)) {
    const int16_t ex = PlainX();
    const int16_t ey = PlainY();
    LineTo(ex, ey);
  }
  SolidThinLines();
}

void PaintPieSlice() {
  PickColorAndFill();
  const int16_t x = ShiftedX();
  const int16_t y = ShiftedY();
  const int16_t endAngle = static_cast<int16_t>(Draw(270) + 45);  // never a full disc
  const int16_t r = static_cast<int16_t>(Draw(35) + 5);
  PieSlice(x, y, 0, static_cast<uint16_t>(endAngle), static_cast<uint16_t>(r));
}

void PaintEllipse() {
  PickColorAndFill();
  const int16_t x = ShiftedX();
  const int16_t y = ShiftedY();
  const int16_t ry = static_cast<int16_t>(Draw(35) + 6);
  FillEllipse(x, y, 25, static_cast<uint16_t>(ry));
}

// Width and height grow with the anchor's distance from the top left corner.
void PaintGrowingBar() {
  PickColorAndFill();
  const int16_t x = ShiftedX();
  const int16_t y = ShiftedY();
  const int16_t w = Draw(static_cast<uint16_t>(x));
  const int16_t h = Draw(static_cast<uint16_t>(y));
  Bar(x, y, static_cast<int16_t>(x + w + 1), static_cast<int16_t>(y + h + 1));
}

void PaintPolygon(int16_t pointCount) {
  if (pointCount < 0 || pointCount > MaxPolygonPoints) return;
  std::array<PointType, MaxPolygonPoints> polygonPoints{};
  PickColorAndFill();
  for (int16_t i = 0; i < pointCount; ++i) {
    polygonPoints[static_cast<size_t>(i)].x = PlainX();
    polygonPoints[static_cast<size_t>(i)].y = PlainY();
  }
  FillPoly(static_cast<uint16_t>(pointCount), polygonPoints.data());
}

// The centre is drawn before the pick. Both orders of drawing leave the same picture.
void PaintRings() {
  const int16_t cx = PlainX();
  const int16_t cy = PlainY();
  PickColorAndFill();
  SetLineStyle(SolidLn, 0, ThickWidth);
  ProgramState.ShapeCount = static_cast<int16_t>(Draw(50) + 6);
  const int16_t order = Draw(5000);
  if (order > 2500) {
    for (ProgramState.RingRadius = 1; ProgramState.RingRadius <= ProgramState.ShapeCount; ++ProgramState.RingRadius) {
      Circle(cx, cy, static_cast<uint16_t>(ProgramState.RingRadius));
    }
  } else {
    for (ProgramState.RingRadius = ProgramState.ShapeCount; ProgramState.RingRadius >= 1; --ProgramState.RingRadius) {
      Circle(cx, cy, static_cast<uint16_t>(ProgramState.RingRadius));
    }
  }
  SolidThinLines();
}
