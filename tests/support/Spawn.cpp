// fork() and execve() with captured output, a pty, pipes, limits, a user, signals and
// waits; the test's environment for a child.
#include "Spawn.h"

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

// Runs a command or a function of the test in a child process and turns its end into a
// SpawnResult. Start prepares strings and descriptors before fork(), so that the child has little
// left to do but put them in place, apply the options and run. Output goes to files in the capture
// directory, or to the pty, and Collect reads those files once the child is reaped. From then on
// result_ is set: the waits return it again and Signal sends nothing. Spawn adds signals timed
// from the moment the command is ready for them, and TestEnvironment builds an environment to hand
// to a child.
extern char** environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// The null-terminated array execve() expects. It points into `strings`, which must outlive it and
// stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The child inherits nothing of the test's environment by itself: it gets the listed entries and,
// if wanted, the sanitizer settings.
std::vector<std::string> EnvironmentFor(const ChildOptions& options) {
  std::vector<std::string> environment = options.environment;
  if (!options.sanitizerOptions) return environment;
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  // Joined by a colon after the test's own: "a=1" and "b=2" become "a=1:b=2".
  if (!options.asanOptions.empty()) asan += (asan.empty() ? "" : ":") + options.asanOptions;
  if (!asan.empty()) environment.push_back("ASAN_OPTIONS=" + asan);
  for (const char* name : {"UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  return environment;
}

// execvp()'s search, made before fork(): a name without a slash is the first
// executable file of that name on the test's PATH; else (and when none is found, so
// that execve fails with 127) it stays as it is.
std::string ProgramPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::stringstream directories(path ? path : "/usr/bin:/bin");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    const std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
    struct stat info {};
    // Directories can pass the X_OK check too, hence the test for a regular file.
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return name;
}

// `fd` moved to 64 or above (close-on-exec), clear of the descriptors the child makes.
int High(int fd) {
  // A failed open passes through unchanged, so Start can check its descriptors together.
  if (fd < 0) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 64);
  ::close(fd);
  return moved;
}

// Close-on-exec applies to this descriptor only. The copy dup2() makes on 1 or 2 is without the
// flag and survives execve().
int OpenForWriting(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

}  // namespace

// A file that cannot be opened reads as empty. Collect counts on that, since a child on a pty has
// no "out" file.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

Child::Child(const std::vector<std::string>& argv, const ChildOptions& options) { Start(&argv, nullptr, options); }

Child::Child(const std::function<int()>& body, const ChildOptions& options) { Start(nullptr, &body, options); }

