// What the window shows of the PC's screen at a synchronisation point: the framebuffer
// in a graphics mode; in text mode the 80x25 cells drawn with the PC's 8x16 font, held in
// both phases of the cursor's blink so that blinking needs no new look at the PC. The
// colours are those the monitor shows (--monitor tints two-colour graphics and monochrome
// text).
#pragma once

#include <cstdint>
#include <vector>

#include "host/Options.h"
#include "platform/dos/Video.h"
#include "host/window/StretchedFrame.h"

namespace window {

class ScreenPicture {
 public:
  explicit ScreenPicture(host::MonitorChoice monitor = host::MonitorChoice::Color);

  // Takes the screen as it stands. In graphics mode the picture refers to the video's own
  // framebuffer, so it is to be used before the PC draws again.
  void Capture(const dos::Video& video);

  // Text mode with the cursor visible: the picture changes with the blink phase.
  bool Blinks() const { return !graphics_ && cursorVisible_; }
  bool Graphics() const { return graphics_; }
  int Width() const { return view_.width; }
  IndexedView View(bool cursorOn) const;

 private:
  bool graphics_ = false;
  bool cursorVisible_ = false;
  IndexedView view_;
  std::vector<uint8_t> textCursorOn_;
  std::vector<uint8_t> textCursorOff_;
  host::MonitorChoice monitor_;
  std::vector<dos::Rgb> textPalette_;    // the 16 text colours
  std::vector<dos::Rgb> tintedPalette_;  // this screen's colours on a tinting monitor
};

}  // namespace window
