// The page's clock and its rule for coalescing short pauses (PageClock.h).
#include "host/web/PageClock.h"

#include <algorithm>

namespace web {

PageClock::PageClock(std::function<double()> pageMs) : pageMs_(std::move(pageMs)) {}

PageClock::TimePoint PageClock::PageTime() const {
  const std::chrono::duration<double, std::milli> ms(pageMs_());
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(ms));
}

PageClock::TimePoint PageClock::Now() { return std::max(PageTime(), granted_); }

dos::TimeOfDay PageClock::LocalTime() { return dos::SystemTime().LocalTime(); }

bool PageClock::Grant(TimePoint deadline) {
  // Before the first wake-up the browser has not had a turn yet: it gets one.
  if (!woken_ || deadline > lastWake_ + CoalesceMs) return false;
  granted_ = std::max(granted_, deadline);
  return true;
}

double PageClock::WaitMs(TimePoint wake) const {
  return std::max(0.0, std::chrono::duration<double, std::milli>(wake - PageTime()).count());
}

void PageClock::Woke() {
  woken_ = true;
  lastWake_ = PageTime();
}

}  // namespace web
