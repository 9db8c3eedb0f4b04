// A display's time: the real one.
#include <ctime>

#include "host/Frontend.h"

namespace host {

// Intervals come from the steady clock, which setting the system's date does not move, while the
// time of day comes from the system clock in the local time zone.
Frontend::TimePoint Frontend::Now() { return std::chrono::steady_clock::now(); }

dos::TimeOfDay Frontend::LocalTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
  const auto hundredths = std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10;
  // At 987 ms past the second, 987 / 10 gives 98.
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(hundredths % 100)};
}

}  // namespace host
