// An output that watches the PC's screen besides the display (the GIF recorder, a
// test's frame keeper): given every screen the machine presents, with its PC time.
#pragma once

#include <cstdint>

#include "platform/dos/Video.h"

namespace host {

class ScreenWatcher {
 public:
  virtual ~ScreenWatcher() = default;
  virtual void ShowScreen(const dos::Video& video, uint64_t clockMs) = 0;
};

}  // namespace host
