// How the PC's screen looks once it leaves the PC: on the 4:3 tube that every mode was
// shown on, and in the phosphor colour of a monochrome monitor. The PC's own state (its
// palette, the dump) never changes; the stage (Stage.h) builds the shown frame with these
// rules, and every display and capture takes its colours from that frame.
//
// Aspect. A W x H mode fills a 4:3 tube, so it is shown W x (3/4 W): 640x480 as it is,
// 640x400 text as 640x480, 640x350 and 640x200 stretched tall, 720x348 as 720x540.
//
// Monitor. Two-colour graphics and monochrome text were shown by one phosphor: each
// palette colour becomes the phosphor's colour at that colour's brightness (Rec. 601
// luma), so black stays black, the normal grey of monochrome text is a dimmer glow and
// white the full one. Colour modes are shown as they are.
#pragma once

#include <vector>

#include "platform/dos/Video.h"

namespace host {

// The phosphor of a monochrome monitor: the colour that two-colour graphics and
// monochrome text are shown in (color: as the PC's palette says).
enum class MonitorChoice { Color, White, Green, Amber };

}  // namespace host

namespace host::stage {

// The height of a W-wide mode on a 4:3 monitor, rounded.
int MonitorHeight(int sourceWidth);

// True when `video` shows a picture that a monochrome monitor colours: two-colour
// graphics, or text on the monochrome text display.
bool MonitorTints(const dos::Video& video);
// The palette as the monitor shows it; `Color` leaves it as it is.
void TintPalette(std::vector<dos::Rgb>& palette, MonitorChoice monitor);

// The colours the screen is shown in: the mode's palette in graphics, the 16 text
// colours in text mode, tinted by the monitor where it colours this screen.
std::vector<dos::Rgb> ShownPalette(const dos::Video& video, MonitorChoice monitor);

}  // namespace host::stage
