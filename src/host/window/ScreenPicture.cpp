// The screen's picture for the window, from the video hardware's state.
#include "host/window/ScreenPicture.h"

#include "platform/dos/TextScreen.h"

namespace window {

namespace {

constexpr int TextWidth = dos::TextPictureWidth;
constexpr int TextHeight = dos::TextPictureHeight;

}  // namespace

ScreenPicture::ScreenPicture()
    : textCursorOn_(static_cast<size_t>(TextWidth * TextHeight)),
      textCursorOff_(static_cast<size_t>(TextWidth * TextHeight)),
      textPalette_(dos::StandardColors().begin(), dos::StandardColors().end()) {}

void ScreenPicture::Capture(const dos::Video& video) {
  graphics_ = video.Graphics();
  if (graphics_) {
    cursorVisible_ = false;
    view_ = {video.Width(), video.Height(), video.Pixels(), &video.Palette()};
    return;
  }
  cursorVisible_ = dos::CursorBlinks(video);
  dos::DrawTextPicture(video, textCursorOff_.data(), false);
  if (cursorVisible_) dos::DrawTextPicture(video, textCursorOn_.data(), true);
  view_ = {TextWidth, TextHeight, textCursorOff_.data(), &textPalette_};
}

IndexedView ScreenPicture::View(bool cursorOn) const {
  IndexedView view = view_;
  if (Blinks() && cursorOn) view.pixels = textCursorOn_.data();
  return view;
}

}  // namespace window
