// The web page's clock: the PC's real time as the page keeps it. It stops while the page
// is hidden (the page's time leaves out hidden stretches, so the PC goes on from the
// moment it was hidden, with no burst of figures to catch up), and it lets short pauses
// run on without handing the browser its turn each time.
//
// The coalescing rule: a wait whose deadline lies within CoalesceMs of the page's last
// wake-up is not waited for; the clock moves on to the deadline at once. So the polygon
// display's 1 ms pauses are taken ten at a time, one browser turn each, while the PC's
// clock still counts every millisecond (each pause moves it by one). The PC is then at
// most CoalesceMs ahead of the page's time, and since the machine counts its deadlines
// from the previous deadline, not from now, nothing drifts: 2000 pauses of 1 ms are
// 2000 PC-milliseconds and about 2000 ms of the page's time. A key is seen at the next
// wake-up, at most CoalesceMs after it was pressed.
#pragma once

#include <chrono>
#include <functional>

#include "platform/dos/Machine.h"

namespace web {

inline constexpr auto CoalesceMs = std::chrono::milliseconds(10);

class PageClock final : public dos::TimeSource {
 public:
  using TimePoint = dos::Host::TimePoint;

  // `pageMs`: the page's time in milliseconds, standing still while the page is hidden.
  explicit PageClock(std::function<double()> pageMs);

  // The page's time, or the deadline that the clock was last moved on to if later.
  TimePoint Now() override;
  dos::TimeOfDay LocalTime() override;

  // True when `deadline` may be reached without a browser turn (within CoalesceMs of the
  // last wake-up); the clock is then at the deadline.
  bool Grant(TimePoint deadline);
  // How long the page waits for `wake`, in milliseconds of the page's own time (not of
  // the clock, which may be ahead of it); at least 0.
  double WaitMs(TimePoint wake) const;
  // The browser handed the PC its turn again.
  void Woke();

 private:
  TimePoint PageTime() const;

  std::function<double()> pageMs_;
  TimePoint granted_{};
  TimePoint lastWake_{};
  bool woken_ = false;
};

}  // namespace web
