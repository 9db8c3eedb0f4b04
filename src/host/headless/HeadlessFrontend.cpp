// The headless display: shows nothing and has no keyboard, so the key script is the
// only input. Its clock is virtual unless --clock=real: the run's host (RunHost) then
// lays the virtual clock (host/VirtualClock.h) over it. On the real clock a wait sleeps until
// its deadline; a signal cuts the sleep short so that the machine can end the run at
// once.
#include <cerrno>
#include <ctime>

#include "host/Frontends.h"

namespace host {

namespace {

class HeadlessFrontend final : public Frontend {
 public:
  bool Open(std::string&) override { return true; }
  void Close(const dos::Video&, const RunOutcome&) override {}
  void Present(const dos::Video&, uint64_t) override {}
  void PollInput(dos::Keyboard&) override {}
  bool HasKeyboard() const override { return false; }

  void WaitInput(std::optional<TimePoint> deadline, dos::Keyboard&) override {
    if (!deadline) return;  // no keyboard: nothing would ever arrive
    const auto sinceEpoch = deadline->time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds);
    timespec until{};
    until.tv_sec = static_cast<time_t>(seconds.count());
    until.tv_nsec = static_cast<long>(nanoseconds.count());
    // steady_clock is CLOCK_MONOTONIC; EINTR returns early for the machine to look.
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
  }
};

bool AlwaysAvailable(std::string&) { return true; }

std::unique_ptr<Frontend> MakeHeadless(const FrontendOptions&, const std::any&) {
  return std::make_unique<HeadlessFrontend>();
}

}  // namespace

FrontendEntry HeadlessFrontendEntry() {
  FrontendEntry entry;
  entry.name = "headless";
  entry.available = AlwaysAvailable;
  entry.make = MakeHeadless;
  entry.virtualClock = true;
  entry.unattended = true;
  return entry;
}

}  // namespace host
