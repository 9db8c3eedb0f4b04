// Captures (screenshots, recording frames) of the PC's screen as people share them: the
// stored picture in the monitor's colours, or 4:3 as the window shows it. The PC's own
// state (its palette, the dump) never changes.
//
// Aspect. A W x H mode fills a 4:3 tube, so with the 4:3 look it is W x (3/4 W): its rows
// go through the one scaler (host/stage/Scaler.h) as every display's picture does, so a
// --capture-aspect picture is the window's at scale 1. Blends that the scaling makes are
// added to the picture's palette after its own colours.
//
// Monitor. Two-colour graphics and monochrome text are shown in the phosphor's colour
// (host/stage/Look.h).
#pragma once

#include <vector>

#include "host/stage/Look.h"
#include "host/record/Picture.h"
#include "platform/dos/Video.h"

namespace host::record {

// The picture scaled to the 4:3 height (unchanged if it is already 4:3 or taller).
IndexedImage AspectCorrected(const IndexedImage& image);
// RGB pixels as an indexed picture: `palette`'s colours keep their indices, other
// colours are added after them up to 256 entries, then take the nearest entry.
IndexedImage Indexed(const uint8_t* rgb, int width, int height, const std::vector<dos::Rgb>& palette);

struct CaptureLook {
  bool aspect = false;
  host::MonitorChoice monitor = host::MonitorChoice::Color;
};

// The screen as a capture (screenshot, recording frame) shows it.
IndexedImage RenderCapture(const dos::Video& video, const CaptureLook& look, bool cursorOn = true);

}  // namespace host::record
