// Which of the demo's screens the page shows, for the page's status line and its row of
// keys: the first help screen, the random display, the polygon display, the help screen
// called up from a display, or the exit screen (the summary, the banner alone, or any
// screen a run ended on).
//
// The host sees the screen and the PC's waits, not the demo's state, and the screens
// tell themselves apart there: the help screen's text says "Help" in its title and
// "Continue" or "start" on its last line; in graphics the random display waits 125 ms
// after each figure while the polygon display waits a millisecond at a time, which the
// machine coalesces into waits of at most 10 ms. A screen is named at a wait, so a
// picture shown in passing (the blank graphics screen of the start-up's mode change) is
// never named.
#pragma once

#include <optional>
#include <string_view>

#include "platform/dos/Video.h"

namespace host::web {

enum class DemoScreen { StartHelp, RandomDisplay, PolygonDisplay, ReturnHelp, ExitScreen };

// The page's names: "start-help", "random", "polygon", "help", "exit".
std::string_view DemoScreenName(DemoScreen screen);

class ScreenGuide {
 public:
  // Waits shorter than this in graphics are the polygon display's.
  static constexpr double PolygonWaitMs = 20;

  // The PC waits on `video` until a deadline `spanMs` away (none: until a key); a wait
  // for the same deadline as the last one (resumed after a key) is `resumed`.
  void Waits(const dos::Video& video, std::optional<double> spanMs, bool resumed);
  // The run has ended: its last screen is the exit screen.
  void Ended() { current_ = DemoScreen::ExitScreen; }
  // Empty until the first wait.
  std::optional<DemoScreen> Current() const { return current_; }

 private:
  std::optional<DemoScreen> current_;
};

}  // namespace host::web
