// The PC's clock: milliseconds since the demo started, counted from the waits. It moves
// only inside a delay (by the delay's length) and inside a blocking key read (by the
// time the read waited), never while the demo's code runs, so the PC times that the
// demo, the trace and the outputs see are the same whether the host's time is real or
// virtual, and however fast the painting was.
//
// The clock maps PC time to host time through an origin: PC time T is due at host time
// origin + T. Three rules keep the two together:
//
//   - A delay waits until its end's host time, not for its length, so the time the demo
//     spends painting between delays and every wait's overshoot are absorbed by the next
//     delay: 2000 delays of 1 ms take 2000 ms, not 2000 oversleeps more.
//   - A stall (the host held up more than StallSlack past the PC's time: suspended, a
//     terminal slow to take a frame) moves the origin on, instead of the PC's clock
//     jumping or the delays after it running without waiting to catch up.
//   - Short delays are coalesced: a delay shorter than CoalesceMs wakes at the next
//     multiple of CoalesceMs of PC time, and the delays that follow it, whose ends have
//     then passed, return without waiting. A run of 1 ms delays wakes the host every
//     10 ms, and the PC's time still counts every millisecond.
//
// Between waits the PC's time is behind the host's by less than CoalesceMs plus the
// painting since the last wait; it is never ahead (a wait returns at its end or later),
// and it cannot drift: every deadline is origin + T for the PC time T, so no error is
// added from one delay to the next, and the origin moves only at a stall.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/dos/Host.h"

namespace dos {

// The furthest the PC's clock goes: 4294967295 seconds (about 136 years), in ms. The
// command refuses a --stop-after, a key script or a saved run's end past it, so that
// every PC time, and the host time it is due at, fits the host clock's nanoseconds
// (which end about 292 years after the host's boot).
inline constexpr uint64_t MaxClockMs = 4'294'967'295'000;

class CountedClock {
 public:
  using TimePoint = Host::TimePoint;
  // Past this, a host that fell behind the PC's time is taken to have stalled. Well above
  // a display's slowest frame (tens of milliseconds for a large change on a terminal, a
  // window's wait for the screen's refresh), which the next delays still catch up on.
  static constexpr std::chrono::milliseconds StallSlack{100};
  static constexpr uint64_t CoalesceMs = 10;

  explicit CountedClock(TimePoint origin) : origin_(origin) {}

  uint64_t Ms() const { return ms_; }
  // Moves the clock to `ms` (never back).
  void MoveTo(uint64_t ms) {
    if (ms > ms_) ms_ = ms;
  }

  // The host time at which PC time `ms` is due; past MaxClockMs, the time MaxClockMs is
  // due at (a wait that long never ends in practice, and the sum cannot overflow).
  TimePoint HostTimeOf(uint64_t ms) const {
    return origin_ + std::chrono::milliseconds(static_cast<int64_t>(std::min(ms, MaxClockMs)));
  }
  // The PC time that host time `now` stands for: whole milliseconds, never less than the
  // clock's count.
  uint64_t Reading(TimePoint now) const;
  // Called before every wait: a stall moves the origin so that `now` is the PC's time.
  void AbsorbStall(TimePoint now);
  // When a delay from PC time `from` to `to` wakes the host: at its end, or for a short
  // delay at the next multiple of CoalesceMs.
  TimePoint WakeFor(uint64_t from, uint64_t to) const;

 private:
  TimePoint origin_;
  uint64_t ms_ = 0;
};

}  // namespace dos
