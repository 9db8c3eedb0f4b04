// The host that a run's machine talks to: the display, with the virtual clock laid over
// it when the run asks for one, the outputs that watch the screen (the GIF recorder),
// the end signals as stop requests, and work asked for from outside (a screenshot on
// SIGUSR1) done whenever the machine meets its host.
//
//   Machine --Present--> the stage (the shown frame), then the display, then each watcher
//   Machine --WaitInput--> virtual: the display polled, the clock moved to the deadline
//                          real:    the display waits
//   Machine --TakeStopRequest--> end signal (Signal, 128+N), else the display's own
#pragma once

#include <csignal>
#include <functional>
#include <vector>

#include "host/Frontend.h"
#include "host/ScreenWatcher.h"
#include "host/VirtualClock.h"

namespace host {

class RunHost final : public dos::Host {
 public:
  RunHost(Frontend& display, bool virtualClock, MonitorChoice monitor = MonitorChoice::Color)
      : display_(display), virtual_(virtualClock), stage_(monitor) {
    display_.AttachStage(stage_);
  }

  Frontend& GetFrontend() { return display_; }
  // The shown frame, fed at every present before the display and the watchers see it.
  stage::Stage& Stage() { return stage_; }
  void AddWatcher(ScreenWatcher* watcher) {
    watchers_.push_back(watcher);
    watcher->AttachStage(stage_);
  }
  // A flag that a signal handler sets to the signal's number: from then on the run is
  // asked to stop with 128 + N.
  void SetEndSignal(const volatile std::sig_atomic_t* flag) { endSignal_ = flag; }
  // Called whenever the machine meets the host (every wait, poll and present): for work
  // that a signal asked for. Cheap when there is none.
  void SetPendingWork(std::function<void()> work) { pendingWork_ = std::move(work); }

  TimePoint Now() override { return virtual_ ? clock_.Now() : display_.Now(); }
  dos::TimeOfDay LocalTime() override { return display_.LocalTime(); }
  void WaitInput(std::optional<TimePoint> deadline, dos::Keyboard& keyboard) override;
  void PollInput(dos::Keyboard& keyboard) override;
  bool HasKeyboard() const override { return display_.HasKeyboard(); }
  void Present(const dos::Video& video, uint64_t clockMs) override;
  std::optional<dos::StopRequest> TakeStopRequest() override;

 private:
  void DoPendingWork() {
    if (pendingWork_) pendingWork_();
  }

  Frontend& display_;
  bool virtual_;
  VirtualClock clock_;
  stage::Stage stage_;
  std::vector<ScreenWatcher*> watchers_;
  const volatile std::sig_atomic_t* endSignal_ = nullptr;
  std::function<void()> pendingWork_;
};

}  // namespace host
