// The emulated PC's console, keyboard access, clock and random generator, and the
// synchronisation points at which it meets the host.
#include "platform/dos/Machine.h"

#include <algorithm>
#include <ctime>
#include <thread>

namespace dos {

namespace {

Machine* current = nullptr;

// How late a real-clock delay may start and still be counted from the previous
// deadline. Within it, sleep overshoot, painting and the displays' presenting of the
// screen (which happens in the delay, before its wait) are absorbed, so 2000 delays of
// 1 ms take 2000 ms and 300 figures of 125 ms take 37.5 s; past it (the host was held
// up), the clock starts afresh from now. A terminal takes tens of milliseconds to show
// a large change and a window may wait for the screen's refresh, so the slack is well
// above one frame of either.
constexpr auto DeadlineSlack = std::chrono::milliseconds(100);

class SystemTimeSource final : public TimeSource {
 public:
  Host::TimePoint Now() override { return std::chrono::steady_clock::now(); }
  TimeOfDay LocalTime() override {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
    const auto hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10;
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(hundredths % 100)};
  }
};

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

TimeSource& SystemTime() {
  static SystemTimeSource source;
  return source;
}

Machine::Machine(MachineConfig config, Host* host, TimeSource* time)
    : config_(std::move(config)),
      host_(host),
      time_(time ? time : &SystemTime()),
      video_(config_.monoText) {
  std::stable_sort(config_.keys.begin(), config_.keys.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.timeMs < b.timeMs; });
  start_ = time_->Now();
  deadline_ = start_;
}

void Machine::AddScreenSink(ScreenSink* sink) {
  sinks_.push_back(sink);
  sinkVersions_.push_back(0);
}

