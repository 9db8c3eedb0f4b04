// The host's displays: where the PC's screen is shown and where its keys come from.
//
// A display is the machine's host (dos::Host, whose contract it keeps: waits, keys,
// presenting, stop requests) with a life cycle around the run:
//
//   Make (from the table, Frontends.h) -> Open -> the run: the machine calls Present,
//   PollInput, WaitInput, TakeStopRequest from its one thread -> the run ends (RunEnded)
//   -> the machine's last Present -> Close (the final screen, how the run ended) ->
//   destroyed.
//
// Open is called once, before the machine exists; Close once, after the last Present,
// and before the outputs (trace, recording, screenshot, dump) are written; nothing is
// called after Close. A display that was never opened is destroyed without Close. The
// display's time is the real time; the virtual clock is laid over it by the run's host
// (RunHost.h), which also adds the outputs that watch the screen and the signals.
#pragma once

#include <memory>
#include <string>

#include "host/stage/Look.h"
#include "host/stage/Stage.h"
#include "platform/dos/Host.h"
#include "platform/dos/Keyboard.h"
#include "platform/dos/Video.h"

namespace host {

struct RunOutcome {
  int status = 0;
  dos::EndReason reason = dos::EndReason::Exit;
  // The demo ended itself, and not on a key of the --keys script: an end that a person
  // watching brought about (or a failure to start, for them to read). A display may
  // keep its final screen for them.
  bool endedForAPerson = false;
};

// What a display is given of the command's common options. Its own options are its
// settings, made by the option rows it declares in its row of the display table
// (Frontends.h).
struct FrontendOptions {
  std::string record;          // --record's name, which the window's key recordings are numbered after
  bool captureAspect = false;  // key recordings 4:3, as --capture-aspect makes --record's
  MonitorChoice monitor = MonitorChoice::Color;  // the colours of two-colour graphics and monochrome text
  bool verbose = false;                          // one line on stderr: the output chosen and why
};

class Frontend : public dos::Host {
 public:
  // Called once before the demo starts. False, with a one-line reason, when the display
  // cannot be opened (the command then exits 3).
  virtual bool Open(std::string& error) = 0;
  // Called once when the run has ended and the final screen has been presented: show it
  // (a display that only marked it draws it now) and restore whatever was changed on the
  // real terminal or desktop.
  virtual void Close(const dos::Video& finalScreen, const RunOutcome& outcome) = 0;

  // The run's stage (the shown frame and its changes), given by the run's host after
  // Open and before the first Present, and valid until Close returns. A display shows the stage's frame, never the
  // live video: Present says that the stage has a new frame.
  void AttachStage(stage::Stage& stage) { stage_ = &stage; }

  // The real time: the steady clock and the local time of day.
  TimePoint Now() override;
  dos::TimeOfDay LocalTime() override;
  // --verbose: the display says itself what it chose and why (the terminal, whose line
  // says more than its name; a window drawn into another program's); for the others the
  // command says which display it took.
  virtual bool SaysItsChoice() const { return false; }
  // No stop request of the display's own unless it overrides this (the window's close).
  std::optional<dos::StopRequest> TakeStopRequest() override { return std::nullopt; }

 protected:
  // The stage attached to this display; null before the run's host attaches it (in
  // Open, and in a test that drives a display alone without attaching one).
  stage::Stage* ShownStage() const { return stage_; }

 private:
  stage::Stage* stage_ = nullptr;
};

}  // namespace host
