// Lines in screen coordinates, for the shapes that outline themselves (pie slices,
// polygons) after they have mapped their own points.
#pragma once

#include <cstdint>

#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"

namespace bgi::raster {

// DrawLine without the viewport mapping: the end points are absolute, the line is cut to
// `clip`; the pattern, thickness and write mode of `state` apply.
void DrawScreenLine(Canvas& canvas, const DrawState& state, const ClipBox& clip, int64_t x1, int64_t y1,
                    int64_t x2, int64_t y2);

}  // namespace bgi::raster
