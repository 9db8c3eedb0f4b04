// Where the window's frame is drawn to be seen. Two ways:
//   - SDL's renderer: the frame's changed rows go into a texture, and every present has
//     the renderer draw the texture widened to the picture's place (the graphics card
//     scales it, with vsync where the driver has it);
//   - the window's own surface: the changed rows are widened on the CPU into the
//     window's pixels, and only their rectangle is sent to the desktop (X11: shared
//     memory). Chosen wherever the desktop gives the window a surface: it costs little
//     with or without a graphics card and makes no OpenGL context.
#pragma once

#include <memory>

#include "host/window/StretchedFrame.h"
#include "host/window/ViewGeometry.h"

struct SDL_Renderer;
struct SDL_Window;

namespace window {

class FrameOutput {
 public:
  virtual ~FrameOutput() = default;

  // The window's inside in pixels, which the picture's place is worked out in.
  virtual Size PixelSize() const = 0;
  // Shows `frame` (its rows as tall as `place`) at `place`, where rows `changed` are new
  // since the last call, and presents; nothing when nothing is new to this output.
  virtual void Show(const StretchedFrame& frame, Rect place, RowSpan changed) = 0;
  // Presents again what was shown (the window was uncovered); black before any picture.
  virtual void Refresh(const StretchedFrame& frame, Rect place) = 0;
  // The next Show draws everything anew (the window's size changed, the texture was lost).
  virtual void Invalidate() = 0;
};

// Takes the renderer over; it is destroyed with the output.
std::unique_ptr<FrameOutput> MakeRendererOutput(SDL_Renderer* renderer);
// Null when the window has no surface to draw in (SDL_GetError says why).
std::unique_ptr<FrameOutput> MakeSurfaceOutput(SDL_Window* window);

}  // namespace window
