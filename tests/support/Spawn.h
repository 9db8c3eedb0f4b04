// Runs a program as a child process the way a user would, for every test that starts
// the kaleidrome command: arguments, exactly the given environment, a working
// directory, standard input from a file (/dev/null unless told), standard output and
// error captured; optionally the sanitizer build's settings passed on, the user
// "nobody", a limit on the size of the files it writes. While it runs the test may
// signal it, wait until it catches a signal, read its memory use and its standard
// error so far, and wait for its end with or without a time limit.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ChildOptions {
  std::string directory = ".";           // the child's current directory
  std::vector<std::string> environment;  // exactly the child's environment
  // ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS of the test's own environment are
  // passed on, so a sanitizer build's child reports as the test does; `asanOptions`
  // is added to ASAN_OPTIONS ("quarantine_size_mb=0", say).
  bool sanitizerOptions = false;
  std::string asanOptions;
  std::string stdinPath = "/dev/null";
  bool asNobody = false;              // runs as uid/gid 65534 (the tests run as root)
  std::optional<long> fileSizeLimit;  // RLIMIT_FSIZE in bytes (SIGXFSZ left as it is)
  // Standard output: captured (SpawnResult::out), or this file ("" closes it).
  std::optional<std::string> stdoutPath;
  // {source, target}: source bound over target (as containers mount single files), in
  // a mount namespace of the child's own, so that nothing outside sees it.
  std::optional<std::pair<std::string, std::string>> bindMount;
  // A /dev of the child's own (a tmpfs with the std* and fd links and the null, full,
  // zero and random devices), for a case whose failure would replace /dev/stdout.
  bool privateDev = false;
};

struct SpawnResult {
  int status = -1;  // the exit status, 1000 + N after death by signal N, -1 when ended for its time
  std::string out;
  std::string err;
  long peakRssKb = 0;  // the child's peak resident set (getrusage)
  std::chrono::milliseconds wall{0};
};

// A running child. Everything it needs is prepared before fork(), so that between
// fork() and exec() it only makes system calls. A child still running when its Child
// goes is killed.
class Child {
 public:
  // argv[0] is the program's path. A child that cannot set itself up ends with 118
  // (mount namespace or bind mount: root with CAP_SYS_ADMIN), 119 (private /dev), 120
  // (directory), 121 (file size limit), 122 (user) or 127 (exec).
  Child(const std::vector<std::string>& argv, const ChildOptions& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }
  std::chrono::steady_clock::time_point Started() const { return started_; }
  void Signal(int signal);
  // Waits until the child has its handler for `signal` in place (its /proc status
  // lists the signal as caught); false if it ended first or after `timeout`.
  bool WaitUntilCatching(int signal, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // A line of the child's /proc status ("VmRSS", "VmHWM"), in kB; -1 once it is gone.
  long StatusKb(const char* field) const;
  // The child's /proc status line "SigBlk", "SigCgt"... as a mask; 0 once it is gone.
  unsigned long long SignalMask(const char* field) const;
  // What the child has written to its standard error so far.
  std::string ErrSoFar() const;

  // Waits for the end.
  SpawnResult Wait();
  // Waits at most `timeout`; a child still running then is sent SIGTERM (so that it
  // writes what a signal makes it write), given 5 s, then killed, and the status is -1.
  SpawnResult Wait(std::chrono::milliseconds timeout);

 private:
  SpawnResult Collect(int raw, const ::rusage& usage);

  pid_t pid_ = -1;
  std::string captureDir_;
  std::chrono::steady_clock::time_point started_;
  bool waited_ = false;
};

struct TimedSignal {
  std::chrono::milliseconds after;  // since the child first catches a signal (Spawn)
  int signal;
};

// Runs `argv` (argv[0] the program's path) in `directory` with exactly `environment`,
// sending `signals` at their times, counted from the moment the child first catches one
// of them (so never before its handlers are in place), to the end.
SpawnResult Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  const std::string& directory, const std::vector<TimedSignal>& signals = {});

std::string ReadWholeFile(const std::string& path);

}  // namespace testsupport
