// Where the PC's picture lands in the window. A PC monitor showed every mode on the same
// 4:3 tube, so a W x H mode is shown as W x (3/4 W): 640x480 as it is, 640x400 text,
// 640x350 and 640x200 stretched tall, 720x348 as 720x540. The window shows that 4:3
// picture N times over (N whole) when it fits, else scaled down to fit, centred, with
// black bars around it.
//
//   source W x H --rows repeated (nearest)--> W x destHeight --columns x N--> dest rect
//
// At a whole scale the rows are stretched on the CPU to the exact height on screen, so
// that only columns are widened afterwards (by the renderer, or on the CPU into the
// window's surface), by a whole factor that every renderer samples exactly. A window
// smaller than one PC pixel per pixel gets the picture averaged down to its exact size
// instead (StretchedFrame.h), so that no row of text or thin line is dropped.
//
// The window itself keeps one size for the whole run (WindowSizeFor), and every mode is
// fitted into it by this rule.
#pragma once

#include "host/record/CaptureLook.h"

namespace window {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

// The height of a W-wide mode on a 4:3 monitor, rounded: the captures' rule, so that a
// --capture-aspect picture is the window's at scale 1.
using record::MonitorHeight;

// The 4:3 picture of a source `scale` times over: the window's size for --scale=N.
Size ScaledSize(int sourceWidth, int scale);

// The largest whole scale at which the 4:3 picture fits in `area` (at least 1).
int FitScale(int sourceWidth, Size area);

// The largest 4:3 rectangle inside `area` (empty when the area is).
Size Largest4By3(Size area);

// The widths of the first picture every run shows (the 80-column text screen) and of the
// largest mode the PC has (1024x768).
inline constexpr int FirstPictureWidth = 640;
inline constexpr int LargestPictureWidth = 1024;

// The window's inside for the whole run on a desktop whose usable area (less the window
// manager's frame) is `area`: the text screen's 4:3 picture at the largest whole scale
// that fits, or, where that is smaller, the largest 4:3 rectangle that fits up to the
// largest mode's 1024x768, so that a 1024x768 mode is scaled down as little as the
// desktop allows. Never larger than `area`.
Size WindowSizeFor(Size area);

// Where the picture of a W-wide source goes in an output of `output` pixels: N times the
// 4:3 picture for the largest whole N that fits, else the largest 4:3 rectangle that fits;
// centred. Empty when the output is empty.
Rect PictureRect(int sourceWidth, Size output);

// The source row shown on row `destRow` of a picture `destHeight` rows tall made from
// `sourceHeight` rows: the row under the centre of the destination row (the captures'
// rule too).
using record::SourceRow;

// The source column under column `destColumn` of a picture `destWidth` wide.
int SourceColumn(int destColumn, int sourceWidth, int destWidth);

}  // namespace window
