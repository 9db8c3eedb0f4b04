// The one contract between the PC and whatever runs it: the time, the waits, the keys,
// the screen and the request to stop. The machine calls its host only from its own
// thread, only at its synchronisation points (a delay, a key read or poll, a change of
// video mode, the end of the run), and never re-entrantly.
//
//   Machine::DelayMs / ReadKeyChar --Now, WaitInput--> host  (time passes only here)
//   Machine::KeyWaiting / ReadKeyChar --PollInput--> host --Keyboard::Type--> buffer
//   every synchronisation point --Present (if the screen changed)--> host
//   after every wait --TakeStopRequest--> host --> Machine::EndAt (the run ends)
//
// The host owns the clock's source: the headless host's virtual clock makes every wait
// return at once with the time moved on; a real host waits on the real time. Either way
// the PC's own clock is counted from the waits (see Machine.h), so the host never sets
// the PC's time itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace dos {

class Keyboard;
class Video;

enum class EndReason { Exit, StopAfter, KeysEnded, Signal };
// "exit", "stop-after", "keys-ended", "signal": the dump's names.
const char* EndReasonName(EndReason reason);

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredth = 0;
};

// Why and with which exit status the host wants the run to end.
struct StopRequest {
  EndReason reason = EndReason::Signal;
  int status = 0;
};

class Host {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Host() = default;

  // ---- time ----

  // The host's time now: monotonic, and moving only while the host waits when the clock
  // is virtual. The machine reads it once at its start (its origin) and around each wait.
  virtual TimePoint Now() = 0;
  // The local time of day, for SeedRandom without a fixed seed.
  virtual TimeOfDay LocalTime() = 0;

  // ---- waiting and keys ----

  // Blocks until Now() reaches `deadline` (no limit when empty) or until something
  // happened that the machine must look at: keys typed into `keyboard`, a stop request,
  // a signal. It may return early for no reason at all (a window event); the machine
  // loops. It must not return at once again and again before the deadline when nothing
  // happened: that would spin. Keys are typed only through Keyboard::Type.
  //
  // The machine calls it only when it has to wait, and coalesces short delays (a run of
  // 1 ms delays asks for a wait about every 10 ms), so a host may do real work here:
  // this is where a display draws a screen that Present only marked, handles its
  // window's events and reads its input.
  virtual void WaitInput(std::optional<TimePoint> deadline, Keyboard& keyboard) = 0;
  // Types input that is already pending into `keyboard`, without blocking. Called at
  // every KeyWaiting() of the demo, which in places is a thousand times a second: it has
  // to be cheap, and a host may look at its input less often than it is called (the
  // window asks its desktop at most every few milliseconds).
  virtual void PollInput(Keyboard& keyboard) = 0;
  // False when the key script is the only keyboard (headless). A blocking read with no
  // scripted key left then ends the run (keys-ended, or at --stop-after when one is set),
  // and without --stop-after a run that goes on an hour of PC time past the script's
  // last key without waiting for one is ended too (keys-ended).
  virtual bool HasKeyboard() const = 0;

  // ---- screen ----

  // The screen changed since the last call: called at a synchronisation point (before
  // each wait, at a change of video mode, when the run ends), with the PC's clock. The
  // video stays as it is until the host returns to the machine; after that it changes
  // under the host's feet, so a display copies what it needs or draws now. A display may
  // only mark the screen and draw it in its next WaitInput or PollInput, at its own frame
  // rate (the terminal at most 60 a second, the web page when the browser gets its
  // turn), and may skip screens that a later one replaces before it drew them; it must
  // draw the last screen it was given before the run's outputs are written (Close).
  virtual void Present(const Video& video, uint64_t clockMs) = 0;

  // ---- stop ----

  // A request to end the run from outside the demo (a signal, the window closed twice),
  // taken once. The machine asks after every wait and ends the run through its own end
  // (Machine::EndAt: the clock frozen at a PC time within the wait, the last screen
  // presented, RunEnded thrown). A host sets it from anywhere (a signal handler's flag)
  // and returns from WaitInput soon after, so that a stop is acted on at once.
  virtual std::optional<StopRequest> TakeStopRequest() = 0;
};

}  // namespace dos
