// Telling a renderer on the CPU from one on a graphics card.
#include "platform/host/window/SoftwareRendering.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <array>
#include <cctype>
#include <string>

namespace window {

bool IsSoftwareGlRenderer(std::string_view glRenderer) {
  // Mesa's llvmpipe and softpipe, its old swrast ("Software Rasterizer"), OpenSWR, and
  // Windows' stand-in without a driver.
  constexpr std::array<std::string_view, 5> names = {"llvmpipe", "softpipe", "software rasterizer", "swr",
                                                     "gdi generic"};
  std::string lower(glRenderer);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const auto isWordChar = [&](size_t at) { return std::isalnum(static_cast<unsigned char>(lower[at])) != 0; };
  for (const std::string_view name : names) {
    // A whole word: "swr" is not to match inside another name.
    for (size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
      const size_t end = at + name.size();
      if ((at == 0 || !isWordChar(at - 1)) && (end == lower.size() || !isWordChar(end))) return true;
    }
  }
  return false;
}

bool RendersInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  const std::string_view name = info.name ? info.name : "";
  if (name.rfind("opengl", 0) != 0) return false;  // Direct3D, Metal, ...: a graphics card's
  if (!SDL_GL_GetCurrentContext()) return false;
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  const GLubyte* glRenderer = getString(GL_RENDERER);
  return glRenderer && IsSoftwareGlRenderer(reinterpret_cast<const char*>(glRenderer));
}

}  // namespace window
