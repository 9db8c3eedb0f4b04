// The terminal display: the PC's screen drawn in the terminal on standard output, the
// keys typed on standard input given to the PC's keyboard.
//
//   Machine --Present--> the stage's frame (the run's host) and a frame pending here
//     --at most 60 a second, and only once the last frame is all written--> the stage's
//     frame and its changes --> Renderer --> the output queue (TerminalOutput.h) --> stdout
//   stdin --read--> AnswerFilter (the terminal's answers out) --> the terminal's interrupt
//     and suspend characters (the host's: SIGINT, SIGTSTP) --> KeyDecoder --PcKey--> Keyboard::Type
//   SIGWINCH/SIGCONT --self-pipe--> redraw at once (the wait is epoll_wait() on standard
//   input and the self-pipe, set up once: poll() would look at both anew at every one of
//   the polygon display's hundred wake-ups a second; and on the output while bytes wait)
//   SIGHUP/SIGTERM/SIGUSR1... --self-pipe--> the wait returns to the machine
//   end of input or a hang-up --> SIGHUP, as the kernel sends it
//
// All of it runs on the machine's thread, inside the machine's calls: frames that come
// are drawn at the next WaitInput() or PollInput(), at most 60 a second, from the frame
// that was last presented (the stage's), never from the live video, which the PC may be
// half-way through drawing again by then. PollInput()
// looks at standard input at most once a millisecond: the polygon display asks for keys
// after every 1 ms pause, ten times in a row at each coalesced wake-up, just after the
// wait itself has looked.
//
// The output never makes the PC wait: a terminal that is behind (a slow link) or reads
// nothing (a frozen session) gets no new frame until the last one is written, and then
// the stage's changes since the last frame, all at once: the pictures in between are
// never drawn, and keys and signals are acted on meanwhile.
#include <poll.h>
#include <sys/epoll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "host/Frontends.h"
#include "host/ErrorLine.h"
#include "host/KeyTable.h"
#include "host/terminal/Capabilities.h"
#include "host/terminal/FinalScreen.h"
#include "host/terminal/KeyDecoder.h"
#include "host/terminal/Renderer.h"
#include "host/terminal/TerminalOutput.h"
#include "host/terminal/TerminalQuery.h"
#include "host/terminal/TerminalSession.h"
#include "host/terminal/TerminalSettings.h"
#include "host/terminal/TextView.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

bool TerminalAvailable() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

