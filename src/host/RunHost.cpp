// The run's host: the display with the virtual clock, the watchers and the signals.
#include "host/RunHost.h"

namespace host {

void RunHost::WaitInput(std::optional<TimePoint> deadline, dos::Keyboard& keyboard) {
  DoPendingWork();
  if (!virtual_) {
    display_.WaitInput(deadline, keyboard);
  } else if (deadline) {
    // Virtual time moves at once; what the person typed meanwhile is taken first.
    display_.PollInput(keyboard);
    clock_.WaitUntil(deadline);
  } else if (display_.HasKeyboard()) {
    display_.WaitInput(std::nullopt, keyboard);  // the time stands still for the person
  }
  DoPendingWork();
}

void RunHost::PollInput(dos::Keyboard& keyboard) {
  display_.PollInput(keyboard);
  DoPendingWork();
}

void RunHost::Present(const dos::Video& video, uint64_t clockMs) {
  DoPendingWork();
  stage_.Present(video);
  display_.Present(video, clockMs);
  for (ScreenWatcher* watcher : watchers_) watcher->ShowScreen(video, clockMs);
}

std::optional<dos::StopRequest> RunHost::TakeStopRequest() {
  if (endSignal_ && *endSignal_ != 0) return dos::StopRequest{dos::EndReason::Signal, 128 + *endSignal_};
  return display_.TakeStopRequest();
}

}  // namespace host
