// The emulated PC's console, keyboard access, clock and random generator, and the
// synchronisation points at which it meets its host.
#include "platform/dos/Machine.h"

#include <algorithm>

namespace dos {

namespace {

Machine* current = nullptr;

}  // namespace

const char* EndReasonName(EndReason reason) {
  switch (reason) {
    case EndReason::Exit: return "exit";
    case EndReason::StopAfter: return "stop-after";
    case EndReason::KeysEnded: return "keys-ended";
    case EndReason::Signal: return "signal";
  }
  return "exit";
}

Machine::Machine(MachineConfig config, Host& host)
    : config_(std::move(config)),
      host_(host),
      video_(config_.monoText),
      keyboard_(config_.keyboardCapacity),
      clock_(host_.Now()) {
  std::stable_sort(config_.keys.begin(), config_.keys.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.timeMs < b.timeMs; });
  keyboard_.SetTypedHook([this](PcKey key) {
    ++keysTyped_;
    lastKeyScripted_ = typingScript_;
    const uint64_t at = KeyTimeMs();
    if (waiting_ == Waiting::Key && !firstTypedMs_) firstTypedMs_ = at;
    if (keyObserver_) keyObserver_(key, at);
  });
}

// ---- text console --------------------------------------------------------------

void Machine::ClearScreen() {
  for (TextCell& cell : video_.Cells()) cell = {0x20, consoleAttr};
  video_.CursorState().column = 1;
  video_.CursorState().row = 1;
  video_.Changed();
}

void Machine::MoveCursor(int column, int row) {
  if (column < 1 || column > TextColumns || row < 1 || row > TextRows) return;
  video_.CursorState().column = column;
  video_.CursorState().row = row;
  video_.Changed();
}

void Machine::SetTextColor(int color) {
  consoleAttr = static_cast<uint8_t>((consoleAttr & 0x70) | (color & 0x0F));
}

void Machine::ScrollUp() {
  auto& cells = video_.Cells();
  std::move(cells.begin() + TextColumns, cells.end(), cells.begin());
  std::fill(cells.end() - TextColumns, cells.end(), TextCell{0x20, consoleAttr});
}

void Machine::NextRow() {
  Cursor& cursor = video_.CursorState();
  if (cursor.row == TextRows) {
    ScrollUp();
  } else {
    ++cursor.row;
  }
}

void Machine::PutGlyph(uint8_t ch) {
  Cursor& cursor = video_.CursorState();
  video_.Cell(cursor.column, cursor.row) = {ch, consoleAttr};
  if (cursor.column == TextColumns) {
    cursor.column = 1;
    NextRow();
  } else {
    ++cursor.column;
  }
}

void Machine::WriteChar(uint8_t ch) {
  Cursor& cursor = video_.CursorState();
  switch (ch) {
    case 7:  // BEL: the PC beeps; nothing is shown
      break;
    case 8:  // BS: one column left, nothing erased
      if (cursor.column > 1) --cursor.column;
      break;
    case 10:  // LF: the next row, same column
      NextRow();
      break;
    case 13:  // CR: column 1
      cursor.column = 1;
      break;
    default:
      PutGlyph(ch);
      break;
  }
  video_.Changed();
}

void Machine::WriteText(std::string_view text) {
  for (char ch : text) WriteChar(static_cast<uint8_t>(ch));
}

void Machine::EndLine() {
  video_.CursorState().column = 1;
  NextRow();
  video_.Changed();
}

void Machine::CallVideoBios(Registers& regs) {
  switch (regs.ah()) {
    case 0x01: {  // set cursor shape: CH first line (bit 5 hides), CL last line
      Cursor& cursor = video_.CursorState();
      cursor.firstLine = regs.ch() & 0x1F;
      cursor.hidden = (regs.ch() & 0x20) != 0;
      cursor.lastLine = regs.cl() & 0x1F;
      video_.Changed();
      break;
    }
    case 0x0F:  // read video mode: AL mode, AH columns, BH active page
      regs.setAl(static_cast<uint8_t>(video_.BiosMode()));
      regs.setAh(TextColumns);
      regs.setBh(0);
      break;
    default:
      break;
  }
}

