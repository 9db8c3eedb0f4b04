// The picture through the window's own surface: the scaler writes the changed rectangles
// straight into the window's pixels at the place, and only those rectangles are sent to
// the desktop. The surface keeps what was drawn, so an uncovered window is sent again
// without drawing.
#include <SDL.h>

#include <vector>

#include "host/window/FrameOutput.h"

namespace host::window {

namespace {

class SurfaceOutput final : public FrameOutput {
 public:
  explicit SurfaceOutput(SDL_Window* window) : window_(window) {}

  Size PixelSize() const override {
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    return surface ? Size{surface->w, surface->h} : Size{};
  }

  void Show(PlacedFrame& picture) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    const Rect place = picture.Place();
    // A new surface (SDL makes one when the window's size changes) or a picture in
    // another place: the bars around the picture are to be drawn too.
    const bool whole = !drawn_ || surface != surface_ || Size{surface->w, surface->h} != surfaceSize_ ||
                       place != drawnPlace_;
    if (!whole && picture.Changed().empty()) return;

    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const bool fits = picture.HasPicture() && place.x >= 0 && place.y >= 0 && place.x + place.width <= surface->w &&
                      place.y + place.height <= surface->h;
    if (whole || !fits) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    sent_.clear();
    if (fits) {
      if (whole) {
        Draw(picture, {0, 0, place.width, place.height}, surface);
      } else {
        for (const Rect& area : picture.Changed()) Draw(picture, area, surface);
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

    if (whole || !fits) {
      SDL_UpdateWindowSurface(window_);
    } else if (!sent_.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size()));
    }
    // A picture that did not fit (the surface's size ran ahead of the place) is drawn
    // whole once the place is worked out again.
    drawn_ = fits;
    surface_ = surface;
    surfaceSize_ = {surface->w, surface->h};
    drawnPlace_ = place;
  }

  void Refresh(PlacedFrame& picture) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    if (drawn_ && surface == surface_ && Size{surface->w, surface->h} == surfaceSize_ &&
        picture.Place() == drawnPlace_) {
      SDL_UpdateWindowSurface(window_);
      return;
    }
    drawn_ = false;
    Show(picture);
  }

  void Invalidate() override { drawn_ = false; }

 private:
  // One rectangle of the place into the surface, noted for sending.
  void Draw(PlacedFrame& picture, Rect area, SDL_Surface* surface) {
    if (area.Empty()) return;
    const Rect place = picture.Place();
    const int bytes = surface->format->BytesPerPixel;
    auto* at = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(place.y + area.y) * surface->pitch +
               static_cast<ptrdiff_t>(place.x + area.x) * bytes;
    // The scaler writes 0xAARRGGBB words: the layout of X11's 24-bit visuals, which take
    // them as they are; any other layout is converted from a buffer.
    const Uint32 format = surface->format->format;
    if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
      picture.Draw(area, at, surface->pitch);
    } else {
      converted_.resize(static_cast<size_t>(area.width) * static_cast<size_t>(area.height));
      const int stride = area.width * static_cast<int>(sizeof(uint32_t));
      picture.Draw(area, reinterpret_cast<uint8_t*>(converted_.data()), stride);
      SDL_ConvertPixels(area.width, area.height, SDL_PIXELFORMAT_ARGB8888, converted_.data(), stride, format, at,
                        surface->pitch);
    }
    sent_.push_back({place.x + area.x, place.y + area.y, area.width, area.height});
  }

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  Size surfaceSize_;
  Rect drawnPlace_;
  bool drawn_ = false;
  std::vector<uint32_t> converted_;
  std::vector<SDL_Rect> sent_;
};

}  // namespace

std::unique_ptr<FrameOutput> MakeSurfaceOutput(SDL_Window* window) {
  if (!SDL_GetWindowSurface(window)) return nullptr;
  return std::make_unique<SurfaceOutput>(window);
}

}  // namespace host::window
