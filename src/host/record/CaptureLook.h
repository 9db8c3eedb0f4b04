// How a picture of the PC's screen looks once it leaves the PC: on the 4:3 tube that
// every mode was shown on, and in the phosphor colour of a monochrome monitor. The PC's
// own state (its palette, the dump) never changes; displays and captures pass their
// picture through here.
//
// Aspect. A W x H mode fills a 4:3 tube, so it is shown W x (3/4 W): 640x480 as it is,
// 640x400 text as 640x480, 640x350 and 640x200 stretched tall, 720x348 as 720x540. The
// rows are repeated to that height, each destination row showing the source row under
// its centre (nearest neighbour, whole pixels); the window's picture at scale 1 is the
// same.
//
// Monitor. Two-colour graphics and monochrome text were shown by one phosphor: each
// palette colour becomes the phosphor's colour at that colour's brightness (Rec. 601
// luma), so black stays black, the normal grey of monochrome text is a dimmer glow and
// white the full one. Colour modes are shown as they are.
#pragma once

#include <vector>

#include "host/stage/Look.h"
#include "host/record/Picture.h"
#include "platform/dos/Video.h"

namespace record {

using host::stage::MonitorHeight;
// The source row shown on row `destRow` of a picture `destHeight` rows tall made from
// `sourceHeight` rows: the row under the centre of the destination row.
int SourceRow(int destRow, int sourceHeight, int destHeight);

// The picture with its rows repeated to the 4:3 height (unchanged if it is already 4:3
// or taller).
IndexedImage AspectCorrected(const IndexedImage& image);

using host::stage::MonitorTints;
using host::stage::ShownPalette;
using host::stage::TintPalette;

struct CaptureLook {
  bool aspect = false;
  host::MonitorChoice monitor = host::MonitorChoice::Color;
};

// The screen as a capture (screenshot, recording frame) shows it.
IndexedImage RenderCapture(const dos::Video& video, const CaptureLook& look, bool cursorOn = true);

}  // namespace record