// ---- keyboard --------------------------------------------------------------------

std::optional<uint64_t> Machine::NextScriptTime() const {
  if (nextKey_ >= config_.keys.size()) return std::nullopt;
  return config_.keys[nextKey_].timeMs;
}

void Machine::DeliverDueKeys() {
  const uint64_t now = clock_.Ms();
  typingScript_ = true;
  while (nextKey_ < config_.keys.size() && config_.keys[nextKey_].timeMs <= now) {
    keyboard_.Type(config_.keys[nextKey_++].key, Keyboard::ScriptCapacity);
  }
  typingScript_ = false;
}

uint64_t Machine::KeyTimeMs() const {
  switch (waiting_) {
    case Waiting::Delay: return waitEndMs_;
    case Waiting::Key: {
      const uint64_t reading = clock_.Reading(host_.Now());
      return waitWakeMs_ ? std::min(reading, *waitWakeMs_) : reading;
    }
    case Waiting::No: break;
  }
  return clock_.Ms();
}

// With the break check on, Ctrl-Break ends the program as DOS ends it: "^C" is shown
// and the process exits with 255. The demo turns the check off before anything else.
void Machine::CheckBreak() {
  if (keyboard_.TakeBreak() && breakCheck) {
    WriteText("^C");
    EndLine();
    ExitWithCode(255);
  }
}

bool Machine::KeyWaiting() {
  DeliverDueKeys();
  host_.PollInput(keyboard_);
  CheckBreak();
  return keyboard_.Waiting();
}

uint8_t Machine::ReadKeyChar() {
  while (true) {
    DeliverDueKeys();
    host_.PollInput(keyboard_);
    CheckBreak();
    if (keyboard_.Waiting()) break;
    Present();
    WaitForKey();
  }
  return keyboard_.Read();
}

void Machine::WaitForKey() {
  const uint64_t from = clock_.Ms();
  ActOnStopRequest(from);
  const std::optional<uint64_t> next = NextScriptTime();
  if (!next && !host_.HasKeyboard()) {
    // Nothing will ever be typed: with --stop-after the wait runs into it.
    if (config_.stopAfterMs) {
      const uint64_t end = std::max(from, *config_.stopAfterMs);
      WaitDelay(from, end, false);
      EndAt(end, config_.stopReason, config_.stopStatus);
    }
    EndAt(from, EndReason::KeysEnded);
  }
  std::optional<uint64_t> wakeMs = next;
  if (config_.stopAfterMs) {
    if (from >= *config_.stopAfterMs) EndAt(*config_.stopAfterMs, config_.stopReason, config_.stopStatus);
    wakeMs = std::min(wakeMs.value_or(*config_.stopAfterMs), *config_.stopAfterMs);
  }
  if (wakeMs && *wakeMs <= from) return;  // a scripted key is due: the caller takes it

  clock_.AbsorbStall(host_.Now());
  waiting_ = Waiting::Key;
  waitWakeMs_ = wakeMs;
  firstTypedMs_.reset();
  std::optional<Host::TimePoint> wake;
  if (wakeMs) wake = clock_.HostTimeOf(*wakeMs);
  host_.WaitInput(wake, keyboard_);
  uint64_t reached = clock_.Reading(host_.Now());
  if (wakeMs) reached = std::min(reached, *wakeMs);
  // The read returns when the first key came, so that the key's time is the read's.
  if (firstTypedMs_) reached = *firstTypedMs_;
  waiting_ = Waiting::No;
  clock_.MoveTo(reached);
  ActOnStopRequest(clock_.Ms());
  if (config_.stopAfterMs && clock_.Ms() >= *config_.stopAfterMs) EndAt(*config_.stopAfterMs, config_.stopReason, config_.stopStatus);
}

// ---- clock -----------------------------------------------------------------------

void Machine::EndAt(uint64_t clockMs, EndReason reason, int status) {
  waiting_ = Waiting::No;
  clock_.MoveTo(clockMs);
  Present();
  throw RunEnded{reason, status};
}

