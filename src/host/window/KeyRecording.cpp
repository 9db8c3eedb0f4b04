// Ctrl+Alt+R's recordings.
#include "host/window/KeyRecording.h"

#include <sys/stat.h>

#include <algorithm>

namespace host::window {

// Probes the disk for an unused file name and feeds a recorder that exists only from a successful
// Start until Stop. Show remembers its screen and clock even while nothing records, because Start
// opens with that screen and PcClockNow counts on from that clock. The screen is held by pointer,
// so it must stay alive between calls.
std::string FreeNumberedPath(const std::string& base) {
  const size_t slash = base.rfind('/');
  const size_t dot = base.rfind('.');
  // A dot before the last slash belongs to a directory: "out.d/run" has no extension and gives
  // out.d/run-1.gif.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? base.substr(0, dot) : base;
  const std::string extension = hasExtension ? base.substr(dot) : ".gif";
  for (int n = 1;; ++n) {
    const std::string path = stem + "-" + std::to_string(n) + extension;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return path;
  }
}

void KeyRecording::Show(const dos::Video& video, uint64_t clockMs) {
  shown_ = &video;
  shownClockMs_ = clockMs;
  shownAt_ = std::chrono::steady_clock::now();
  if (recorder_) recorder_->ShowScreen(video, clockMs);
}

bool KeyRecording::Start(std::string& error) {
  const std::string path = FreeNumberedPath(base_.empty() ? "kaleidrome-recording.gif" : base_);
  auto recorder = std::make_unique<host::record::GifRecorder>(look_);
  if (!recorder->Open(path, error)) return false;
  if (stage_) recorder->AttachStage(*stage_);
  // Members change only after Open has succeeded, so a failed start leaves Active() and Path() as
  // they were.
  recorder_ = std::move(recorder);
  path_ = path;
  if (shown_) recorder_->ShowScreen(*shown_, PcClockNow());
  return true;
}

bool KeyRecording::Stop(std::string& error) {
  if (!recorder_) return true;
  const bool saved = recorder_->Finish(PcClockNow(), error);
  recorder_->DetachStage();
  recorder_.reset();
  return saved;
}

uint64_t KeyRecording::PcClockNow() const {
  if (!shown_) return shownClockMs_;
  const auto since =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shownAt_).count();
  // A screen shown at 5000 ms, asked about 120 ms later, gives 5120.
  return shownClockMs_ + static_cast<uint64_t>(std::max<int64_t>(0, since));
}

}  // namespace host::window
