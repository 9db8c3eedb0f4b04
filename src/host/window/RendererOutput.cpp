// The frame through SDL's renderer: a streaming texture of the frame's size that takes
// the changed rows, drawn widened to the picture's place on black at every present.
#include <SDL.h>

#include "host/window/FrameOutput.h"

namespace window {

namespace {

// Owns both the renderer and one texture. Show uploads rows and presents only when something
// changed, while Refresh presents the texture as it stands.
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

  void Show(const StretchedFrame& frame, Rect place, RowSpan changed) override {
    // A new texture holds none of the earlier rows, so the caller's span is widened to the whole
    // frame, even if it was empty.
    if (EnsureTexture(frame)) changed = {0, frame.Height()};
    if (changed.Empty()) return;
    Upload(frame, changed);
    Present(place);
  }

  void Refresh(const StretchedFrame&, Rect place) override { Present(place); }

  void Invalidate() override {
    // With no texture left, the next Show has to make one and upload every row; a Refresh before
    // that presents plain black.
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }

 private:
  // Makes the texture the frame's size; true when it was made anew (and is empty).
  bool EnsureTexture(const StretchedFrame& frame) {
    if (frame.Width() <= 0 || frame.Height() <= 0) return false;
    if (texture_ && textureSize_ == Size{frame.Width(), frame.Height()}) return false;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.Width(),
                                 frame.Height());
    textureSize_ = {frame.Width(), frame.Height()};
    if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    // Also true when creation failed: Upload then does nothing, Present shows black, and the next
    // Show tries again because the texture is still null.
    return true;
  }

  void Upload(const StretchedFrame& frame, RowSpan rows) {
    if (!texture_ || rows.Empty()) return;
    const SDL_Rect area{0, rows.first, frame.Width(), rows.count};
    // SDL wants the first changed pixel and the row length in bytes: for rows from 10 of a
    // 320-wide frame, pixel 3200 and 1280 bytes.
    const uint32_t* pixels = frame.Pixels() + static_cast<size_t>(rows.first) * static_cast<size_t>(frame.Width());
    SDL_UpdateTexture(texture_, &area, pixels, frame.Width() * static_cast<int>(sizeof(uint32_t)));
  }

  void Present(Rect place) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // The whole target is drawn at every present, since SDL does not promise to keep the back
    // buffer's contents afterwards; this also blackens the borders around the picture.
    SDL_RenderClear(renderer_);
    if (texture_ && place.width > 0 && place.height > 0) {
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

}  // namespace window
