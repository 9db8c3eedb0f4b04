// The counted clock's mapping between PC time and host time.
#include "platform/dos/CountedClock.h"

#include <algorithm>

namespace dos {

uint64_t CountedClock::Reading(TimePoint now) const {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - origin_).count();
  // Negative before the origin: cut to 0 before the cast, which would wrap it to a huge time.
  return std::max<uint64_t>(ms_, static_cast<uint64_t>(std::max<int64_t>(0, elapsed)));
}

void CountedClock::AbsorbStall(TimePoint now) {
  const TimePoint due = HostTimeOf(ms_);
  // A lag of exactly 100 ms still leaves the origin alone.
  if (now > due + StallSlack) origin_ += now - due;
}

CountedClock::TimePoint CountedClock::WakeFor(uint64_t from, uint64_t to) const {
  if (to - from >= CoalesceMs) return HostTimeOf(to);
  // Rounds up: 23 gives 32 / 10 * 10 = 30, and 30 stays 30.
  return HostTimeOf((to + CoalesceMs - 1) / CoalesceMs * CoalesceMs);
}

}  // namespace dos
