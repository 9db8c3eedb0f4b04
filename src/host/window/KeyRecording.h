// The GIF recording that the window's Ctrl+Alt+R starts and stops: a host::record::GifRecorder
// of its own, fed with every screen the window is given while it runs, into the first
// free numbered file after --record's name (run.gif: run-1.gif, run-2.gif, ...; without
// --record, kaleidrome-recording-N.gif), so that no earlier recording is overwritten.
// It starts with the screen as last shown, and the PC's time between pictures is told
// from the real time since the last one: the window's run has the real clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "host/record/CaptureLook.h"
#include "host/record/GifRecorder.h"
#include "platform/dos/Video.h"

namespace host::window {

// `base` with -1, -2, ... before its extension (.gif when it has none): the first such
// name that nothing on disk has.
std::string FreeNumberedPath(const std::string& base);

class KeyRecording {
 public:
  KeyRecording(std::string base, host::record::CaptureLook look) : base_(std::move(base)), look_(look) {}

  bool Active() const { return recorder_ != nullptr; }
  const std::string& Path() const { return path_; }

  // Every screen the window is given, with the PC's clock.
  void Show(const dos::Video& video, uint64_t clockMs);
  // The run's stage, which a recording takes its frames from.
  void SetStage(host::stage::Stage* stage) { stage_ = stage; }
  // Starts a recording into the next free name. False, with a one-line reason.
  bool Start(std::string& error);
  // Ends it now and puts the file in place. False, with a one-line reason (no file then).
  bool Stop(std::string& error);

 private:
  uint64_t PcClockNow() const;

  std::string base_;
  host::record::CaptureLook look_;
  host::stage::Stage* stage_ = nullptr;
  std::unique_ptr<host::record::GifRecorder> recorder_;
  std::string path_;
  const dos::Video* shown_ = nullptr;  // the last screen, the machine's own
  uint64_t shownClockMs_ = 0;
  std::chrono::steady_clock::time_point shownAt_;
};

}  // namespace host::window
