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

#include "host/Options.h"
#include "host/record/Picture.h"
#include "platform/dos/Video.h"

namespace record {

// The height of a W-wide mode on a 4:3 monitor, rounded.
int MonitorHeight(int sourceWidth);
// The source row shown on row `destRow` of a picture `destHeight` rows tall made from
// `sourceHeight` rows: the row under the centre of the destination row.
int SourceRow(int destRow, int sourceHeight, int destHeight);

// The picture with its rows repeated to the 4:3 height (unchanged if it is already 4:3
// or taller).
IndexedImage AspectCorrected(const IndexedImage& image);

// True when `video` shows a picture that a monochrome monitor colours: two-colour
// graphics, or text on the monochrome text display.
bool MonitorTints(const dos::Video& video);
// The palette as the monitor shows it; `Color` leaves it as it is.
void TintPalette(std::vector<dos::Rgb>& palette, host::MonitorChoice monitor);

// The colours a display shows the screen in: the mode's palette in graphics, the 16 text
// colours in text mode, tinted by the monitor where it colours this screen. Every display
// and capture takes its colours from here.
std::vector<dos::Rgb> ShownPalette(const dos::Video& video, host::MonitorChoice monitor);

struct CaptureLook {
  bool aspect = false;
  host::MonitorChoice monitor = host::MonitorChoice::Color;
};

// The screen as a capture (screenshot, recording frame) shows it.
IndexedImage RenderCapture(const dos::Video& video, const CaptureLook& look, bool cursorOn = true);

}  // namespace record
