// The terminal's modes, and their restoration from handlers. Everything a signal
// handler touches is set up in Enter(): the saved termios, the leave sequence in a
// fixed buffer and the file descriptors, so that the handlers call only the output's
// signal-safe calls (TerminalOutput.h), tcsetattr(), sigaction() and raise(), which are
// async-signal-safe.
#include "host/terminal/TerminalSession.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/terminal/TerminalOutput.h"

namespace host::terminal::session {

namespace {

// Alternate screen (saving the cursor), autowrap off, cursor hidden, pens reset.
constexpr std::string_view EnterSequence = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
// Pens reset, the terminal's own cursor shape, cursor shown, autowrap on, main screen
// with its cursor back.
constexpr std::string_view LeaveSequence = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr std::string_view PensReset = "\x1b[0m";

// How long a handler waits for a terminal that takes nothing (stopped reading, or a slow
// link), for the rest of a frame and again for the leave sequence: a stop or a crash is
// not held up for longer.
constexpr int HandlerWaitMs = 300;
// At the end, the rest of the last frame may take this long; the leave sequence and what
// follows it (the final screen) until the second bound. Then the rest is given up: the
// run's outputs are written after this, and a signal's end must not wait for a terminal
// that reads nothing.
constexpr auto EndFrameWait = std::chrono::milliseconds(700);
constexpr auto EndWait = std::chrono::milliseconds(1000);

// The signals whose default action dumps core: the faults, and those sent to ask for a
// core (SIGQUIT, SIGTRAP, SIGSYS). The others end the run in order (host/Signals.h).
constexpr std::array<int, 8> CrashSignals = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGQUIT, SIGTRAP, SIGSYS};
// Every other signal with a handler of the run's (an end, a screenshot) is noted too:
// the display must come out of its wait for it whenever it arrives.

int inFd_ = -1;
termios saved_{};
termios raw_{};
std::array<char, 256> leave_{};
size_t leaveLength_ = 0;
int wakePipe_[2] = {-1, -1};
volatile std::sig_atomic_t active_ = 0;
volatile std::sig_atomic_t redraw_ = 0;
volatile std::sig_atomic_t noted_ = 0;
volatile std::sig_atomic_t continued_ = 0;  // counts SIGCONTs, to tell whether a stop happened
JobKeys jobKeys_;
// Set after a byte went into the self-pipe: the pipe is read only then, not at every one
// of the display's many looks at it.
std::atomic<bool> woken_{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handlers set it");
bool atexitInstalled_ = false;

struct sigaction oldWinch_{}, oldTstp_{}, oldCont_{};
std::array<struct sigaction, CrashSignals.size()> oldCrash_{};
// By signal number: what the run had installed, and whether it is wrapped.
std::array<struct sigaction, NSIG> oldNoted_{};
std::array<bool, NSIG> wrapped_{};

bool NotedSignal(int signal) {
  switch (signal) {
    case SIGWINCH: case SIGTSTP: case SIGCONT: case SIGCHLD: case SIGKILL: case SIGSTOP:
      return false;
    default:
      break;
  }
  for (int crash : CrashSignals) {
    if (crash == signal) return false;
  }
  return true;
}

void Wake() {
  if (wakePipe_[1] >= 0) {
    const char byte = 'w';
    [[maybe_unused]] const ssize_t ignored = write(wakePipe_[1], &byte, 1);
    // After the write: whoever sees the flag finds the byte (or an empty pipe, harmless);
    // a byte whose flag is not set yet keeps waking the display's wait until it is.
    woken_.store(true);
  }
}

// Async-signal-safe: the terminal back as it was found. The frame on its way is
// finished first, or cut off cleanly, so that the leave sequence is not read as a part
// of one of its sequences; a frame cut off is drawn whole again when the run comes back.
void RestoreModes() {
  if (!active_) return;
  active_ = 0;
  if (output::Finish(HandlerWaitMs)) redraw_ = 1;
  output::WriteNow(leave_.data(), leaveLength_, HandlerWaitMs);
  tcsetattr(inFd_, TCSANOW, &saved_);
  output::LetGo();
}

void EnterModes() {
  tcsetattr(inFd_, TCSANOW, &raw_);
  output::TakeBack();
  output::WriteNow(EnterSequence.data(), EnterSequence.size(), HandlerWaitMs);
  active_ = 1;
}

void OnWinch(int) {
  const int savedErrno = errno;
  redraw_ = 1;
  Wake();
  errno = savedErrno;
}

void OnTstp(int);

void InstallTstp() {
  struct sigaction action{};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnTstp;
  sigaction(SIGTSTP, &action, nullptr);
}

// A stop (the suspend character, which the display turns into SIGTSTP, or one sent from
// outside): the terminal is put back for the shell, then the process stops as it would
// have.
void OnTstp(int) {
  const int savedErrno = errno;
  const bool wasActive = active_ != 0;
  RestoreModes();
  active_ = wasActive ? 2 : 0;  // 2: left for a stop, to be entered again on SIGCONT
  struct sigaction action{};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  const std::sig_atomic_t continuedBefore = continued_;
  raise(SIGTSTP);
  // Continued: SIGCONT's handler has run (it is not blocked here, so it runs as the
  // process resumes, before raise() returns). When it has not, there was no stop: the
  // kernel discards a stop in an orphaned process group (a tmux pane's own command, a
  // setsid), and the run goes on, so the terminal is taken back at once.
  if (continued_ == continuedBefore && active_ == 2) {
    EnterModes();
    redraw_ = 1;
    Wake();
  }
  InstallTstp();
  errno = savedErrno;
}

void OnCont(int) {
  const int savedErrno = errno;
  continued_ = continued_ + 1;
  // Back from a stop: ours (SIGTSTP) or one we could not see (SIGSTOP), after which the
  // shell has had the terminal. Either way the modes are set and the screen drawn again.
  // After a SIGSTOP the rest of a frame on its way would fall on what the shell left:
  // it is given up, the picture drawn whole.
  if (active_ != 0) {
    if (active_ == 1) output::GiveUp();
    EnterModes();
    redraw_ = 1;
    Wake();
  }
  errno = savedErrno;
}

void OnCrash(int signal) {
  RestoreModes();
  // Hand the signal on to whoever had it before (the default action, or a sanitizer's
  // report), now that the terminal is readable again.
  for (size_t i = 0; i < CrashSignals.size(); ++i) {
    if (CrashSignals[i] == signal) sigaction(signal, &oldCrash_[i], nullptr);
  }
  raise(signal);
}

// The run's handler first, then the note and the wake-up: a signal that comes while the
// display is not in poll() leaves a byte in the pipe, so the next poll() returns at once.
void OnNoted(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  if (signal > 0 && signal < NSIG) {
    const struct sigaction& old = oldNoted_[static_cast<size_t>(signal)];
    if (old.sa_flags & SA_SIGINFO) {
      old.sa_sigaction(signal, info, context);
    } else if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
      old.sa_handler(signal);
    }
  }
  noted_ = 1;
  Wake();
  errno = savedErrno;
}

void AtExit() { RestoreModes(); }

}  // namespace

