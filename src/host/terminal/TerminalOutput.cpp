// The terminal's output queue and its descriptor. Everything a signal handler calls
// here (Finish, GiveUp, WriteNow, LetGo, TakeBack) uses only write(), poll(), fcntl()
// and clock_gettime(), which are async-signal-safe, and never changes the queue's
// string: a handler only counts bytes as written or dropped, and the display's next
// Flush() empties the string.
#include "host/terminal/TerminalOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace host::terminal::output {

namespace {

// Ends whatever a cut left the terminal in: CAN cancels an escape or control sequence
// and a device control string (a sixel image); ST ends the strings that only it ends
// (kitty's APC images). Between sequences both are ignored.
constexpr std::string_view Cancel = "\x18\x1b\\";
// How long the few bytes that close a cut frame may wait for the terminal.
constexpr int CancelWaitMs = 50;
constexpr size_t None = static_cast<size_t>(-1);

int fd_ = -1;
bool own_ = false;      // fd_ is a description of the process's own
int sharedFlags_ = -1;  // else: standard output's flags as found
volatile std::sig_atomic_t taken_ = 0;  // and made non-blocking (not let go since)
std::string queue_;
// Counted as written (or dropped by a handler); the string is emptied by Flush().
std::atomic<size_t> written_{0};
// The queued frame's synchronized update: open for the terminal once the bytes before
// updateFrom_ are written, closed once those before updateTo_ are.
std::atomic<size_t> updateFrom_{None};
std::atomic<size_t> updateTo_{None};
std::atomic<bool> gone_{false};
static_assert(std::atomic<size_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handlers read and set them");

// Signals held off while the queue changes, so that no handler runs between a write and
// its count. The faults are left through: held off, one would kill the process without
// the terminal's restore.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t all;
    sigfillset(&all);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigdelset(&all, fault);
    pthread_sigmask(SIG_BLOCK, &all, &old_);
  }
  ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t old_;
};

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Async-signal-safe: waits until the terminal takes more or `deadlineMs` passes. False
// when it passed.
bool AwaitRoom(int64_t deadlineMs) {
  const int64_t left = deadlineMs - NowMs();
  if (left <= 0) return false;
  pollfd out{fd_, POLLOUT, 0};
  poll(&out, 1, static_cast<int>(left));
  return true;
}

// Async-signal-safe: writes `data` until all of it went, the terminal is gone or
// `deadlineMs` passed; how much went.
size_t WriteUntil(const char* data, size_t length, int64_t deadlineMs) {
  size_t done = 0;
  while (done < length && fd_ >= 0 && !gone_) {
    const ssize_t n = write(fd_, data + done, length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!AwaitRoom(deadlineMs)) break;
    } else {
      gone_ = true;
    }
  }
  return done;
}

// A new queue once the old one is all written: called with signals held.
void Compact() {
  if (written_ < queue_.size()) return;
  queue_.clear();
  written_ = 0;
  updateFrom_ = None;
  updateTo_ = None;
}

}  // namespace

bool Open(int fd, std::string& error) {
  Close();
  gone_ = false;
  struct stat found{};
  int ptyNumber = 0;
  // A pty's master side opened again would be a new pty.
  if (fstat(fd, &found) == 0 && S_ISCHR(found.st_mode) && ioctl(fd, TIOCGPTN, &ptyNumber) != 0) {
    char path[40];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    const int own = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat opened{};
    if (own >= 0 && fstat(own, &opened) == 0 && S_ISCHR(opened.st_mode) && opened.st_rdev == found.st_rdev) {
      fd_ = own;
      own_ = true;
      return true;
    }
    if (own >= 0) close(own);
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    error = std::string("cannot write to the terminal without waiting: ") + std::strerror(errno);
    return false;
  }
  fd_ = fd;
  own_ = false;
  sharedFlags_ = flags;
  taken_ = 1;
  return true;
}

void Close() {
  if (fd_ < 0) return;
  HeldSignals held;
  if (own_) {
    close(fd_);
  } else {
    LetGo();
  }
  fd_ = -1;
  own_ = false;
  sharedFlags_ = -1;
  queue_.clear();
  written_ = 0;
  updateFrom_ = None;
  updateTo_ = None;
}

int Fd() { return fd_; }

void Send(std::string_view bytes) {
  HeldSignals held;
  if (gone_ || fd_ < 0) return;
  Compact();
  queue_.append(bytes);
}

void SendFrame(std::string& frame) {
  HeldSignals held;
  if (gone_ || fd_ < 0) {
    frame.clear();
    return;
  }
  Compact();
  const size_t begin = queue_.size();
  const bool synchronized = frame.starts_with(BeginUpdate) && frame.ends_with(EndUpdate);
  if (queue_.empty()) {
    queue_.swap(frame);  // the frame's buffer is the queue's, the queue's the next frame's
  } else {
    queue_.append(frame);
  }
  frame.clear();
  if (synchronized) {
    updateFrom_ = begin + BeginUpdate.size();
    updateTo_ = queue_.size();
  }
}

bool Flush() {
  while (true) {
    HeldSignals held;
    if (gone_ || fd_ < 0) return false;
    const size_t at = written_;
    if (at >= queue_.size()) {
      Compact();
      return true;
    }
    const ssize_t n = write(fd_, queue_.data() + at, queue_.size() - at);
    if (n > 0) {
      written_ = at + static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
      return true;
    } else {
      gone_ = true;
      written_ = queue_.size();
      Compact();
      return false;
    }
  }
}

bool Drain(Clock::time_point deadline) {
  while (true) {
    if (!Flush()) return false;
    if (!Pending()) return true;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd out{fd_, POLLOUT, 0};
    poll(&out, 1, static_cast<int>(left));
  }
}

bool Pending() { return !gone_ && written_ < queue_.size(); }

bool Gone() { return gone_; }

bool Finish(int waitMs) {
  const int64_t deadline = NowMs() + waitMs;
  while (!gone_ && fd_ >= 0) {
    const size_t at = written_, size = queue_.size();
    if (at >= size) break;
    const size_t done = WriteUntil(queue_.data() + at, size - at, deadline);
    written_ = at + done;
    if (done < size - at) break;
  }
  return GiveUp();
}

bool GiveUp() {
  const size_t at = written_, size = queue_.size();
  if (at >= size) return false;
  const bool open = at >= updateFrom_ && at < updateTo_;
  written_ = size;
  if (at > 0) {
    const int64_t deadline = NowMs() + CancelWaitMs;
    WriteUntil(Cancel.data(), Cancel.size(), deadline);
    if (open) WriteUntil(EndUpdate.data(), EndUpdate.size(), deadline);
  }
  return true;
}

bool WriteNow(const char* data, size_t length, int waitMs) {
  return WriteUntil(data, length, NowMs() + waitMs) == length;
}

void LetGo() {
  if (fd_ < 0 || own_ || !taken_) return;
  fcntl(fd_, F_SETFL, sharedFlags_);
  taken_ = 0;
}

void TakeBack() {
  if (fd_ < 0 || own_ || taken_) return;
  // The shell may have changed them meanwhile: they are found again.
  const int flags = fcntl(fd_, F_GETFL);
  if (flags < 0) return;
  sharedFlags_ = flags;
  fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
  taken_ = 1;
}

}  // namespace host::terminal::output
