// The tests' one way to start a child process: the kaleidrome command the way a user
// would run it, the servers and terminals the tests put around it (Xvfb, openbox,
// weston, xterm), the tools they ask (xdotool, tmux, the font generator), and a part of
// a test run under another user. Arguments (a bare program name is looked up on PATH),
// exactly the given environment (TestEnvironment() for the test's own), a working
// directory, standard input from a file (/dev/null unless told), standard output and
// error captured or sent to files, or a pseudo-terminal the test holds; pipes from
// further descriptors; optionally the sanitizer build's settings passed on, the user
// "nobody", a limit on the size of the files it writes, an end with the test process.
// While it runs the test may signal it, wait until it catches a signal, read its memory
// use and its standard error so far, and wait for its end with or without a time limit.
#pragma once

#include <termios.h>

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ScratchDir.h"

namespace testsupport {

// A new pseudo-terminal as the child's controlling terminal (in a session of its own,
// as a terminal emulator starts its shell), its standard input and output.
struct PtyOptions {
  unsigned short rows = 0, columns = 0;            // 0 by 0, as a new one is, unless told
  unsigned short widthPixels = 0, heightPixels = 0;  // the cells' pixels, for TIOCGWINSZ
  // The terminal's modes (stty's); none: as a new pty has them.
  std::optional<termios> modes;
  // Where this text stands in an argument, the pty's own name (/dev/pts/N) goes: for a
  // command told to write to its terminal.
  std::string nameMarker;
};

struct ChildOptions {
  std::string directory = ".";           // the child's current directory
  std::vector<std::string> environment;  // exactly the child's environment
  // ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS of the test's own environment are
  // passed on, so a sanitizer build's child reports as the test does; `asanOptions`
  // is added to ASAN_OPTIONS ("quarantine_size_mb=0", say).
  bool sanitizerOptions = false;
  std::string asanOptions;
  std::string stdinPath = "/dev/null";  // not with a pty
  bool asNobody = false;              // runs as uid/gid 65534 (the tests run as root)
  std::optional<long> fileSizeLimit;  // RLIMIT_FSIZE in bytes (SIGXFSZ left as it is)
  // Standard output: captured (SpawnResult::out), or this file ("" closes it); not with
  // a pty.
  std::optional<std::string> stdoutPath;
  // Standard error: captured (SpawnResult::err, Child::ErrSoFar), or this file ("" closes it).
  std::optional<std::string> stderrPath;
  // Standard error is standard output (2>&1): one stream in order, captured, in
  // stdoutPath's file or on the pty; stderrPath is not used.
  bool errorsToOutput = false;
  std::optional<PtyOptions> pty;
  // Descriptors of the child (3, say) that are each the write end of a pipe whose read
  // end the test holds (Child::PipeFrom): a server's "ready" line, for one.
  std::vector<int> pipesFrom;
  // The child is sent SIGTERM when the test process ends, however it ends (a crash
  // included): for the servers a test starts, which must not outlive it.
  bool endsWithTest = false;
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
  // argv[0] is the program: a path, or a name looked up on the test's PATH as execvp()
  // does. A child that cannot set itself up ends with 117 (pty), 118 (mount namespace
  // or bind mount: root with CAP_SYS_ADMIN), 119 (private /dev), 120 (directory), 121
  // (file size limit), 122 (user) or 127 (exec).
  Child(const std::vector<std::string>& argv, const ChildOptions& options);
  // Runs `body` in a forked copy of the test, set up as `options` say, and ends with
  // what it returns (123 when it throws): for a check that must run as another user.
  // The copy runs the test's own code, so `body` should do little more than the
  // system calls it checks.
  Child(const std::function<int()>& body, const ChildOptions& options);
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
  // What the child has written to its standard error so far (when captured).
  std::string ErrSoFar() const;
  // The pty's master side, -1 without one or once closed; closing it hangs the
  // terminal up, as when the terminal emulator goes.
  int Pty() const { return ptyMaster_; }
  void ClosePty();
  // The read end of the pipe from the child's descriptor `childFd` (ChildOptions::pipesFrom).
  int PipeFrom(int childFd) const;

  // Waits for the end.
  SpawnResult Wait();
  // Waits at most `timeout`; a child still running then is sent SIGTERM (so that it
  // writes what a signal makes it write), given 5 s, then killed, and the status is -1.
  SpawnResult Wait(std::chrono::milliseconds timeout);
  // The end, if the child has ended; it does not wait.
  std::optional<SpawnResult> Poll();

 private:
  void Start(const std::vector<std::string>* argv, const std::function<int()>* body, const ChildOptions& options);
  SpawnResult Collect(int raw, const ::rusage& usage);

  ScratchDir captureDir_{"kfr-spawn"};
  pid_t pid_ = -1;
  int ptyMaster_ = -1;
  std::map<int, int> pipes_;  // the child's descriptor -> the test's read end
  std::chrono::steady_clock::time_point started_;
  std::optional<SpawnResult> result_;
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

// The test process's own environment with `set` ("NAME=value") put in, replacing a
// variable of the same name, and the variables named in `unset` taken out: for a child
// that needs the test's surroundings (its DISPLAY, locale, PATH) with a few changes.
std::vector<std::string> TestEnvironment(const std::vector<std::string>& set = {},
                                         const std::vector<std::string>& unset = {});

std::string ReadWholeFile(const std::string& path);

}  // namespace testsupport
