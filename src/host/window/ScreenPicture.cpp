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
      monitor_(monitor),
      textPalette_(dos::StandardColors().begin(), dos::StandardColors().end()) {}

void ScreenPicture::Capture(const dos::Video& video) {
  graphics_ = video.Graphics();
  // The PC's own colours are used where they are, without a copy; a tinting monitor's
  // are worked out for this screen.
  const bool tinted = monitor_ != host::MonitorChoice::Color && record::MonitorTints(video);
  if (tinted) tintedPalette_ = record::ShownPalette(video, monitor_);
  if (graphics_) {
    cursorVisible_ = false;
    view_ = {video.Width(), video.Height(), video.Pixels(), tinted ? &tintedPalette_ : &video.Palette()};
    return;
  }
  cursorVisible_ = dos::CursorBlinks(video);
  dos::DrawTextPicture(video, textCursorOff_.data(), false);
  if (cursorVisible_) dos::DrawTextPicture(video, textCursorOn_.data(), true);
  view_ = {TextWidth, TextHeight, textCursorOff_.data(), tinted ? &tintedPalette_ : &textPalette_};
}

IndexedView ScreenPicture::View(bool cursorOn) const {
  IndexedView view = view_;
  if (Blinks() && cursorOn) view.pixels = textCursorOn_.data();
  return view;
}

}  // namespace window