// Exactly one of `argv` and `body` is given. With `body` the child stays a copy of the test and
// never reaches execve().
void Child::Start(const std::vector<std::string>* argv, const std::function<int()>* body, const ChildOptions& options) {
  std::vector<std::string> argStrings;
  if (argv) {
    argStrings = *argv;
    if (!argStrings.empty()) argStrings[0] = ProgramPath(argStrings[0]);
  }
  std::vector<std::string> envStrings = EnvironmentFor(options);
  std::vector<char*> env = Pointers(envStrings);

  // Every descriptor is opened here, and moved above the ones the child dups onto, so
  // that no dup2() there can overwrite one that is still to come.
  const bool onPty = options.pty.has_value();
  int slave = -1;
  if (onPty) {
    winsize size{options.pty->rows, options.pty->columns, options.pty->widthPixels, options.pty->heightPixels};
    char name[256] = "";
    const termios* modes = options.pty->modes ? &*options.pty->modes : nullptr;
    if (::openpty(&ptyMaster_, &slave, name, modes, &size) != 0) {
      throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    }
    ptyMaster_ = High(ptyMaster_);
    slave = High(slave);
    const std::string& marker = options.pty->nameMarker;
    for (std::string& arg : argStrings) {
      // Replaces each occurrence: with the marker "@TTY", "--in=@TTY" becomes something like
      // "--in=/dev/pts/3". An empty marker is skipped because find() would match it for ever.
      for (size_t at; !marker.empty() && (at = arg.find(marker)) != std::string::npos;) arg.replace(at, marker.size(), name);
    }
  }
  // Taken only now, as the replacement above may move a string's buffer.
  std::vector<char*> args = Pointers(argStrings);
  const int in = onPty ? -1 : High(::open(options.stdinPath.c_str(), O_RDONLY | O_CLOEXEC));
  const std::string outPath = options.stdoutPath ? *options.stdoutPath : captureDir_ / "out";
  // An empty path asks for a closed descriptor. /dev/null is opened all the same, so that the
  // check and the dup2() below need no special case.
  const bool closeOut = !onPty && outPath.empty();
  const int out = onPty ? -1 : High(OpenForWriting(closeOut ? "/dev/null" : outPath));
  const std::string errPath = options.stderrPath ? *options.stderrPath : captureDir_ / "err";
  const bool closeErr = !options.errorsToOutput && errPath.empty();
  const int err = options.errorsToOutput ? -1 : High(OpenForWriting(closeErr ? "/dev/null" : errPath));
  if ((!onPty && (in < 0 || out < 0)) || (!options.errorsToOutput && err < 0)) {
    throw std::runtime_error("cannot open the child's standard files");
  }
  std::vector<std::pair<int, int>> pipeEnds;  // {write end, the child's descriptor}
  for (int childFd : options.pipesFrom) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    // The test keeps the read end under the child's descriptor number, which is how PipeFrom finds
    // it.
    pipes_[childFd] = High(ends[0]);
    pipeEnds.emplace_back(High(ends[1]), childFd);
  }
  rlimit limit{};
  // Soft and hard limit are equal, so an unprivileged child cannot raise its own again.
  if (options.fileSizeLimit) limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(*options.fileSizeLimit);
  const char* directory = options.directory.c_str();
  const pid_t parent = ::getpid();

  // Whatever the test has buffered is written once, not again by a copy of the test.
  std::fflush(nullptr);
  started_ = Clock::now();
  pid_ = ::fork();
  // Most steps below end the child with a status of their own, so a test can tell them apart: 117
  // terminal, 118 mounts, 119 /dev, 120 directory, 121 file size, 122 user, 123 an exception from
  // `body`, 127 execve().
  if (pid_ == 0) {
    // The parent may die before prctl() takes effect, and then no signal would come. A changed
    // parent pid reveals that.
    if (options.endsWithTest && (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)) ::_exit(1);
    if (onPty) {
      // Only a session leader without a terminal can acquire one, so setsid() has to come first.
      if (::setsid() < 0 || ::ioctl(slave, TIOCSCTTY, 0) != 0) ::_exit(117);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      ::close(ptyMaster_);
    } else {
      ::dup2(in, 0);
      ::dup2(out, 1);
      // Really closed, so the child's writes fail instead of vanishing into /dev/null.
      if (closeOut) ::close(1);
    }
    if (options.errorsToOutput) {
      // With 1 closed, dup2(1, 2) would fail and leave the test's own standard error in place.
      if (closeOut) {
        ::close(2);
      } else {
        ::dup2(1, 2);
      }
    } else {
      ::dup2(err, 2);
      if (closeErr) ::close(2);
    }
    // After the standard descriptors, so a pipe asked for on 1 or 2 replaces what was put there.
    for (const auto& [end, childFd] : pipeEnds) ::dup2(end, childFd);
    // Done before the mounts and the change of user: the path is looked up in the test's own view
    // of the files and with its rights.
    if (::chdir(directory) != 0) ::_exit(120);
    if (options.fileSizeLimit && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
    // A new mount namespace may still share its mounts with the old one. Making the tree private
    // keeps those below from showing up outside the child.
    if ((options.bindMount || options.privateDev) &&
        (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)) {
      ::_exit(118);
    }
    if (options.bindMount &&
        ::mount(options.bindMount->first.c_str(), options.bindMount->second.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      ::_exit(118);
    }
    if (options.privateDev) {
      // Hides all of the real /dev, so whatever is not made below is missing for the child,
      // /dev/tty and /dev/pts included.
      if (::mount("tmpfs", "/dev", "tmpfs", MS_NOSUID, "mode=0755") != 0) ::_exit(119);
      const char* const links[][2] = {{"/proc/self/fd", "/dev/fd"}, {"/proc/self/fd/0", "/dev/stdin"},
                                      {"/proc/self/fd/1", "/dev/stdout"}, {"/proc/self/fd/2", "/dev/stderr"}};
      for (const auto& link : links) {
        if (::symlink(link[0], link[1]) != 0) ::_exit(119);
      }
      const std::pair<const char*, dev_t> devices[] = {
          {"/dev/null", makedev(1, 3)}, {"/dev/zero", makedev(1, 5)}, {"/dev/full", makedev(1, 7)},
          {"/dev/random", makedev(1, 8)}, {"/dev/urandom", makedev(1, 9)}};
      for (const auto& [name, device] : devices) {
        // mknod() lets the umask cut the mode, to 0644 with umask 022; chmod() restores 0666 for a
        // child that runs as another user.
        if (::mknod(name, S_IFCHR | 0666, device) != 0 || ::chmod(name, 0666) != 0) ::_exit(119);
      }
    }
    // Comes after the mounts, which need root, and gives up the user last: without root the groups
    // could no longer be changed.
    if (options.asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(122);
    }
    if (body) {
      // Nothing may leave the copy but its status: an exception would go on to run the
      // rest of the test a second time.
      int status = 123;
      try {
        status = (*body)();
      } catch (...) {
      }
      // _exit() does not flush stdio, so anything the body printed and left in a buffer would be
      // lost.
      std::fflush(nullptr);
      ::_exit(status);
    }
    ::execve(args[0], args.data(), env.data());
    ::_exit(127);
  }
  // Saved at once, as the close() calls below may overwrite errno.
  const int forkError = errno;
  // The child has its own copies. A slave left open here would keep the master from ever reporting
  // that the child's side is gone.
  for (int fd : {in, out, err, slave}) {
    if (fd >= 0) ::close(fd);
  }
  // A reader sees the end of a pipe only when each write end is closed, the test's copy included.
  for (const auto& end : pipeEnds) ::close(end.first);
  if (pid_ < 0) {
    const std::string why = std::strerror(forkError);
    // ~Child does not run when the constructor throws, so these are closed here.
    ClosePty();
    for (const auto& pipe : pipes_) ::close(pipe.second);
    pipes_.clear();
    throw std::runtime_error("fork: " + why);
  }
}

Child::~Child() {
  // A child nobody waited for is killed and reaped, leaving neither a running process nor a
  // zombie.
  if (!result_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ClosePty();
  for (const auto& pipe : pipes_) ::close(pipe.second);
}

void Child::Signal(int signal) {
  // Once reaped, the number may already be another process's.
  if (!result_ && pid_ > 0) ::kill(pid_, signal);
}

// Polls the mask of caught signals in /proc until `signal` has a handler. False means the time ran
// out or the child ended first.
bool Child::WaitUntilCatching(int signal, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    bool zombie = false;
    while (std::getline(status, line)) {
      // A zombie keeps its /proc entry until it is reaped; without this check the loop would run
      // to its timeout.
      if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) zombie = true;
      if (line.rfind("SigCgt:", 0) == 0) {
        const unsigned long long caught = std::strtoull(line.c_str() + 7, nullptr, 16);
        // Signal n is bit n - 1: SIGTERM, 15, is bit 14 or 0x4000.
        if (caught & (1ull << (signal - 1))) return true;
      }
    }
    if (zombie || !status.is_open()) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// For a line such as "VmRSS:   1234 kB" the result is 1234, as strtol() skips the blanks and stops
// at the unit. It is -1 when the field is missing or the process is gone.
long Child::StatusKb(const char* field) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return -1;
}

// Reads the value as hexadecimal. A missing field gives 0, which looks the same as an empty mask.
unsigned long long Child::SignalMask(const char* field) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtoull(line.c_str() + prefix.size(), nullptr, 16);
  }
  return 0;
}

