// The emulated PC: video hardware, text console, keyboard buffer, clock and random
// generator, with the synchronisation points at which it meets its host (Host.h).
//
//   demo code --(Dos.h / Graph.h)--> Machine --Present--> Host (screen out)
//                                        |
//                                        +--Now/WaitInput/PollInput--> Host (time, keys in)
//
// The machine has no I/O of its own. Its clock is counted from the waits
// (CountedClock.h) on whatever time the host keeps, real or virtual. The run ends by
// throwing RunEnded out of the demo's code, always through EndAt: on ExitWithCode, when
// --stop-after is reached, when the key script is used up on a keyboard-less host, or
// when the host asks it to stop.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/CountedClock.h"
#include "platform/dos/Host.h"
#include "platform/dos/Key.h"
#include "platform/dos/Keyboard.h"
#include "platform/dos/Video.h"

namespace dos {

// Thrown through the demo's code when the run ends; whoever runs the machine catches it.
struct RunEnded {
  EndReason reason;
  int status;  // the process's exit status
};

struct MachineConfig {
  bool monoText = false;
  std::optional<uint32_t> seed;
  // Replaying a saved run: the i-th seeding takes the i-th value (the last one serves
  // any later seeding), in place of `seed` and the time of day.
  std::vector<uint32_t> seedSequence;
  std::optional<uint64_t> stopAfterMs;
  // How a run that reaches stopAfterMs ends: a replay of a run that was ended from
  // outside ends as that run did.
  EndReason stopReason = EndReason::StopAfter;
  int stopStatus = 124;
  std::vector<ScriptedKey> keys;  // in time order
  // Keys the keyboard buffer holds: the BIOS's 15 for a person's keyboard.
  size_t keyboardCapacity = Keyboard::ScriptCapacity;
  // Appended to the host's PATH to make the PC's, as an installation's AUTOEXEC.BAT
  // added its driver directory; empty appends nothing.
  std::string driverDirectory;
};

// How long a run on a keyboard-less host may go on past the script's last key without
// waiting for a key before it is ended (keys-ended).
inline constexpr uint64_t KeysEndedAfterMs = 3'600'000;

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
  Machine(MachineConfig config, Host& host);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Video& GetVideo() { return video_; }
  const Video& GetVideo() const { return video_; }
  Keyboard& GetKeyboard() { return keyboard_; }
  const MachineConfig& Config() const { return config_; }

  // The PC's clock in milliseconds since the demo started.
  uint64_t ClockMs() const { return clock_.Ms(); }

  // Called with every key that reaches the keyboard buffer (Keyboard::Type) and the PC
  // time at which it reached it: a key typed while a delay waits, the delay's end (the
  // demo can see it no sooner); while a blocking read waits, the time the read returns
  // at; at a poll or from the key script, the clock's time then.
  void SetKeyObserver(std::function<void(PcKey key, uint64_t clockMs)> observer) {
    keyObserver_ = std::move(observer);
  }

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
  // The last key that reached the keyboard buffer came from the key script (and not
  // from the host's keyboard); false while none has.
  bool LastKeyScripted() const { return lastKeyScripted_; }
  uint8_t ReadKeyChar();

  // Clock.
  void DelayMs(uint32_t ms);
  // A synchronisation point without waiting: due keys, the screen presented. The
  // graphics library calls it when the video mode changes.
  void Sync();

  // The PC's environment: the host's, except that PATH is followed by the
  // configured driver directory.
  std::string GetEnvVar(std::string_view name) const;

  // Random generator: S := S * 134775813 + 1 (mod 2^32); Random(n) = (S * n) >> 32.
  void SeedRandom();
  uint16_t Random(uint16_t n);
  uint32_t RandomState() const { return randomState_; }
  // The state each seeding set, in order: what a saved run needs to seed the same way.
  const std::vector<uint32_t>& SeedsUsed() const { return seedsUsed_; }

  [[noreturn]] void ExitWithCode(int code);
  // Presents the last state once the run has ended.
  void FinalSync();

 private:
  struct Limit {
    uint64_t ms;
    EndReason reason;
    int status;
  };
  void PutGlyph(uint8_t ch);
  void NextRow();
  void ScrollUp();
  void DeliverDueKeys();
  void CheckBreak();
  // The first limit of the run: --stop-after, or on a keyboard-less host the script's
  // last key plus KeysEndedAfterMs.
  std::optional<Limit> RunLimit() const;
  // Waits until the PC time `to`, from `from`, ending the run at a stop request.
  void WaitDelay(uint64_t from, uint64_t to, bool coalesce);
  // One wait of a blocking read with nothing in the buffer.
  void WaitForKey();
  void ActOnStopRequest(uint64_t atMs);
  [[noreturn]] void EndAt(uint64_t clockMs, EndReason reason, int status = 124);
  void Present();
  std::optional<uint64_t> NextScriptTime() const;
  uint64_t KeyTimeMs() const;

  MachineConfig config_;
  Host& host_;
  Video video_;
  Keyboard keyboard_;
  CountedClock clock_;
  uint64_t presentedVersion_ = 0;
  size_t nextKey_ = 0;
  uint32_t randomState_ = 0;
  std::vector<uint32_t> seedsUsed_;
  std::function<void(PcKey, uint64_t)> keyObserver_;
  // While a wait is on: a delay's end, or for a blocking read the latest time it wakes.
  enum class Waiting { No, Delay, Key } waiting_ = Waiting::No;
  uint64_t waitEndMs_ = 0;
  std::optional<uint64_t> waitWakeMs_;
  std::optional<uint64_t> firstTypedMs_;
  uint64_t keysTyped_ = 0;
  bool typingScript_ = false;  // DeliverDueKeys is typing
  bool lastKeyScripted_ = false;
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
