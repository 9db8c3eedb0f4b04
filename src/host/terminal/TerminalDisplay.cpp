// The terminal display: the PC's screen drawn in the terminal on standard output, the
// keys typed on standard input given to the PC's keyboard.
//
//   Machine --Present--> pending frame --at most 60 a second--> Renderer --> stdout
//   stdin --read--> KeyDecoder --PcKey--> Keyboard::Type
//   SIGWINCH/SIGCONT --self-pipe--> redraw at once
//
// All of it runs on the machine's thread, inside the machine's calls: frames that come
// are drawn at the next WaitInput() or PollInput(), at most 60 a second.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <vector>

#include "host/Displays.h"
#include "host/KeyTable.h"
#include "host/terminal/Capabilities.h"
#include "host/terminal/FinalScreen.h"
#include "host/terminal/KeyDecoder.h"
#include "host/terminal/Renderer.h"
#include "host/terminal/TerminalSession.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

bool TerminalAvailable() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

constexpr auto FrameInterval = std::chrono::microseconds(1'000'000 / 60);

class TerminalDisplay final : public Display {
 public:
  explicit TerminalDisplay(const DisplayOptions&) {}
  ~TerminalDisplay() override { terminal::session::Leave(); }

  bool Open(std::string& error) override {
    if (!TerminalAvailable()) {
      error = "--display=terminal: standard input and output must both be a terminal";
      return false;
    }
    const terminal::TerminalSize size = terminal::QueryTerminalSize(STDOUT_FILENO);
    terminal::RenderSetup setup;
    setup.depth = terminal::DetectColorDepth(std::getenv("COLORTERM"), std::getenv("TERM"));
    setup.pixels = terminal::DetectPixelMode(size);
    setup.columns = size.columns;
    setup.rows = size.rows;
    setup.cellWidthPx = size.cellWidthPx;
    setup.cellHeightPx = size.cellHeightPx;
    depth_ = setup.depth;
    renderer_.emplace(setup);
    decoder_.emplace(std::getenv("TERM"));
    if (!terminal::session::Enter(STDIN_FILENO, STDOUT_FILENO, renderer_->LeaveSequence(), error)) {
      error = "--display=terminal: " + error;
      return false;
    }
    return true;
  }

  void Close(const dos::Video& finalScreen, const RunOutcome& outcome) override {
    if (!terminal::session::Active()) return;
    terminal::session::Leave();
    if (outcome.reason == dos::EndReason::Exit && !finalScreen.Graphics()) {
      const terminal::TerminalSize size = terminal::QueryTerminalSize(STDOUT_FILENO);
      terminal::session::WriteAll(STDOUT_FILENO, terminal::FinalTextScreen(finalScreen, depth_, size.columns));
    }
  }

  // Only marks the frame: it is drawn when the machine next polls or waits. A screen that
  // changes again before then (the blank graphics screen that InitGraph shows for an
  // instant before the help screen) is never converted at all.
  void Present(const dos::Video& video, uint64_t) override {
    video_ = &video;
    framePending_ = true;
  }

  void PollInput(dos::Keyboard& keyboard) override {
    HandleRedrawRequest();
    ReadInput(keyboard);
    ExpireEscape(keyboard, Clock::now());
    PresentIfDue(Clock::now());
  }

  void WaitInput(std::optional<TimePoint> deadline, dos::Keyboard& keyboard) override {
    while (true) {
      HandleRedrawRequest();
      Clock::time_point now = Clock::now();
      PresentIfDue(now);
      if (ExpireEscape(keyboard, now)) return;
      if (deadline && now >= *deadline) return;

      std::optional<Clock::time_point> wake = deadline;
      auto earliest = [&wake](Clock::time_point t) { wake = wake ? std::min(*wake, t) : t; };
      if (framePending_) earliest(lastFrame_ + FrameInterval);
      if (escapeDeadline_) earliest(*escapeDeadline_);
      int timeoutMs = -1;
      if (wake) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count();
        timeoutMs = static_cast<int>(std::clamp<int64_t>(left, 0, 60'000));
      }
      pollfd fds[2] = {{inputOpen_ ? STDIN_FILENO : -1, POLLIN, 0}, {terminal::session::WakeFd(), POLLIN, 0}};
      const int ready = poll(fds, 2, timeoutMs);
      if (ready < 0) return;  // a signal: the machine looks at what it asked for
      if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        if (ReadInput(keyboard)) return;
      }
    }
  }