// Read afresh on each call, while the child may still be writing. It stays empty when standard
// error was sent elsewhere.
std::string Child::ErrSoFar() const { return ReadWholeFile(captureDir_ / "err"); }

void Child::ClosePty() {
  if (ptyMaster_ >= 0) ::close(ptyMaster_);
  // Lets a test hang up early: the destructor's second call then finds nothing to close.
  ptyMaster_ = -1;
}

// -1 for a descriptor not listed in pipesFrom. The Child still owns the one returned and closes it
// itself.
int Child::PipeFrom(int childFd) const {
  const auto pipe = pipes_.find(childFd);
  return pipe == pipes_.end() ? -1 : pipe->second;
}

SpawnResult Child::Collect(int raw, const ::rusage& usage) {
  SpawnResult result;
  result.wall = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_);
  // An exit status is at most 255, so a death by signal cannot be mistaken for one: SIGKILL, 9,
  // gives 1009.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
  result.peakRssKb = usage.ru_maxrss;
  result.out = ReadWholeFile(captureDir_ / "out");
  result.err = ReadWholeFile(captureDir_ / "err");
  // Marks the child as reaped. Its pid must not be signalled or waited for after this.
  result_ = result;
  return result;
}

SpawnResult Child::Wait() {
  if (result_) return *result_;
  int raw = 0;
  // wait4() fills this for the one child, where getrusage() would add up all children reaped so
  // far.
  rusage usage{};
  ::wait4(pid_, &raw, 0, &usage);
  return Collect(raw, usage);
}

