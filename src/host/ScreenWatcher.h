// An output that watches the PC's screen besides the display (the GIF recorder, a
// test's frame keeper): given every screen the machine presents, with its PC time.
#pragma once

#include <cstdint>

#include "host/stage/Stage.h"
#include "platform/dos/Video.h"

namespace host {

class ScreenWatcher {
 public:
  virtual ~ScreenWatcher() = default;
  virtual void ShowScreen(const dos::Video& video, uint64_t clockMs) = 0;
  // The run's stage, given when the watcher is added to the run's host: a watcher that
  // keeps pictures takes them from there.
  virtual void AttachStage(stage::Stage&) {}
};

}  // namespace host