uint64_t Machine::ClockMs() const {
  if (ended_) return endedAtMs_;
  if (config_.virtualClock) return virtualMs_;
  const auto elapsed = time_->Now() - start_;
  return static_cast<uint64_t>(
      std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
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
  const uint64_t now = ClockMs();
  while (nextKey_ < config_.keys.size() && config_.keys[nextKey_].timeMs <= now) {
    const ScriptedKey& key = config_.keys[nextKey_++];
    switch (key.kind) {
      case ScriptedKey::Kind::Char: keyboard_.TypeChar(key.code); break;
      case ScriptedKey::Kind::Extended: keyboard_.TypeExtended(key.code); break;
      case ScriptedKey::Kind::Break: keyboard_.TypeBreak(); break;
    }
  }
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

void Machine::CheckSignal() {
  if (signalFlag_ && *signalFlag_ != 0) {
    EndAt(ClockMs(), EndReason::Signal, 128 + *signalFlag_);
  }
}

bool Machine::KeyWaiting() {
  CheckSignal();
  DeliverDueKeys();
  if (host_) host_->PollInput(keyboard_);
  CheckBreak();
  return keyboard_.Waiting();
}

uint8_t Machine::ReadKeyChar() {
  while (true) {
    CheckSignal();
    DeliverDueKeys();
    if (host_) host_->PollInput(keyboard_);
    CheckBreak();
    if (keyboard_.Waiting()) break;
    NotifySinks();
    const std::optional<uint64_t> next = NextScriptTime();
    const bool scriptOnly = !host_ || !host_->HasKeyboard();
    if (config_.virtualClock) {
      if (next) {
        CheckLimits(*next);
        virtualMs_ = *next;
        continue;
      }
      if (scriptOnly) {
        // Nothing will ever be typed: with --stop-after the wait runs into it.
        if (config_.stopAfterMs) EndAt(std::max(*config_.stopAfterMs, virtualMs_), config_.stopReason, config_.stopStatus);
        EndAt(virtualMs_, EndReason::KeysEnded);
      }
      host_->WaitInput(std::nullopt, keyboard_);  // virtual time stands still
      continue;
    }
    if (!next && scriptOnly && !config_.stopAfterMs) EndAt(ClockMs(), EndReason::KeysEnded);
    std::optional<uint64_t> wakeMs = next;
    if (config_.stopAfterMs) {
      if (ClockMs() >= *config_.stopAfterMs) EndAt(*config_.stopAfterMs, config_.stopReason, config_.stopStatus);
      wakeMs = std::min(wakeMs.value_or(*config_.stopAfterMs), *config_.stopAfterMs);
    }
    std::optional<Host::TimePoint> wake;
    if (wakeMs) wake = RealTimeOf(*wakeMs);
    if (host_) {
      host_->WaitInput(wake, keyboard_);
    } else if (wake) {
      std::this_thread::sleep_until(*wake);
    }
  }
  return keyboard_.Read();
}

// ---- clock -----------------------------------------------------------------------

Host::TimePoint Machine::RealTimeOf(uint64_t clockMs) const {
  return start_ + std::chrono::milliseconds(clockMs);
}

void Machine::EndAt(uint64_t clockMs, EndReason reason, int status) {
  if (config_.virtualClock) virtualMs_ = clockMs;
  NotifySinks();
  ended_ = true;
  endedAtMs_ = clockMs;
  throw RunEnded{reason, status};
}

void Machine::CheckLimits(uint64_t targetMs) {
  std::optional<uint64_t> limit;
  EndReason reason = config_.stopReason;
  int status = config_.stopStatus;
  if (config_.stopAfterMs) limit = config_.stopAfterMs;
  if (config_.keysEndedAfterMs && (!limit || *config_.keysEndedAfterMs < *limit)) {
    limit = config_.keysEndedAfterMs;
    reason = EndReason::KeysEnded;
    status = 124;
  }
  if (!limit || targetMs < *limit) return;
  if (!config_.virtualClock) WaitUntilReal(RealTimeOf(*limit));
  EndAt(config_.virtualClock ? std::max(virtualMs_, *limit) : *limit, reason, status);
}

void Machine::WaitUntilReal(Host::TimePoint deadline) {
  while (true) {
    CheckSignal();
    DeliverDueKeys();
    const Host::TimePoint now = time_->Now();
    if (now >= deadline) return;
    Host::TimePoint wake = deadline;
    if (const std::optional<uint64_t> next = NextScriptTime()) wake = std::min(wake, RealTimeOf(*next));
    if (host_) {
      host_->WaitInput(wake, keyboard_);
    } else {
      std::this_thread::sleep_until(wake);
    }
  }
}

void Machine::DelayMs(uint32_t ms) {
  CheckSignal();
  NotifySinks();
  if (config_.virtualClock) {
    const uint64_t target = virtualMs_ + ms;
    CheckLimits(target);
    virtualMs_ = target;
    DeliverDueKeys();
    if (host_) host_->PollInput(keyboard_);
    CheckBreak();
    return;
  }
  const Host::TimePoint now = time_->Now();
  if (now > deadline_ + DeadlineSlack) deadline_ = now;
  deadline_ += std::chrono::milliseconds(ms);
  const auto targetMs = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - start_).count();
  CheckLimits(static_cast<uint64_t>(std::max<int64_t>(0, targetMs)));
  WaitUntilReal(deadline_);
  CheckBreak();
}

void Machine::Sync() {
  CheckSignal();
  DeliverDueKeys();
  NotifySinks();
}

void Machine::NotifySinks() {
  if (syncHook_) syncHook_();
  const uint64_t version = video_.Version();
  for (size_t i = 0; i < sinks_.size(); ++i) {
    if (sinkVersions_[i] == version) continue;
    sinkVersions_[i] = version;
    sinks_[i]->ShowScreen(video_, ClockMs());
  }
}

void Machine::FinalSync() {
  NotifySinks();
}

// ---- random generator ------------------------------------------------------------

void Machine::SeedRandom() {
  if (!config_.seedSequence.empty()) {
    randomState_ = config_.seedSequence[std::min(seedsUsed_.size(), config_.seedSequence.size() - 1)];
  } else if (config_.seed) {
    randomState_ = *config_.seed;
  } else {
    const TimeOfDay t = time_->LocalTime();
    randomState_ = static_cast<uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredth);
  }
  seedsUsed_.push_back(randomState_);
}

uint16_t Machine::Random(uint16_t n) {
  randomState_ = randomState_ * 134775813u + 1u;
  return static_cast<uint16_t>((static_cast<uint64_t>(randomState_) * n) >> 32);
}

[[noreturn]] void Machine::ExitWithCode(int code) {
  EndAt(ClockMs(), EndReason::Exit, code & 0xFF);
}

// ---- current machine -------------------------------------------------------------

Machine& CurrentMachine() { return *current; }
bool HasCurrentMachine() { return current != nullptr; }

MachineScope::MachineScope(Machine& machine) : previous_(current) { current = &machine; }
MachineScope::~MachineScope() { current = previous_; }

}  // namespace dos