void Machine::ActOnStopRequest(uint64_t atMs) {
  if (const std::optional<StopRequest> stop = host_.TakeStopRequest()) EndAt(atMs, stop->reason, stop->status);
}

std::optional<Machine::Limit> Machine::RunLimit() const {
  if (config_.stopAfterMs) return Limit{*config_.stopAfterMs, config_.stopReason, config_.stopStatus};
  if (host_.HasKeyboard()) return std::nullopt;
  const uint64_t lastKey = config_.keys.empty() ? 0 : config_.keys.back().timeMs;
  return Limit{lastKey + KeysEndedAfterMs, EndReason::KeysEnded, 124};
}

// The one wait of a delay. The host is asked to wait until the delay's end (or, for a
// short delay, the coalesced wake-up after it); it may come back sooner (keys, a signal,
// a window event), and then the wait goes on to the end itself, so that a key does not
// wait for the coalesced wake-up. A stop request ends the run at the PC time the host
// reached, within (from, to].
void Machine::WaitDelay(uint64_t from, uint64_t to, bool coalesce) {
  Host::TimePoint now = host_.Now();
  clock_.AbsorbStall(now);
  const Host::TimePoint end = clock_.HostTimeOf(to);
  Host::TimePoint wake = coalesce ? clock_.WakeFor(from, to) : end;
  waiting_ = Waiting::Delay;
  waitEndMs_ = to;
  while (true) {
    if (const std::optional<StopRequest> stop = host_.TakeStopRequest()) {
      const uint64_t at = std::clamp(clock_.Reading(now), std::min(from + 1, to), to);
      EndAt(at, stop->reason, stop->status);
    }
    if (now >= end) break;
    const uint64_t typed = keysTyped_;
    host_.WaitInput(wake, keyboard_);
    if (keysTyped_ != typed) wake = end;
    now = host_.Now();
  }
  waiting_ = Waiting::No;
  clock_.MoveTo(to);
}

void Machine::DelayMs(uint32_t ms) {
  Present();
  const uint64_t from = clock_.Ms();
  const uint64_t to = from + ms;
  if (const std::optional<Limit> limit = RunLimit(); limit && to >= limit->ms) {
    const uint64_t end = std::max(from, limit->ms);
    WaitDelay(from, end, false);
    EndAt(end, limit->reason, limit->status);
  }
  WaitDelay(from, to, true);
  DeliverDueKeys();
  CheckBreak();
}

void Machine::Sync() {
  DeliverDueKeys();
  Present();
}

void Machine::Present() {
  const uint64_t version = video_.Version();
  if (version == presentedVersion_) return;
  presentedVersion_ = version;
  host_.Present(video_, clock_.Ms());
}

void Machine::FinalSync() { Present(); }

// ---- random generator ------------------------------------------------------------

void Machine::SeedRandom() {
  if (!config_.seedSequence.empty()) {
    randomState_ = config_.seedSequence[std::min(seedsUsed_.size(), config_.seedSequence.size() - 1)];
  } else if (config_.seed) {
    randomState_ = *config_.seed;
  } else {
    const TimeOfDay t = host_.LocalTime();
    randomState_ = static_cast<uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredth);
  }
  seedsUsed_.push_back(randomState_);
}

uint16_t Machine::Random(uint16_t n) {
  randomState_ = randomState_ * 134775813u + 1u;
  return static_cast<uint16_t>((static_cast<uint64_t>(randomState_) * n) >> 32);
}

[[noreturn]] void Machine::ExitWithCode(int code) {
  EndAt(clock_.Ms(), EndReason::Exit, code & 0xFF);
}

// ---- current machine -------------------------------------------------------------

Machine& CurrentMachine() { return *current; }
bool HasCurrentMachine() { return current != nullptr; }

MachineScope::MachineScope(Machine& machine) : previous_(current) { current = &machine; }
MachineScope::~MachineScope() { current = previous_; }

}  // namespace dos