SpawnResult Child::Wait(std::chrono::milliseconds timeout) {
  using namespace std::chrono_literals;
  if (result_) return *result_;
  const auto until = Clock::now() + timeout;
  int raw = 0;
  rusage usage{};
  while (::wait4(pid_, &raw, WNOHANG, &usage) == 0) {
    if (Clock::now() > until) {
      ::kill(pid_, SIGTERM);
      // Up to 500 pauses of 10 ms, so a child has about 5 seconds to end on SIGTERM before
      // SIGKILL.
      for (int i = 0; i < 500 && ::wait4(pid_, &raw, WNOHANG, &usage) == 0; ++i) std::this_thread::sleep_for(10ms);
      ::kill(pid_, SIGKILL);
      ::wait4(pid_, &raw, 0, &usage);
      Collect(raw, usage);
      // Collect has already stored the output, so a timed-out child can still be examined. The -1
      // goes into the stored result, and later waits return it too.
      result_->status = -1;
      return *result_;
    }
    std::this_thread::sleep_for(10ms);
  }
  return Collect(raw, usage);
}

std::optional<SpawnResult> Child::Poll() {
  if (result_) return result_;
  int raw = 0;
  rusage usage{};
  // 0 means still running; otherwise this call reaps the child, and later calls return the stored
  // result.
  if (::wait4(pid_, &raw, WNOHANG, &usage) != pid_) return std::nullopt;
  return Collect(raw, usage);
}

SpawnResult Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  const std::string& directory, const std::vector<TimedSignal>& signals) {
  ChildOptions options;
  options.directory = directory;
  options.environment = environment;
  Child child(argv, options);
  // The signals are meant for the running command: sent before its handler is in place
  // (a slow start on a loaded machine, a sanitizer build) one would kill it instead. So
  // their times count from the moment it first catches one.
  std::optional<std::chrono::steady_clock::time_point> running;
  for (const TimedSignal& timed : signals) {
    // The result is not used: a command that never catches the signal is sent it all the same,
    // once the wait is over.
    child.WaitUntilCatching(timed.signal);
    if (!running) running = std::chrono::steady_clock::now();
    // Measured from the first catch, not from the previous signal: 100 ms and 300 ms are sent 200
    // ms apart. A time already past does not wait.
    std::this_thread::sleep_until(*running + timed.after);
    child.Signal(timed.signal);
  }
  return child.Wait();
}

// `set` holds NAME=value entries and `unset` bare names. Inherited entries named in either are
// dropped and `set` is then appended, so with PATH=/a inherited, setting PATH=/b leaves only the
// latter. A name in both ends up set.
std::vector<std::string> TestEnvironment(const std::vector<std::string>& set, const std::vector<std::string>& unset) {
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  auto replaced = [&](const std::string& name) {
    for (const std::string& u : unset) {
      if (u == name) return true;
    }
    for (const std::string& s : set) {
      if (nameOf(s) == name) return true;
    }
    return false;
  };
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (!replaced(nameOf(*entry))) environment.emplace_back(*entry);
  }
  environment.insert(environment.end(), set.begin(), set.end());
  return environment;
}

}  // namespace testsupport
