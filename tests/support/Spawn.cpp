// fork() and execve() with captured output, limits, a user, signals and waits.
#include "Spawn.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <optional>
#include <thread>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Builds the null-terminated pointer array that execve() takes. The pointers lead into `strings`,
// which must therefore outlive the result and stay unchanged while it is used.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Returns the given environment as it is unless sanitizerOptions is set. The child's own
// asanOptions go after the inherited ones, joined by a colon: "a=1" and "b=2" become "a=1:b=2". A
// variable the test does not have is left out rather than passed empty.
std::vector<std::string> EnvironmentFor(const ChildOptions& options) {
  std::vector<std::string> environment = options.environment;
  if (!options.sanitizerOptions) return environment;
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  if (!options.asanOptions.empty()) asan += (asan.empty() ? "" : ":") + options.asanOptions;
  if (!asan.empty()) environment.push_back("ASAN_OPTIONS=" + asan);
  for (const char* name : {"UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  return environment;
}

}  // namespace

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

Child::Child(const std::vector<std::string>& argv, const ChildOptions& options) {
  char pattern[] = "/tmp/kfr-spawn-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  captureDir_ = pattern;

  // Copies, since execve() wants pointers to writable characters. They are made before fork()
  // because allocating in the child could hang on a lock that another thread held at that moment.
  std::vector<std::string> argStrings = argv;
  std::vector<char*> args = Pointers(argStrings);
  std::vector<std::string> envStrings = EnvironmentFor(options);
  std::vector<char*> env = Pointers(envStrings);

  // Close-on-exec removes these descriptors at execve(), while the copies dup2() makes at 0, 1 and
  // 2 do not carry the flag and stay open for the program.
  const int in = ::open(options.stdinPath.c_str(), O_RDONLY | O_CLOEXEC);
  const std::string outPath = options.stdoutPath ? *options.stdoutPath : captureDir_ + "/out";
  // An empty path still opens /dev/null, so the check and the dup2() below need no special case;
  // the child then closes descriptor 1.
  const bool closeOut = outPath.empty();
  const int out = ::open(closeOut ? "/dev/null" : outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = ::open((captureDir_ + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0 || err < 0) throw std::runtime_error("cannot open the child's standard files");
  rlimit limit{};
  if (options.fileSizeLimit) limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(*options.fileSizeLimit);
  const char* directory = options.directory.c_str();

  // Taken before fork(), so the wall time includes the child's setup as well as the program's run.
  started_ = Clock::now();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in, 0);
    ::dup2(out, 1);
    if (closeOut) ::close(1);
    ::dup2(err, 2);
    // Comes before execve(), so a relative program path is looked up from this directory.
    if (::chdir(directory) != 0) ::_exit(120);
    if (options.fileSizeLimit && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
    // A new namespace can still share mount events with the old one. Making the whole tree private
    // first keeps the mounts below from spreading outside.
    if ((options.bindMount || options.privateDev) &&
        (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)) {
      ::_exit(118);
    }
    if (options.bindMount &&
        ::mount(options.bindMount->first.c_str(), options.bindMount->second.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      ::_exit(118);
    }
    if (options.privateDev) {
      if (::mount("tmpfs", "/dev", "tmpfs", MS_NOSUID, "mode=0755") != 0) ::_exit(119);
      // /proc/self is resolved for whichever process opens the link, so each one reaches its own
      // descriptors.
      const char* const links[][2] = {{"/proc/self/fd", "/dev/fd"}, {"/proc/self/fd/0", "/dev/stdin"},
                                      {"/proc/self/fd/1", "/dev/stdout"}, {"/proc/self/fd/2", "/dev/stderr"}};
      for (const auto& link : links) {
        if (::symlink(link[0], link[1]) != 0) ::_exit(119);
      }
      const std::pair<const char*, dev_t> devices[] = {
          {"/dev/null", makedev(1, 3)}, {"/dev/zero", makedev(1, 5)}, {"/dev/full", makedev(1, 7)},
          {"/dev/random", makedev(1, 8)}, {"/dev/urandom", makedev(1, 9)}};
      for (const auto& [name, device] : devices) {
        // mknod() applies the umask, so with 022 the device would end up 0644; chmod() sets the
        // full 0666.
        if (::mknod(name, S_IFCHR | 0666, device) != 0 || ::chmod(name, 0666) != 0) ::_exit(119);
      }
    }
    // The order matters: once setuid() has given up root, the groups can no longer be changed. The
    // mounts and device nodes above need root too, so this step comes after them.
    if (options.asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(122);
    }
    ::execve(args[0], args.data(), env.data());
    ::_exit(127);
  }
  ::close(in);
  ::close(out);
  ::close(err);
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

Child::~Child() {
  // Once a wait has collected the child, its pid may belong to another process, so it must not be
  // killed here.
  if (!waited_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::unlink((captureDir_ + "/out").c_str());
  ::unlink((captureDir_ + "/err").c_str());
  ::rmdir(captureDir_.c_str());
}

void Child::Signal(int signal) { ::kill(pid_, signal); }

// Polls the SigCgt line of /proc, a hexadecimal mask in which signal N is bit N - 1: SIGTERM, 15,
// is 0x4000.
bool Child::WaitUntilCatching(int signal, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    bool zombie = false;
    while (std::getline(status, line)) {
      // An ended child that nobody has waited for keeps its /proc entry, so failing to open the
      // file is not enough to notice the end.
      if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) zombie = true;
      if (line.rfind("SigCgt:", 0) == 0) {
        const unsigned long long caught = std::strtoull(line.c_str() + 7, nullptr, 16);
        if (caught & (1ull << (signal - 1))) return true;
      }
    }
    if (zombie || !status.is_open()) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

long Child::StatusKb(const char* field) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    // strtol() skips the blanks after the colon and stops before the unit, so "VmRSS:   1234 kB"
    // gives 1234.
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return -1;
}

unsigned long long Child::SignalMask(const char* field) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtoull(line.c_str() + prefix.size(), nullptr, 16);
  }
  return 0;
}

std::string Child::ErrSoFar() const { return ReadWholeFile(captureDir_ + "/err"); }

// Both waits end here, after wait4() has reaped the child. Setting waited_ tells the destructor to
// leave the pid alone.
SpawnResult Child::Collect(int raw, const ::rusage& usage) {
  waited_ = true;
  SpawnResult result;
  result.wall = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_);
  // Exit statuses stop at 255, so the two kinds cannot be confused: a program that handles SIGTERM
  // and exits with 143 gives 143, one killed by it gives 1015.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
  result.peakRssKb = usage.ru_maxrss;
  // Empty when stdoutPath sent the output elsewhere, as no capture file was made.
  result.out = ReadWholeFile(captureDir_ + "/out");
  result.err = ReadWholeFile(captureDir_ + "/err");
  return result;
}

SpawnResult Child::Wait() {
  int raw = 0;
  rusage usage{};
  ::wait4(pid_, &raw, 0, &usage);
  return Collect(raw, usage);
}

SpawnResult Child::Wait(std::chrono::milliseconds timeout) {
  using namespace std::chrono_literals;
  const auto until = Clock::now() + timeout;
  int raw = 0;
  rusage usage{};
  // With WNOHANG, 0 means the child is still running.
  while (::wait4(pid_, &raw, WNOHANG, &usage) == 0) {
    if (Clock::now() > until) {
      ::kill(pid_, SIGTERM);
      // 500 polls of 10 ms make up the five seconds of grace.
      for (int i = 0; i < 500 && ::wait4(pid_, &raw, WNOHANG, &usage) == 0; ++i) std::this_thread::sleep_for(10ms);
      ::kill(pid_, SIGKILL);
      ::wait4(pid_, &raw, 0, &usage);
      SpawnResult result = Collect(raw, usage);
      // Replaces whatever status the child ended with, while its output, error text and memory use
      // are kept.
      result.status = -1;
      return result;
    }
    std::this_thread::sleep_for(10ms);
  }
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
    child.WaitUntilCatching(timed.signal);
    // Set once, at the first signal, so all times share one start: signals at 500 and 800 ms go
    // out 300 ms apart. They are sent in list order, and one whose time has passed goes at once.
    if (!running) running = std::chrono::steady_clock::now();
    std::this_thread::sleep_until(*running + timed.after);
    child.Signal(timed.signal);
  }
  return child.Wait();
}

}  // namespace testsupport
