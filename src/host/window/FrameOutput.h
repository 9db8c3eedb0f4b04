// Where the window's picture is drawn to be seen. Either way the scaler writes the
// place's changed rectangles as ARGB words straight into the output's pixels
// (PlacedFrame::Draw), and only those are sent on:
//   - SDL's renderer: a streaming texture of the place's size takes the changed
//     rectangles (locked one by one), and every present has the renderer copy it pixel
//     for pixel to the place, on black, with vsync where the driver has it;
//   - the window's own surface: the changed rectangles are drawn into the window's
//     pixels at the place, and only they are sent to the desktop (X11: shared memory).
//     Chosen wherever the desktop gives the window a surface: it costs little with or
//     without a graphics card and makes no OpenGL context.
#pragma once

#include <memory>

#include "host/window/PlacedFrame.h"
#include "host/window/ViewGeometry.h"

struct SDL_Renderer;
struct SDL_Window;

namespace host::window {

class FrameOutput {
 public:
  virtual ~FrameOutput() = default;

  // The window's inside in pixels, the room the picture is placed in.
  virtual Size PixelSize() const = 0;
  // Shows `picture` at its place: its changed rectangles, or all of it (and the bars
  // around it) when this output lost what it showed or the place moved; then presents.
  // Nothing when nothing is new to this output.
  virtual void Show(PlacedFrame& picture) = 0;
  // Presents again what was shown (the window was uncovered); black before any picture.
  virtual void Refresh(PlacedFrame& picture) = 0;
  // The next Show draws everything anew (the window's size changed, the texture was lost).
  virtual void Invalidate() = 0;
};

// Takes the renderer over; it is destroyed with the output.
std::unique_ptr<FrameOutput> MakeRendererOutput(SDL_Renderer* renderer);
// Null when the window has no surface to draw in (SDL_GetError says why).
std::unique_ptr<FrameOutput> MakeSurfaceOutput(SDL_Window* window);

}  // namespace host::window
