// The picture that the page's canvas shows: the PC's screen as RGBA bytes at the screen's
// own resolution (the framebuffer in graphics modes, 640x400 in text mode, drawn with the
// PC's 8x16 font as screenshots are). The canvas stretches it to the monitor's 4:3 shape.
#pragma once

#include <cstdint>
#include <vector>

#include "host/Options.h"
#include "host/record/CaptureLook.h"
#include "platform/dos/Video.h"

namespace web {

struct RgbaFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, row by row, alpha 255
};

// Draws the screen into `frame`, resizing it to the screen. `cursorOn` is the cursor's
// blink phase; a hidden cursor is never drawn. Palette indices past the palette's end
// show black. `monitor` colours two-colour graphics and monochrome text.
void DrawScreen(const dos::Video& video, bool cursorOn, RgbaFrame& frame,
                host::MonitorChoice monitor = host::MonitorChoice::Color);
// The screen as a capture with `look` takes it (the page's screenshots: 4:3 with the
// capture aspect), as RGBA.
void DrawCapture(const dos::Video& video, const record::CaptureLook& look, bool cursorOn, RgbaFrame& frame);

}  // namespace web