bool Enter(int inFd, int outFd, std::string_view extraLeave, std::string& error) {
  if (active_) return true;
  if (tcgetattr(inFd, &saved_) != 0) {
    error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  if (extraLeave.size() + LeaveSequence.size() > leave_.size()) {
    error = "internal error: leave sequence too long";
    return false;
  }
  if (wakePipe_[0] < 0 && pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  if (!output::Open(outFd, error)) return false;
  inFd_ = inFd;
  std::memcpy(leave_.data(), extraLeave.data(), extraLeave.size());
  std::memcpy(leave_.data() + extraLeave.size(), LeaveSequence.data(), LeaveSequence.size());
  leaveLength_ = extraLeave.size() + LeaveSequence.size();

  // Read before the raw modes turn them off.
  jobKeys_ = {};
  if (saved_.c_lflag & ISIG) {
    const cc_t interrupt = saved_.c_cc[VINTR], suspend = saved_.c_cc[VSUSP];
    if (interrupt != _POSIX_VDISABLE) jobKeys_.interrupt = interrupt;
    if (suspend != _POSIX_VDISABLE) jobKeys_.suspend = suspend;
  }

  raw_ = saved_;
  raw_.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw_.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw_.c_cflag |= CS8;
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;

  if (!atexitInstalled_) {
    std::atexit(AtExit);
    atexitInstalled_ = true;
  }
  struct sigaction action{};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnWinch;
  action.sa_flags = 0;  // no SA_RESTART: the display's poll() wakes at once
  sigaction(SIGWINCH, &action, &oldWinch_);
  action.sa_handler = OnCont;
  sigaction(SIGCONT, &action, &oldCont_);
  action.sa_handler = OnTstp;
  sigaction(SIGTSTP, &action, &oldTstp_);
  action.sa_handler = OnCrash;
  action.sa_flags = SA_NODEFER;
  for (size_t i = 0; i < CrashSignals.size(); ++i) sigaction(CrashSignals[i], &action, &oldCrash_[i]);
  // Only signals that have a handler already are wrapped: a default action ends the
  // process anyway, an ignored signal stays ignored.
  for (int signal = 1; signal < NSIG; ++signal) {
    const size_t i = static_cast<size_t>(signal);
    struct sigaction old{};
    wrapped_[i] = false;
    if (!NotedSignal(signal) || sigaction(signal, nullptr, &old) != 0) continue;
    const bool handled = (old.sa_flags & SA_SIGINFO) || (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN);
    if (!handled) continue;
    struct sigaction noted = old;
    noted.sa_flags = (old.sa_flags & ~SA_RESTART) | SA_SIGINFO;
    noted.sa_sigaction = OnNoted;
    if (sigaction(signal, &noted, &oldNoted_[i]) == 0) wrapped_[i] = true;
  }

  EnterModes();
  redraw_ = 1;
  return true;
}

void Leave(std::string_view after) {
  if (!active_) return;
  // Handlers first, so that none runs halfway through the restore.
  sigaction(SIGWINCH, &oldWinch_, nullptr);
  sigaction(SIGTSTP, &oldTstp_, nullptr);
  sigaction(SIGCONT, &oldCont_, nullptr);
  for (size_t i = 0; i < CrashSignals.size(); ++i) sigaction(CrashSignals[i], &oldCrash_[i], nullptr);
  for (int signal = 1; signal < NSIG; ++signal) {
    const size_t i = static_cast<size_t>(signal);
    if (wrapped_[i]) sigaction(signal, &oldNoted_[i], nullptr);
    wrapped_[i] = false;
  }
  // The terminal is not drained (tcdrain): a terminal that stopped reading would keep the
  // run from ending for ever. The queue's bounds are the end's.
  const output::Clock::time_point start = output::Clock::now();
  output::Drain(start + EndFrameWait);
  output::GiveUp();
  output::Send(std::string_view(leave_.data(), leaveLength_));
  output::Send(after);
  if (!output::Drain(start + EndWait) && output::GiveUp()) {
    // Cut in the final screen: its colours are not left to the shell.
    output::WriteNow(PensReset.data(), PensReset.size(), 0);
  }
  tcsetattr(inFd_, TCSANOW, &saved_);
  active_ = 0;
  output::Close();
}

bool Active() { return active_ != 0; }

bool TakeNotedSignal() {
  const bool noted = noted_ != 0;
  noted_ = 0;
  return noted;
}

void SetExtraLeave(std::string_view extraLeave) {
  if (extraLeave.size() + LeaveSequence.size() > leave_.size()) return;
  // Handlers read the buffer: it is rewritten only while they are blocked.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  std::memcpy(leave_.data(), extraLeave.data(), extraLeave.size());
  std::memcpy(leave_.data() + extraLeave.size(), LeaveSequence.data(), LeaveSequence.size());
  leaveLength_ = extraLeave.size() + LeaveSequence.size();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

int WakeFd() { return wakePipe_[0]; }

bool TakeRedrawRequest() {
  if (woken_.exchange(false)) {
    char buffer[64];
    while (wakePipe_[0] >= 0 && read(wakePipe_[0], buffer, sizeof buffer) > 0) {
    }
  }
  const bool requested = redraw_ != 0;
  redraw_ = 0;
  return requested;
}

JobKeys TerminalJobKeys() { return jobKeys_; }

void SendJobSignal(int signal) {
  const pid_t group = getpgrp();
  if (inFd_ >= 0 && tcgetpgrp(inFd_) == group) {
    kill(-group, signal);
  } else {
    raise(signal);
  }
}

}  // namespace host::terminal::session
