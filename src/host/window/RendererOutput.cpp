// The picture through SDL's renderer: a streaming texture of the place's size, into which
// the scaler writes the changed rectangles, copied pixel for pixel to the place on black
// at every present.
#include <SDL.h>

#include "host/window/FrameOutput.h"

namespace host::window {

namespace {

class RendererOutput final : public FrameOutput {
 public:
  explicit RendererOutput(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~RendererOutput() override {
    // The texture goes first: destroying a renderer frees its textures too, which would leave this
    // pointer dangling.
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }

  Size PixelSize() const override {
    Size size;
    SDL_GetRendererOutputSize(renderer_, &size.width, &size.height);
    return size;
  }

  void Show(PlacedFrame& picture) override {
    if (!picture.HasPicture()) return;
    const Rect place = picture.Place();
    if (EnsureTexture({place.width, place.height})) {
      Draw(picture, {0, 0, place.width, place.height});
    } else {
      if (picture.Changed().empty()) return;
      for (const Rect& area : picture.Changed()) Draw(picture, area);
    }
    Present(place);
  }

  void Refresh(PlacedFrame& picture) override { Present(picture.Place()); }

  void Invalidate() override {
    // With no texture left, the next Show has to make one and upload every row; a Refresh before
    // that presents plain black.
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }

 private:
  // Makes the texture the place's size; true when it was made anew (and holds nothing).
  bool EnsureTexture(Size size) {
    if (texture_ && textureSize_ == size) return false;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, size.width,
                                 size.height);
    textureSize_ = size;
    if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return true;
  }

  // The scaler writes into the texture's own memory for the area; unlocking sends it.
  void Draw(PlacedFrame& picture, Rect area) {
    if (!texture_ || area.Empty()) return;
    const SDL_Rect rect{area.x, area.y, area.width, area.height};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &rect, &pixels, &pitch) != 0) return;
    picture.Draw(area, static_cast<uint8_t*>(pixels), pitch);
    SDL_UnlockTexture(texture_);
  }

  void Present(Rect place) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_ && !place.Empty() && textureSize_ == Size{place.width, place.height}) {
      const SDL_Rect target{place.x, place.y, place.width, place.height};
      SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
  }

  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  Size textureSize_;
};

}  // namespace

std::unique_ptr<FrameOutput> MakeRendererOutput(SDL_Renderer* renderer) {
  return std::make_unique<RendererOutput>(renderer);
}

}  // namespace host::window