// Both descriptors are the one terminal (standard error left on the terminal, as usual).
bool SameTerminal(int a, int b) {
  struct stat first{}, second{};
  return isatty(a) == 1 && fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

constexpr auto FrameInterval = std::chrono::microseconds(1'000'000 / 60);
constexpr auto InputCheckInterval = std::chrono::milliseconds(1);
// How long the start-up query waits for the terminal's answers (the device attributes,
// which come last, end it earlier): enough for a terminal over a slow link.
constexpr int QueryTimeoutMs = 400;
constexpr auto AnswerPieces = std::chrono::milliseconds(terminal::AnswerPiecesMs);
constexpr auto AnswersDue = std::chrono::milliseconds(terminal::AnswersDueMs);
constexpr std::string_view FocusReportsOn = "\x1b[?1004h";
constexpr std::string_view FocusReportsOff = "\x1b[?1004l";
// How long tmux's own command may take to say where the pane is.
constexpr int TmuxTimeoutMs = 1000;
// How often the picture is sent again whole to a terminal that forgets images: the
// longest a part of it stays lost after the window was uncovered without focus coming
// back to it.
constexpr auto ImagesResentEvery = std::chrono::seconds(30);

class TerminalFrontend final : public Frontend {
 public:
  bool SaysItsChoice() const override { return true; }
  TerminalFrontend(const FrontendOptions& options, terminal::TerminalSettings settings)
      : options_(options), settings_(std::move(settings)) {}
  ~TerminalFrontend() override {
    terminal::session::Leave();
    if (waitSet_ >= 0) close(waitSet_);
  }

  bool Open(std::string& error) override {
    if (!TerminalAvailable()) {
      error = "--display=terminal: standard input and output must both be a terminal";
      return false;
    }
    // TerminalServes() has made sure the terminal can move its cursor.
    const char* term = std::getenv("TERM");
    if (!terminal::session::Enter(STDIN_FILENO, STDOUT_FILENO, "", error)) {
      error = "--display=terminal: " + error;
      return false;
    }
    if (settings_.jobKeys) jobKeys_ = terminal::session::TerminalJobKeys();
    const terminal::TerminalSize size = terminal::QueryTerminalSize(STDOUT_FILENO);
    const std::vector<std::string> environment = terminal::ProcessEnvironment();
    // The Linux console has no images and would print the query's strings it does not
    // know; symbols asked for need no answers.
    const bool ask = settings_.graphics != "symbols" && term && std::string_view(term) != "linux";
    terminal::QueryAnswers answers;
    terminal::OuterTerminal outer;
    if (ask) {
      const bool inTmux = !terminal::EnvValue(environment, "TMUX").empty();
      terminal::RunStartQuery(STDIN_FILENO, QueryTimeoutMs, filter_, typedEarly_,
                              inTmux ? terminal::TmuxQuery : terminal::StartQuery);
      answers = filter_.TakeAnswers();
      // Inside tmux with passthrough on, the terminal outside it is asked the same, past
      // tmux: its answers come back through tmux as if typed, so only into the pane it
      // types into.
      if (inTmux) outer.pane = terminal::AskTmux(environment, TmuxTimeoutMs);
      if (outer.pane.passthrough && outer.pane.typedInto) {
        terminal::RunStartQuery(STDIN_FILENO, QueryTimeoutMs, filter_, typedEarly_,
                                terminal::TmuxWrap(terminal::StartQuery));
        outer.answers = filter_.TakeAnswers();
      }
      queryEnd_ = Clock::now();
    }
    terminal::OutputRequest request;
    request.graphics = settings_.graphics;
    request.colors = settings_.colors;
    request.symbols = settings_.symbols;
    const terminal::OutputChoice choice = terminal::ChooseOutput(request, environment, size, answers, outer);
    terminal::RenderSetup setup;
    setup.depth = choice.depth;
    setup.pixels = choice.pixels;
    setup.columns = size.columns;
    setup.rows = size.rows;
    setup.cellWidthPx = choice.cellWidthPx;
    setup.cellHeightPx = choice.cellHeightPx;
    setup.symbols = choice.symbols;
    setup.route = {choice.passthrough, choice.originRow, choice.originColumn};
    setup.sixelRegisters = choice.sixelRegisters;
    if (choice.passthrough) environment_ = environment;
    depth_ = setup.depth;
    if (!OpenWaitSet(error)) return false;
    renderer_.emplace(setup);
    decoder_.emplace(term);
    // tmux draws the pane's cells again when it shows the pane again (another window
    // was on show, say), over the images it knows nothing of; a sixel terminal may lose
    // images when its window is covered (xterm keeps only its last few to draw again).
    // Focus coming back is reported (tmux with focus-events on), and the picture is then
    // sent again whole.
    focusResends_ = choice.passthrough || choice.pixels == terminal::PixelMode::Sixel;
    if (choice.forgetsImages) imagesResentEvery_ = ImagesResentEvery;
    terminal::session::SetExtraLeave(renderer_->LeaveSequence() +
                                      std::string(focusResends_ ? FocusReportsOff : std::string_view()));
    if (ask) {
      // Whatever a terminal printed of a query it did not understand is wiped.
      terminal::output::Send("\x1b[0m\x1b[H\x1b[2J");
    }
    if (focusResends_) terminal::output::Send(FocusReportsOn);
    if (options_.verbose) {
      // TERM and the terminal's own name are the environment's and the terminal's words:
      // escaped, as the error lines' values are, so that none reaches a terminal as a command.
      verboseLine_ = EscapeControls(choice.reason) + "\n";
      // On the terminal itself the line would vanish with the alternate screen: it is
      // printed when the terminal is left (after the leave sequence, on the display's
      // terminal through the output, which a terminal that reads nothing cannot hold up).
      verboseOnOutput_ = SameTerminal(STDERR_FILENO, STDOUT_FILENO);
      if (isatty(STDERR_FILENO) != 1) {
        std::fputs(verboseLine_.c_str(), stderr);
        verboseLine_.clear();
      }
    }
    return true;
  }

  // The last frame's rest, the leave sequence, the verbose line and the final screen, in
  // that order, each given up when the terminal has taken nothing for about a second
  // (session::Leave): the run's outputs, written after this, never wait for longer.
  void Close(const dos::Video& finalScreen, const RunOutcome& outcome) override {
    if (!terminal::session::Active()) return;
    std::string after;
    if (verboseOnOutput_) after = std::move(verboseLine_);
    if (outcome.reason == dos::EndReason::Exit && !finalScreen.Graphics()) {
      const terminal::TerminalSize size = terminal::QueryTerminalSize(STDOUT_FILENO);
      after += terminal::FinalTextScreen(finalScreen, depth_, size.columns, size.rows);
    }
    terminal::session::Leave(after);
    if (!verboseLine_.empty()) std::fputs(verboseLine_.c_str(), stderr);
  }

  // Only marks the frame: it is drawn from the stage when the machine next polls or
  // waits. A screen that changes again before then (the blank graphics screen that
  // InitGraph shows for an instant before the help screen) is never converted at all.
  void Present(const dos::Video&, uint64_t) override {
    if (ShownStage() && !joined_) {
      consumer_ = ShownStage()->Join();
      joined_ = true;
    }
    framePending_ = true;
  }

  void PollInput(dos::Keyboard& keyboard) override {
    HandleRedrawRequest();
    if (!typedEarly_.empty()) TypeBytes(typedEarly_, keyboard);
    Clock::time_point now = Clock::now();
    if (now - inputSeenEmpty_ >= InputCheckInterval) {
      ReadInput(keyboard);
      // The output is looked at as often as the input: a terminal that is behind is
      // given what it takes without a system call at every one of the PC's polls.
      FlushOutput();
      now = Clock::now();
    }
    ExpireEscape(keyboard, now);
    PresentIfDue(now);
  }

  void WaitInput(std::optional<TimePoint> deadline, dos::Keyboard& keyboard) override {
    if (!typedEarly_.empty() && TypeBytes(typedEarly_, keyboard)) return;
    while (true) {
      HandleRedrawRequest();
      // A signal the run notes (an end, a screenshot) is the machine's to act on, at once.
      if (terminal::session::TakeNotedSignal()) return;
      FlushOutput();
      Clock::time_point now = Clock::now();
      PresentIfDue(now);
      if (ExpireEscape(keyboard, now)) return;
      if (deadline && now >= *deadline) return;

      std::optional<Clock::time_point> wake = deadline;
      auto earliest = [&wake](Clock::time_point t) { wake = wake ? std::min(*wake, t) : t; };
      // While the last frame is being written the next waits for the terminal, not a time.
      const bool writing = terminal::output::Pending();
      if (!writing && redrawDue_) earliest(now);
      if (!writing && framePending_) earliest(lastFrame_ + FrameInterval);
      WatchOutput(writing);
      if (escapeDeadline_) earliest(*escapeDeadline_);
      if (heldSince_) earliest(*heldSince_ + AnswerPieces);
      int timeoutMs = -1;
      if (wake) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count();
        timeoutMs = static_cast<int>(std::clamp<int64_t>(left, 0, 60'000));
      }
      epoll_event events[3];
      const int ready = epoll_wait(waitSet_, events, 3, timeoutMs);
      if (ready < 0) return;  // a signal: the machine looks at what it asked for
      bool input = false;
      for (int i = 0; i < ready; ++i) input = input || events[i].data.fd == STDIN_FILENO;
      if (input) {
        if (ReadInput(keyboard)) return;
      } else {
        inputSeenEmpty_ = Clock::now();
      }
    }
  }

  bool HasKeyboard() const override { return true; }

 private:
  // Only while nothing of the last frame waits: the stage's changes since then are
  // taken now, the pictures in between never drawn.
  void Present(Clock::time_point now) {
    framePending_ = false;
    redrawDue_ = false;
    lastFrame_ = now;
    if (!joined_) return;
    frame_.clear();
    if (imagesResentEvery_ && now >= lastResent_ + *imagesResentEvery_) {
      renderer_->ResendImages();
      lastResent_ = now;
    }
    // The terminal draws its own cursor: the frame is taken in the blink's on phase.
    const stage::Changes& changes = ShownStage()->Take(consumer_);
    renderer_->Render(ShownStage()->Frame(), changes, frame_);
    if (frame_.empty()) return;
    terminal::output::SendFrame(frame_);
    FlushOutput();
  }

  void PresentIfDue(Clock::time_point now) {
    if (terminal::output::Pending()) return;
    if (redrawDue_ || (framePending_ && now >= lastFrame_ + FrameInterval)) Present(now);
  }

  // Gives the terminal what it takes now. A terminal whose output is gone (EIO: hung up)
  // ends the run as a hang-up does, as its input's end does.
  void FlushOutput() {
    if (!terminal::output::Pending() || terminal::output::Flush()) return;
    WatchOutput(false);
    if (!outputLost_) {
      outputLost_ = true;
      raise(SIGHUP);
    }
  }

  // The wait looks at the output only while bytes wait: the terminal's descriptor is
  // writable nearly always, and reports a hang-up for ever.
  void WatchOutput(bool watch) {
    if (watch == outputWatched_) return;
    epoll_event event{};
    event.events = EPOLLOUT;
    event.data.fd = terminal::output::Fd();
    const int op = watch ? EPOLL_CTL_ADD : EPOLL_CTL_DEL;
    if (epoll_ctl(waitSet_, op, terminal::output::Fd(), &event) == 0 || !watch) outputWatched_ = watch;
  }

  // A resize, or a return from a stop: drawn at once, whatever the frame rate, as soon as
  // the last frame is out (what comes now is queued after it).
  void HandleRedrawRequest() {
    if (!terminal::session::TakeRedrawRequest()) return;
    const terminal::TerminalSize size = terminal::QueryTerminalSize(STDOUT_FILENO);
    renderer_->Resize(size.columns, size.rows, size.cellWidthPx, size.cellHeightPx);
    if (!environment_.empty()) {
      // Images through tmux: a resize may have moved the pane in the outer terminal.
      const terminal::TmuxPane pane = terminal::AskTmux(environment_, TmuxTimeoutMs);
      if (pane.known && pane.passthrough) renderer_->SetImageRoute({true, pane.top, pane.left});
    }
    // A return from a stop finds focus reports off.
    if (focusResends_) terminal::output::Send(FocusReportsOn);
    redrawDue_ = true;
    PresentIfDue(Clock::now());
  }

  // The set that WaitInput() waits on: standard input (readable, or hung up) and the
  // self-pipe.
  bool OpenWaitSet(std::string& error) {
    waitSet_ = epoll_create1(EPOLL_CLOEXEC);
    bool ok = waitSet_ >= 0;
    for (const int fd : {STDIN_FILENO, terminal::session::WakeFd()}) {
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.fd = fd;
      ok = ok && epoll_ctl(waitSet_, EPOLL_CTL_ADD, fd, &event) == 0;
    }
    if (!ok) error = std::string("--display=terminal: cannot wait for the terminal: ") + std::strerror(errno);
    return ok;
  }

  // Reads what standard input holds and types the keys it completes. True when a key
  // was typed.
  bool ReadInput(dos::Keyboard& keyboard) {
    bool typed = false;
    while (inputOpen_) {
      pollfd in{STDIN_FILENO, POLLIN, 0};
      if (poll(&in, 1, 0) <= 0) {
        inputSeenEmpty_ = Clock::now();
        break;
      }
      char buffer[512];
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) break;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n <= 0) {
        // The terminal is gone (end of file, or EIO after a hang-up): the run ends as it
        // ends on a hang-up, whether or not the kernel's SIGHUP has come yet.
        inputOpen_ = false;
        epoll_ctl(waitSet_, EPOLL_CTL_DEL, STDIN_FILENO, nullptr);  // it would be ready for ever
        raise(SIGHUP);
        break;
      }
      std::string bytes;
      filter_.Feed(std::string_view(buffer, static_cast<size_t>(n)), bytes);
      if (filter_.TakeFocusIn() && focusResends_) {
        if (!environment_.empty()) {
          // Shown again by tmux, which has drawn the pane's cells over the picture.
          const terminal::TerminalSize size = terminal::QueryTerminalSize(STDOUT_FILENO);
          renderer_->Resize(size.columns, size.rows);
        } else {
          renderer_->ResendImages();
        }
        lastResent_ = Clock::now();
        redrawDue_ = redrawDue_ || joined_;
      }
      typed = TypeBytes(bytes, keyboard) || typed;
    }
    return typed;
  }

  // Types the keys that `bytes` (answers already taken out) complete, and acts on the
  // terminal's interrupt and suspend characters among them in their place; empties it.
  bool TypeBytes(std::string& bytes, dos::Keyboard& keyboard) {
    keys_.clear();
    std::string_view rest = bytes;
    bool partial = false;
    bool typed = false;
    while (true) {
      const size_t at = FindJobKey(rest);
      partial = decoder_->Decode(rest.substr(0, at), keys_);
      if (at == std::string_view::npos) break;
      // The keys before it go first, a lone Esc among them as the Esc key.
      decoder_->Flush(keys_);
      partial = false;
      typed = Type(keyboard) || typed;
      keys_.clear();
      terminal::session::SendJobSignal(static_cast<unsigned char>(rest[at]) == jobKeys_.interrupt ? SIGINT : SIGTSTP);
      rest.remove_prefix(at + 1);
    }
    bytes.clear();
    const Clock::time_point now = Clock::now();
    escapeDeadline_.reset();
    if (partial) escapeDeadline_ = now + std::chrono::milliseconds(decoder_->WaitMs());
    if (!filter_.Holding()) {
      heldSince_.reset();
    } else if (!heldSince_) {
      heldSince_ = now;
    }
    return Type(keyboard) || typed;
  }

  // Where the first interrupt or suspend character of `bytes` is, when the host keeps them.
  size_t FindJobKey(std::string_view bytes) const {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const int c = static_cast<unsigned char>(bytes[i]);
      if (c == jobKeys_.interrupt || c == jobKeys_.suspend) return i;
    }
    return std::string_view::npos;
  }

  // A lone Esc is the Esc key once nothing has followed it for a moment; what may be the
  // start of a terminal's answer is given up on once its pieces are overdue.
  bool ExpireEscape(dos::Keyboard& keyboard, Clock::time_point now) {
    if (filter_.AnswersDue() && now >= queryEnd_ + AnswersDue) filter_.SetAnswersDue(false);
    const bool answerOverdue = heldSince_ && now >= *heldSince_ + AnswerPieces;
    const bool keyOverdue = escapeDeadline_ && now >= *escapeDeadline_;
    if (!answerOverdue && !keyOverdue) return false;
    keys_.clear();
    if (keyOverdue) {
      escapeDeadline_.reset();
      decoder_->Flush(keys_);
    }
    if (answerOverdue) {
      heldSince_.reset();
      std::string held;
      filter_.Flush(held);
      // The held bytes are keys after all; what they leave unfinished waits as ever.
      if (decoder_->Decode(held, keys_)) escapeDeadline_ = now + std::chrono::milliseconds(decoder_->WaitMs());
    }
    return Type(keyboard);
  }

  bool Type(dos::Keyboard& keyboard) {
    for (const PcKey& key : keys_) keyboard.Type(key);
    return !keys_.empty();
  }

  FrontendOptions options_;
  terminal::TerminalSettings settings_;
  terminal::AnswerFilter filter_;
  std::string typedEarly_;  // keys typed while the start-up query waited
  std::string verboseLine_;
  std::vector<std::string> environment_;  // kept when images go through tmux, to ask it again
  terminal::ColorDepth depth_ = terminal::ColorDepth::TrueColor;
  std::optional<terminal::Renderer> renderer_;
  std::optional<terminal::KeyDecoder> decoder_;
  stage::Stage::ConsumerId consumer_ = 0;
  bool joined_ = false;  // at the first present, once the stage is there
  bool framePending_ = false;
  bool redrawDue_ = false;      // a whole frame, as soon as the output has room
  bool outputWatched_ = false;  // the output is in the wait's set
  bool outputLost_ = false;
  bool verboseOnOutput_ = false;  // standard error is the display's terminal
  bool focusResends_ = false;     // focus reports are on: focus coming back sends the picture again
  std::optional<std::chrono::seconds> imagesResentEvery_;  // a terminal that forgets images
  Clock::time_point lastResent_{};
  Clock::time_point lastFrame_{};
  Clock::time_point inputSeenEmpty_{};  // when standard input last had nothing to read
  std::optional<Clock::time_point> escapeDeadline_;
  std::optional<Clock::time_point> heldSince_;  // when the answer filter began holding what it holds
  Clock::time_point queryEnd_{};                // when the last start-up query's wait ended
  terminal::session::JobKeys jobKeys_;          // none when they go to the PC (--terminal-job-keys=pc)
  bool inputOpen_ = true;
  int waitSet_ = -1;  // epoll
  std::vector<PcKey> keys_;
  std::string frame_;
};

std::unique_ptr<Frontend> MakeTerminalFrontend(const FrontendOptions& options, const std::any& settings) {
  return std::make_unique<TerminalFrontend>(options, SettingsOf<terminal::TerminalSettings>(settings));
}

bool TerminalServes(std::string& reason) {
  if (!TerminalAvailable()) {
    reason = "standard input and output must both be a terminal";
    return false;
  }
  // A terminal that cannot move its cursor would show the escape sequences as text.
  const char* term = std::getenv("TERM");
  if (!terminal::TermCanAddress(term)) {
    reason = std::string("the terminal (TERM=") + (term ? term : "") + ") cannot move its cursor; use --display=headless";
    return false;
  }
  return true;
}

}  // namespace

FrontendEntry TerminalFrontendEntry() {
  FrontendEntry entry;
  entry.name = "terminal";
  entry.available = TerminalServes;
  entry.make = MakeTerminalFrontend;
  entry.automatic = true;
  entry.checkWhenNamed = true;
  entry.needs = "terminal on standard input and output";
  entry.drawsOnTheTerminal = true;
  entry.options = &terminal::TerminalOptions();
  return entry;
}

}  // namespace host
