// The emulated PC: video hardware, text console, keyboard buffer, clock and random
// generator, with the synchronisation points at which it meets its host.
//
//   demo code --(Dos.h / Graph.h)--> Machine --Sync()--> ScreenSinks (display, recorder)
//                                        |
//                                        +--WaitInput/PollInput--> Host (keys in)
//
// The machine has no I/O of its own. Time is either virtual (a delay moves a counter)
// or real (a delay waits on the host until a deadline). The run ends by throwing
// RunEnded out of the demo's code: on ExitWithCode, when --stop-after is reached, when
// the key script is used up on a keyboard-less host, or when a signal arrived.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dos/Keyboard.h"
#include "platform/dos/Video.h"

namespace dos {

enum class EndReason { Exit, StopAfter, KeysEnded, Signal };
// "exit", "stop-after", "keys-ended", "signal": the dump's names.
const char* EndReasonName(EndReason reason);

// Thrown through the demo's code when the run ends; whoever runs the machine catches it.
struct RunEnded {
  EndReason reason;
  int status;  // the process's exit status
};

// One key of a key script, typed once the PC's clock reaches timeMs.
struct ScriptedKey {
  enum class Kind { Char, Extended, Break };
  uint64_t timeMs = 0;
  Kind kind = Kind::Char;
  uint8_t code = 0;  // the character, or the scan code of an extended key
  bool operator==(const ScriptedKey&) const = default;
};

// Watches the screen: called at every synchronisation point at which Video::Version()
// differs from the last call's.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  virtual void ShowScreen(const Video& video, uint64_t clockMs) = 0;
};

// The host side of the keyboard and of real-time waiting.
class Host {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Host() = default;
  // Blocks until `deadline` (no limit when empty) or until input arrived, whichever is
  // first, and types what arrived into `keyboard`. May return early for other reasons
  // (a signal, a window event); callers loop.
  virtual void WaitInput(std::optional<TimePoint> deadline, Keyboard& keyboard) = 0;
  // Types input that is already pending into `keyboard`, without blocking.
  virtual void PollInput(Keyboard& keyboard) = 0;
  // False when the key script is the only keyboard (headless): a blocking read with no
  // scripted key left ends the run.
  virtual bool HasKeyboard() const = 0;
};

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredth = 0;
};

// Real time for the real clock and the time of day for SeedRandom; tests pass a fake.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual Host::TimePoint Now() = 0;
  virtual TimeOfDay LocalTime() = 0;
};
TimeSource& SystemTime();

struct MachineConfig {
  bool monoText = false;
  bool virtualClock = true;
  std::optional<uint32_t> seed;
  // Replaying a saved run: the i-th seeding takes the i-th value (the last one serves
  // any later seeding), in place of `seed` and the time of day.
  std::vector<uint32_t> seedSequence;
  std::optional<uint64_t> stopAfterMs;
  // How a run that reaches stopAfterMs ends: a replay of a run that was ended from
  // outside ends as that run did.
  EndReason stopReason = EndReason::StopAfter;
  int stopStatus = 124;
  // Ends the run (keys-ended) once the clock passes this; the runner sets it for the
  // headless display to the last scripted key's time plus an hour.
  std::optional<uint64_t> keysEndedAfterMs;
  std::vector<ScriptedKey> keys;  // in time order
};

// The register record of interrupt 10h calls: all ten 16-bit registers.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;
  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
  uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
  uint8_t cl() const { return static_cast<uint8_t>(cx & 0xFF); }
  void setAh(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
  void setAl(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
  void setBh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
  void setCh(uint8_t v) { cx = static_cast<uint16_t>((cx & 0x00FF) | (v << 8)); }
  void setCl(uint8_t v) { cx = static_cast<uint16_t>((cx & 0xFF00) | v); }
  bool operator==(const Registers&) const = default;
};

class Machine {
 public:
  // `host` may be null: no keyboard but the script, and real waits just sleep.
  explicit Machine(MachineConfig config, Host* host = nullptr, TimeSource* time = nullptr);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Video& GetVideo() { return video_; }
  const Video& GetVideo() const { return video_; }
  Keyboard& GetKeyboard() { return keyboard_; }
  const MachineConfig& Config() const { return config_; }
  void AddScreenSink(ScreenSink* sink);
  // A flag that a signal handler sets to the signal's number; checked at every
  // synchronisation point.
  void SetSignalFlag(const volatile std::sig_atomic_t* flag) { signalFlag_ = flag; }
  // Called at every synchronisation point, whether or not the screen changed: the host
  // uses it for work that a signal asked for (a screenshot on demand).
  void SetSyncHook(std::function<void()> hook) { syncHook_ = std::move(hook); }

  // The PC's clock in milliseconds since the demo started.
  uint64_t ClockMs() const;

  // Text console.
  uint8_t consoleAttr = 0x07;
  bool breakCheck = true;
  void ClearScreen();
  void MoveCursor(int column, int row);
  int CursorRow() const { return video_.CursorState().row; }
  void SetTextColor(int color);
  void WriteText(std::string_view text);
  void WriteChar(uint8_t ch);
  void EndLine();
  void CallVideoBios(Registers& regs);

  // Keyboard.
  bool KeyWaiting();
  uint8_t ReadKeyChar();

  // Clock.
  void DelayMs(uint32_t ms);
  // A synchronisation point without waiting: signals, due keys, screen sinks. The
  // graphics library calls it when the video mode changes.
  void Sync();

  // Random generator: S := S * 134775813 + 1 (mod 2^32); Random(n) = (S * n) >> 32.
  void SeedRandom();
  uint16_t Random(uint16_t n);
  uint32_t RandomState() const { return randomState_; }
  // The state each seeding set, in order: what a saved run needs to seed the same way.
  const std::vector<uint32_t>& SeedsUsed() const { return seedsUsed_; }

  [[noreturn]] void ExitWithCode(int code);
  // Shows the last state to the screen sinks once the run has ended.
  void FinalSync();

 private:
  void PutGlyph(uint8_t ch);
  void NextRow();
  void ScrollUp();
  void DeliverDueKeys();
  void CheckBreak();
  void CheckSignal();
  // Ends the run if `targetMs` reaches a limit, after moving the clock to the limit.
  void CheckLimits(uint64_t targetMs);
  void WaitUntilReal(Host::TimePoint deadline);
  [[noreturn]] void EndAt(uint64_t clockMs, EndReason reason, int status = 124);
  void NotifySinks();
  std::optional<uint64_t> NextScriptTime() const;
  Host::TimePoint RealTimeOf(uint64_t clockMs) const;

  MachineConfig config_;
  Host* host_;
  TimeSource* time_;
  Video video_;
  Keyboard keyboard_;
  std::vector<ScreenSink*> sinks_;
  std::vector<uint64_t> sinkVersions_;
  const volatile std::sig_atomic_t* signalFlag_ = nullptr;
  std::function<void()> syncHook_;
  size_t nextKey_ = 0;
  uint64_t virtualMs_ = 0;
  uint64_t endedAtMs_ = 0;
  bool ended_ = false;
  Host::TimePoint start_;
  Host::TimePoint deadline_;
  uint32_t randomState_ = 0;
  std::vector<uint32_t> seedsUsed_;
};

// The machine that the demo-facing routines (Dos.h, the graphics library) act on.
Machine& CurrentMachine();
bool HasCurrentMachine();

// Makes a machine current for its lifetime.
class MachineScope {
 public:
  explicit MachineScope(Machine& machine);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

}  // namespace dos
