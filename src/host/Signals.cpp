// The process's signal handlers: a flag for the run's end, a counter of screenshot
// requests, and the merging of those requests into a few screenshots a second.
#include "host/Signals.h"

#include <signal.h>

#include <array>
#include <chrono>

#include "host/TemporaryFiles.h"

namespace host::signals {

namespace {

volatile std::sig_atomic_t endSignal = 0;
volatile std::sig_atomic_t screenshotRequests = 0;
std::sig_atomic_t screenshotsServed = 0;
std::chrono::steady_clock::time_point lastScreenshot{};

// Writing a PNG (with its fsync) takes a while; a storm of requests must not turn into a
// storm of files and leave the process busy long after the storm.
constexpr std::chrono::milliseconds ScreenshotInterval{250};

void OnEndSignal(int signal) {
  // The first one counts: a second signal during the orderly end changes nothing.
  if (endSignal == 0) endSignal = signal;
}

void OnScreenshotSignal(int) { screenshotRequests = screenshotRequests + 1; }

// The signals sent to ask for a core dump. They keep their default action, after the
// temporary output files are removed (the faults are left alone: a sanitizer reports
// them, and their core is the more useful the less ran after the fault).
constexpr std::array<int, 3> CoreSignals = {SIGQUIT, SIGTRAP, SIGSYS};
std::array<struct sigaction, CoreSignals.size()> previousCore{};

void OnCoreSignal(int signal) {
  temporaries::UnlinkAll();
  for (size_t i = 0; i < CoreSignals.size(); ++i) {
    if (CoreSignals[i] == signal) sigaction(signal, &previousCore[i], nullptr);
  }
  // Blocked while this handler runs: delivered, with its old action, once it returns.
  raise(signal);
}

// The signals whose default action ends the process without a core dump.
bool EndsByDefault(int signal) {
  switch (signal) {
    case SIGTERM: case SIGHUP: case SIGINT: case SIGUSR2: case SIGALRM: case SIGXCPU:
    case SIGVTALRM: case SIGPROF: case SIGIO: case SIGPWR:
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
      return true;
    default:
      return signal >= SIGRTMIN && signal <= SIGRTMAX;
  }
}

}  // namespace

void HoldScreenshotSignal() {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGUSR1);
  sigprocmask(SIG_BLOCK, &held, nullptr);
}

void Install() {
  struct sigaction action{};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a signal cuts waits short
  action.sa_handler = OnEndSignal;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!EndsByDefault(signal)) continue;
    struct sigaction previous{};
    if (sigaction(signal, nullptr, &previous) != 0) continue;  // reserved by the C library
    if (previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  action.sa_handler = OnCoreSignal;
  for (size_t i = 0; i < CoreSignals.size(); ++i) {
    if (sigaction(CoreSignals[i], nullptr, &previousCore[i]) != 0) continue;
    if (previousCore[i].sa_handler == SIG_IGN) continue;
    sigaction(CoreSignals[i], &action, nullptr);
  }
  action.sa_handler = OnScreenshotSignal;
  sigaction(SIGUSR1, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGUSR1);
  sigprocmask(SIG_UNBLOCK, &held, nullptr);
}

const volatile std::sig_atomic_t* EndFlag() { return &endSignal; }

bool TakeScreenshotRequest(bool atEnd) {
  const std::sig_atomic_t requests = screenshotRequests;
  if (requests == screenshotsServed) return false;
  const auto now = std::chrono::steady_clock::now();
  if (!atEnd && screenshotsServed != 0 && now - lastScreenshot < ScreenshotInterval) return false;
  screenshotsServed = requests;
  lastScreenshot = now;
  return true;
}

}  // namespace host::signals
