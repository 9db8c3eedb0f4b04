// The screen as an indexed image: the framebuffer in graphics modes, the PC's picture of
// its text screen in text mode.
#include "host/record/Picture.h"

#include "platform/dos/TextScreen.h"

namespace host::record {

IndexedImage RenderScreen(const dos::Video& video, bool cursorOn) {
  IndexedImage image;
  if (video.Graphics()) {
    image.width = video.Width();
    image.height = video.Height();
    const size_t size = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    image.pixels.assign(video.Pixels(), video.Pixels() + size);
    image.palette = video.Palette();
    return image;
  }
  image.width = dos::TextPictureWidth;
  image.height = dos::TextPictureHeight;
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  dos::DrawTextPicture(video, image.pixels.data(), cursorOn);
  const auto& colors = dos::StandardColors();
  image.palette.assign(colors.begin(), colors.end());
  return image;
}

}  // namespace host::record
