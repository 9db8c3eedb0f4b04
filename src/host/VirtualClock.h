// The virtual clock: host time that moves only when the machine waits, by exactly as
// much as it asked to wait, so a run of minutes takes milliseconds and every run with
// the same seed and keys has the same PC times. It starts at the steady clock's epoch.
// A wait with no deadline (a blocking read on a live keyboard with nothing scripted)
// leaves it where it is: the time stands still until the person types.
#pragma once

#include <optional>

#include "platform/dos/Host.h"

namespace host {

class VirtualClock {
 public:
  using TimePoint = dos::Host::TimePoint;
  TimePoint Now() const { return now_; }
  void WaitUntil(std::optional<TimePoint> deadline) {
    if (deadline && *deadline > now_) now_ = *deadline;
  }

 private:
  TimePoint now_{};
};

}  // namespace host