  bool HasKeyboard() const override { return true; }

 private:
  void Present(Clock::time_point now) {
    framePending_ = false;
    lastFrame_ = now;
    if (!video_) return;
    frame_.clear();
    renderer_->Render(*video_, frame_);
    if (!frame_.empty()) terminal::session::WriteAll(STDOUT_FILENO, frame_);
  }

  void PresentIfDue(Clock::time_point now) {
    if (framePending_ && now >= lastFrame_ + FrameInterval) Present(now);
  }

  // A resize, or a return from a stop: drawn at once, whatever the frame rate.
  void HandleRedrawRequest() {
    if (!terminal::session::TakeRedrawRequest()) return;
    const terminal::TerminalSize size = terminal::QueryTerminalSize(STDOUT_FILENO);
    renderer_->Resize(size.columns, size.rows);
    Present(Clock::now());
  }

  // Reads what standard input holds and types the keys it completes. True when a key
  // was typed.
  bool ReadInput(dos::Keyboard& keyboard) {
    bool typed = false;
    while (inputOpen_) {
      pollfd in{STDIN_FILENO, POLLIN, 0};
      if (poll(&in, 1, 0) <= 0) break;
      char buffer[512];
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) break;
      if (n <= 0) {
        // The terminal is gone: the run ends as it ends on a hang-up.
        inputOpen_ = false;
        raise(SIGHUP);
        break;
      }
      keys_.clear();
      const bool partial = decoder_->Decode(std::string_view(buffer, static_cast<size_t>(n)), keys_);
      escapeDeadline_.reset();
      if (partial) escapeDeadline_ = Clock::now() + std::chrono::milliseconds(decoder_->WaitMs());
      typed = Type(keyboard) || typed;
    }
    return typed;
  }

  // A lone Esc is the Esc key once nothing has followed it for a moment.
  bool ExpireEscape(dos::Keyboard& keyboard, Clock::time_point now) {
    if (!escapeDeadline_ || now < *escapeDeadline_) return false;
    escapeDeadline_.reset();
    keys_.clear();
    decoder_->Flush(keys_);
    return Type(keyboard);
  }

  bool Type(dos::Keyboard& keyboard) {
    for (const PcKey& key : keys_) keyboard.Type(key);
    return !keys_.empty();
  }

  terminal::ColorDepth depth_ = terminal::ColorDepth::TrueColor;
  std::optional<terminal::Renderer> renderer_;
  std::optional<terminal::KeyDecoder> decoder_;
  const dos::Video* video_ = nullptr;
  bool framePending_ = false;
  Clock::time_point lastFrame_{};
  std::optional<Clock::time_point> escapeDeadline_;
  bool inputOpen_ = true;
  std::vector<PcKey> keys_;
  std::string frame_;
};

std::unique_ptr<Display> MakeTerminalDisplay(const DisplayOptions& options) {
  return std::make_unique<TerminalDisplay>(options);
}

bool TerminalServes(std::string& reason) {
  if (TerminalAvailable()) return true;
  reason = "standard input and output must both be a terminal";
  return false;
}

}  // namespace

DisplayEntry TerminalDisplayEntry() {
  DisplayEntry entry;
  entry.name = "terminal";
  entry.available = TerminalServes;
  entry.make = MakeTerminalDisplay;
  entry.automatic = true;
  entry.checkWhenNamed = true;
  return entry;
}

}  // namespace host
