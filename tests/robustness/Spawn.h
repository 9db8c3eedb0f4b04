// The kaleidrome command run as a child process for the robustness tests: in a
// directory of its own, with a PATH of the test's choosing, optionally as the user
// "nobody" or with a limit on the size of the files it writes, or with a file bound over
// another in a mount namespace of its own, optionally sent a signal at a moment of the
// test's choosing once it can act on one.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace robustness {

struct SpawnOptions {
  std::string directory;                 // the child's current directory
  std::optional<std::string> path;       // PATH; unset when empty optional
  bool asNobody = false;                 // drop to uid/gid 65534 (the tests run as root)
  std::optional<long> fileSizeLimit;     // RLIMIT_FSIZE in bytes (SIGXFSZ left as it is)
  std::string stdinPath = "/dev/null";
  // Standard output: a file of the test's (Outcome::out), or this path ("" closes it).
  std::optional<std::string> stdoutPath;
  // {source, target}: source bound over target (as containers mount single files), in
  // a mount namespace of the child's own, so that nothing outside sees it.
  std::optional<std::pair<std::string, std::string>> bindMount;
  // A /dev of the child's own (a tmpfs with the std* and fd links and the null, full,
  // zero and random devices), for a case whose failure would replace /dev/stdout.
  bool privateDev = false;
  // Added to ASAN_OPTIONS in the sanitizer build ("quarantine_size_mb=0", say).
  std::string asanOptions;
};

// A child that could not be set up ends before exec with its own status: 118 no mount
// namespace or bind mount (root with CAP_SYS_ADMIN is needed), 119 no private /dev,
// 120 no such directory, 121 no file-size limit, 122 no switch to nobody, 123 no exec.
struct Outcome {
  int status = -1;      // exit status, or 1000 + the signal that killed it
  std::string out;
  std::string err;
  long peakRssKb = 0;   // the child's peak resident set (getrusage)
  std::chrono::milliseconds wall{0};
};

class Child {
 public:
  Child(const std::vector<std::string>& args, const SpawnOptions& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }
  // Waits until the child has its handler for `signal` in place (its /proc status
  // lists the signal as caught); false if it ended first or after `timeout`.
  bool WaitUntilCatching(int signal, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // A line of the child's /proc status ("VmRSS", "VmHWM"), in kB; -1 once it is gone.
  long StatusKb(const char* field) const;
  void Signal(int signal);
  Outcome Wait();
  // Waits at most `timeout`, then kills the child (status 1000 + SIGKILL).
  Outcome WaitAtMost(std::chrono::milliseconds timeout);
  // The child's /proc status line "SigBlk", "SigCgt"... as a mask; 0 once it is gone.
  unsigned long long SignalMask(const char* field) const;

 private:
  pid_t pid_ = -1;
  std::string outPath_, errPath_;
  std::chrono::steady_clock::time_point started_;
  bool waited_ = false;
};

// Runs to the end.
Outcome RunKaleidrome(const std::vector<std::string>& args, const SpawnOptions& options);

// A fresh directory under /tmp, removed with everything in it at the end; open to
// every user, so that a child running as nobody may work in it.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // The names in the directory, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
// True when `text` is exactly one line.
bool OneLine(const std::string& text);

}  // namespace robustness
