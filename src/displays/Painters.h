// The nine random figures. Each picks its attributes and random coordinates within the
// screen metrics and paints one figure over what is on the screen.
#pragma once

#include <cstdint>

inline constexpr int16_t MaxPolygonPoints = 36;

void PaintBlock();
void PaintLine();
void PaintFloodedCircle();
void PaintCircle();
void PaintPieSlice();
void PaintEllipse();
void PaintGrowingBar();
// `pointCount` random points, filled and outlined in the line style in force. A count
// outside 0 to MaxPolygonPoints is refused: nothing is drawn, no number consumed.
void PaintPolygon(int16_t pointCount);
void PaintRings();
