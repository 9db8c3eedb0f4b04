// Whether SDL's renderer draws on the CPU: its own software renderer, or OpenGL through
// one of Mesa's software rasterisers (as on a virtual X server, or a desktop without a
// graphics driver). Such a renderer redraws and sends the whole window for every frame,
// so the window display then draws into the window's surface instead, which sends only
// the rectangles that changed.
#pragma once

#include <string_view>

struct SDL_Renderer;

namespace window {

// The OpenGL renderer names (GL_RENDERER) of rasterisers that run on the CPU.
bool IsSoftwareGlRenderer(std::string_view glRenderer);

// For a renderer just made (its OpenGL context, if it has one, current).
bool RendersInSoftware(SDL_Renderer* renderer);

}  // namespace window
