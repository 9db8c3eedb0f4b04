// The page's screenshot as RGBA bytes: the screen as the command's --screenshot takes it
// (the capture look: the mode's own resolution, or 4:3 with the capture aspect; the text
// screen drawn with the PC's 8x16 font; the monitor's colours), which the page encodes
// as a PNG with its canvas. The live picture is the stage's and the scaler's
// (WebFrontend.cpp), not this.
#pragma once

#include <cstdint>
#include <vector>

#include "host/record/CaptureLook.h"
#include "platform/dos/Video.h"

namespace host::web {

struct RgbaFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, row by row, alpha 255
};

// The screen as a capture with `look` takes it, at the cursor's blink phase `cursorOn`,
// into `frame` (resized to it). Palette indices past the palette's end show black.
void DrawCapture(const dos::Video& video, const host::record::CaptureLook& look, bool cursorOn, RgbaFrame& frame);

}  // namespace host::web
