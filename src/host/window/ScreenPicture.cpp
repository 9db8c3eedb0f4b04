// The screen's picture for the window, from the video hardware's state.
#include "host/window/ScreenPicture.h"

#include "host/record/CaptureLook.h"
#include "platform/dos/TextScreen.h"

namespace window {

namespace {

constexpr int TextWidth = dos::TextPictureWidth;
constexpr int TextHeight = dos::TextPictureHeight;

}  // namespace

ScreenPicture::ScreenPicture(host::MonitorChoice monitor)
    : textCursorOn_(static_cast<size_t>(TextWidth * TextHeight)),
      textCursorOff_(static_cast<size_t>(TextWidth * TextHeight)),
      monitor_(monitor) {}

void ScreenPicture::Capture(const dos::Video& video) {
  graphics_ = video.Graphics();
  palette_ = record::ShownPalette(video, monitor_);
  if (graphics_) {
    cursorVisible_ = false;
    view_ = {video.Width(), video.Height(), video.Pixels(), &palette_};
    return;
  }
  cursorVisible_ = dos::CursorBlinks(video);
  dos::DrawTextPicture(video, textCursorOff_.data(), false);
  if (cursorVisible_) dos::DrawTextPicture(video, textCursorOn_.data(), true);
  view_ = {TextWidth, TextHeight, textCursorOff_.data(), &palette_};
}

IndexedView ScreenPicture::View(bool cursorOn) const {
  IndexedView view = view_;
  if (Blinks() && cursorOn) view.pixels = textCursorOn_.data();
  return view;
}

}  // namespace window
