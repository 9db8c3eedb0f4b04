// How a picture of the PC's screen looks once it leaves the PC: on the 4:3 tube that
// every mode was shown on, and in the phosphor colour of a monochrome monitor. The PC's
// own state (its palette, the dump) never changes; displays and captures pass their
// picture through here.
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

using host::stage::MonitorHeight;
// The source row under the centre of row `destRow` of `destHeight` rows made from
// `sourceHeight` (nearest neighbour).
int SourceRow(int destRow, int sourceHeight, int destHeight);

// The picture scaled to the 4:3 height (unchanged if it is already 4:3 or taller).
IndexedImage AspectCorrected(const IndexedImage& image);
// RGB pixels as an indexed picture: `palette`'s colours keep their indices, other
// colours are added after them up to 256 entries, then take the nearest entry.
IndexedImage Indexed(const uint8_t* rgb, int width, int height, const std::vector<dos::Rgb>& palette);

using host::stage::MonitorTints;
using host::stage::ShownPalette;
using host::stage::TintPalette;

struct CaptureLook {
  bool aspect = false;
  host::MonitorChoice monitor = host::MonitorChoice::Color;
};

// The screen as a capture (screenshot, recording frame) shows it.
IndexedImage RenderCapture(const dos::Video& video, const CaptureLook& look, bool cursorOn = true);

}  // namespace host::record
