// The window's own size. The picture's place inside the window and how it is scaled are
// the stage's rule for every display (host/stage/Scaler.h's PlacePicture and Scaler);
// what the window chooses itself is how large it opens: one size for the whole run,
// fitted to the desktop (WindowSizeFor) or --scale times the text screen's 640x480.
#pragma once

namespace host::window {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// The 4:3 picture of a `sourceWidth`-wide mode `scale` times over: the window's size for
// --scale=N.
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

}  // namespace host::window
