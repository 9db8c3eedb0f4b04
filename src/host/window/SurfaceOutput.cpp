// The frame through the window's own surface: changed rows widened on the CPU straight
// into the window's pixels, and only their rectangle sent to the desktop. The surface
// keeps what was drawn, so an uncovered window is sent again without drawing.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/window/ColumnWidener.h"
#include "host/window/FrameOutput.h"

namespace window {

namespace {

class SurfaceOutput final : public FrameOutput {
 public:
  explicit SurfaceOutput(SDL_Window* window) : window_(window) {}

  Size PixelSize() const override {
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    return surface ? Size{surface->w, surface->h} : Size{};
  }

  void Show(const StretchedFrame& frame, Rect place, RowSpan changed) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    // A new surface (SDL makes one when the window's size changes) or a picture in
    // another place: the bars around the picture are to be drawn too.
    const bool whole = !drawn_ || surface != surface_ || Size{surface->w, surface->h} != surfaceSize_ ||
                       place != drawnPlace_;
    if (whole) changed = {0, frame.Height()};
    if (changed.Empty()) return;

    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const bool fits = frame.HasPicture() && place.x >= 0 && place.y >= 0 && place.width > 0 &&
                      place.height == frame.Height() && place.x + place.width <= surface->w &&
                      place.y + place.height <= surface->h;
    if (whole || !fits) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (fits) DrawRows(frame, place, changed, surface);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

    if (whole || !fits) {
      SDL_UpdateWindowSurface(window_);
    } else {
      const SDL_Rect area{place.x, place.y + changed.first, place.width, changed.count};
      SDL_UpdateWindowSurfaceRects(window_, &area, 1);
    }
    // A picture that did not fit (the surface's size ran ahead of the place) is drawn
    // whole once the place is worked out again.
    drawn_ = fits;
    surface_ = surface;
    surfaceSize_ = {surface->w, surface->h};
    drawnPlace_ = place;
  }

  void Refresh(const StretchedFrame& frame, Rect place) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    if (drawn_ && surface == surface_ && Size{surface->w, surface->h} == surfaceSize_ && place == drawnPlace_) {
      SDL_UpdateWindowSurface(window_);
      return;
    }
    drawn_ = false;
    if (frame.HasPicture()) {
      Show(frame, place, {0, frame.Height()});
      return;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
  }

  void Invalidate() override { drawn_ = false; }

 private:
  void DrawRows(const StretchedFrame& frame, Rect place, RowSpan rows, SDL_Surface* surface) {
    if (widener_.SourceWidth() != frame.Width() || widener_.DestWidth() != place.width) {
      widener_ = ColumnWidener(frame.Width(), place.width);
    }
    // The frame's pixels are 0xAARRGGBB words: the layout of X11's 24-bit visuals, which
    // take them as they are; any other layout is converted row by row.
    const Uint32 format = surface->format->format;
    const bool direct = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    if (!direct) row_.resize(static_cast<size_t>(place.width));
    const size_t rowBytes = static_cast<size_t>(place.width) * surface->format->BytesPerPixel;
    auto* base = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(place.x) * surface->format->BytesPerPixel;
    int previousSource = -1;
    for (int row = rows.first; row < rows.first + rows.count; ++row) {
      uint8_t* out = base + static_cast<ptrdiff_t>(place.y + row) * surface->pitch;
      // Rows repeated from one source row are alike: the one above is copied.
      const int source = frame.Averaged() ? -1 : SourceRow(row, frame.SourceHeight(), frame.Height());
      if (source >= 0 && source == previousSource) {
        std::memcpy(out, out - surface->pitch, rowBytes);
        continue;
      }
      previousSource = source;
      const uint32_t* in = frame.Pixels() + static_cast<size_t>(row) * static_cast<size_t>(frame.Width());
      if (direct) {
        widener_.Widen(in, reinterpret_cast<uint32_t*>(out));
      } else {
        widener_.Widen(in, row_.data());
        SDL_ConvertPixels(place.width, 1, SDL_PIXELFORMAT_ARGB8888, row_.data(),
                          place.width * static_cast<int>(sizeof(uint32_t)), format, out, surface->pitch);
      }
    }
  }

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  Size surfaceSize_;
  Rect drawnPlace_;
  bool drawn_ = false;
  ColumnWidener widener_;
  std::vector<uint32_t> row_;
};

}  // namespace

std::unique_ptr<FrameOutput> MakeSurfaceOutput(SDL_Window* window) {
  if (!SDL_GetWindowSurface(window)) return nullptr;
  return std::make_unique<SurfaceOutput>(window);
}

}  // namespace window
