// Child processes for the robustness tests. Everything the child needs is prepared
// before fork(), so that between fork() and exec() it only makes system calls.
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

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef KALEIDROME_EXE
#error "KALEIDROME_EXE must name the kaleidrome executable"
#endif

namespace robustness {

namespace fs = std::filesystem;

// A file that cannot be opened reads as "", the same as an empty one. Polling callers rely on
// this: while the pid file is missing, atoi("") gives 0 and they look again.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // A failed open leaves the stream failed as well, so this one check covers both the open and the
  // insertion.
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The first newline must be the last character: "ab\n" finds it at 2 == 3 - 1, while "a\nb\n"
// finds it at 1. The empty text needs its own test, since size() - 1 wraps round to npos, which is
// also what find() returns there.
bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

ScratchDirectory::ScratchDirectory() {
  // mkdtemp() writes the chosen name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/kfr-robust-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  ::chmod(path_.c_str(), 0777);
}

ScratchDirectory::~ScratchDirectory() {
  // The error_code overloads keep the destructor from throwing when an entry cannot be read or
  // changed.
  std::error_code ignored;
  // Make every directory below enterable again, so that all of it can go.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory() and permissions() both follow links, so without the second test a link could
    // change the mode of a directory outside this one.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

// Directory order is unspecified; sorting lets tests compare with a fixed list. Subdirectories are
// named but not entered, and an unreadable directory gives an empty list.
std::vector<std::string> ScratchDirectory::Names() const {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(path_, ignored)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

Child::Child(const std::vector<std::string>& args, const SpawnOptions& options) {
  static int counter = 0;
  // The pid separates test processes running at once, the counter the children of one process. The
  // files lie outside the scratch directory, so Names() doesn't list them.
  const std::string stem = "/tmp/kfr-robust-io-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  outPath_ = stem + ".out";
  errPath_ = stem + ".err";

  std::vector<std::string> argStrings = args;
  argStrings.insert(argStrings.begin(), KALEIDROME_EXE);
  // These pointers look into argStrings, which must not change from here on; execve() needs the
  // closing null. The same holds for env and envStrings.
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The environment is built from nothing, so the child sees of the tester's own variables only
  // the sanitizer options copied below.
  std::vector<std::string> envStrings = {"HOME=" + options.directory, "TERM=dumb", "LANG=C.UTF-8"};
  if (options.path) envStrings.push_back("PATH=" + *options.path);
  // The sanitizer build's child reports on its own standard error, and fails the run.
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  if (!options.asanOptions.empty()) asan += (asan.empty() ? "" : ":") + options.asanOptions;
  if (!asan.empty()) envStrings.push_back("ASAN_OPTIONS=" + asan);
  if (const char* ubsan = std::getenv("UBSAN_OPTIONS")) envStrings.push_back(std::string("UBSAN_OPTIONS=") + ubsan);
  std::vector<char*> env;
  for (std::string& e : envStrings) env.push_back(e.data());
  env.push_back(nullptr);

  const int in = ::open(options.stdinPath.c_str(), O_RDONLY | O_CLOEXEC);
  const std::string outTarget = options.stdoutPath ? *options.stdoutPath : outPath_;
  // For "" the open still needs a valid target, so /dev/null stands in until the child closes
  // descriptor 1.
  const bool closeOut = outTarget.empty();
  const int out = ::open(closeOut ? "/dev/null" : outTarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (in < 0 || out < 0 || err < 0) throw std::runtime_error("cannot open the child's standard files");
  ::fchmod(out, 0666);
  ::fchmod(err, 0666);
  rlimit limit{};
  if (options.fileSizeLimit) limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(*options.fileSizeLimit);

  started_ = std::chrono::steady_clock::now();
  pid_ = ::fork();
  // Order matters: the standard files are in place before /dev may be replaced, and the mounts
  // come before root is given up. Failures leave by _exit(), which neither runs the parent's exit
  // handlers nor flushes its copied stdio buffers.
  if (pid_ == 0) {
    ::dup2(in, 0);
    ::dup2(out, 1);
    if (closeOut) ::close(1);
    ::dup2(err, 2);
    if (::chdir(options.directory.c_str()) != 0) ::_exit(120);
    if (options.fileSizeLimit && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
    // A new namespace inherits mount propagation; making the whole tree private keeps the mounts
    // below from reaching the outside.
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
      const char* const links[][2] = {{"/proc/self/fd", "/dev/fd"}, {"/proc/self/fd/0", "/dev/stdin"},
                                      {"/proc/self/fd/1", "/dev/stdout"}, {"/proc/self/fd/2", "/dev/stderr"}};
      for (const auto& link : links) {
        if (::symlink(link[0], link[1]) != 0) ::_exit(119);
      }
      const std::pair<const char*, dev_t> devices[] = {
          {"/dev/null", makedev(1, 3)}, {"/dev/zero", makedev(1, 5)}, {"/dev/full", makedev(1, 7)},
          {"/dev/random", makedev(1, 8)}, {"/dev/urandom", makedev(1, 9)}};
      // mknod() applies the umask to the mode, hence the chmod() after it.
      for (const auto& [name, device] : devices) {
        if (::mknod(name, S_IFCHR | 0666, device) != 0 || ::chmod(name, 0666) != 0) ::_exit(119);
      }
    }
    // The uid goes last: once it is dropped, the groups can no longer be changed.
    if (options.asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(122);
    }
    ::execve(argv[0], argv.data(), env.data());
    ::_exit(123);
  }
  ::close(in);
  ::close(out);
  ::close(err);
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

Child::~Child() {
  // Reached when a test leaves early. The pid check matters because kill(-1) would signal every
  // process it may.
  if (!waited_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::unlink(outPath_.c_str());
  ::unlink(errPath_.c_str());
}

// A zombie has no Vm lines, so a sampling loop on "VmRSS" ends when the child does, even before
// Wait(). From "VmRSS:  5120 kB" strtol() takes 5120.
long Child::StatusKb(const char* field) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return -1;
}

bool Child::WaitUntilCatching(int signal, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    bool zombie = false;
    while (std::getline(status, line)) {
      // An ended child keeps its /proc entry until it is reaped, so its state has to be read.
      if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) zombie = true;
      if (line.rfind("SigCgt:", 0) == 0) {
        const unsigned long long caught = std::strtoull(line.c_str() + 7, nullptr, 16);
        // Signal N is bit N - 1: SIGTERM, 15, is 0x4000.
        if (caught & (1ull << (signal - 1))) return true;
      }
    }
    if (zombie || !status.is_open()) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

void Child::Signal(int signal) { ::kill(pid_, signal); }

// Masks are hexadecimal, unlike the decimal values of StatusKb(). An empty mask gives 0 too.
unsigned long long Child::SignalMask(const char* field) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtoull(line.c_str() + prefix.size(), nullptr, 16);
  }
  return 0;
}

Outcome Child::WaitAtMost(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    // With WNOHANG and nothing to report, waitid() also returns 0, leaving si_pid at zero; hence
    // the comparison with pid_.
    siginfo_t info{};
    // WNOWAIT: only a look; Wait() collects the status and the usage.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_) {
      return Wait();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid_, SIGKILL);
  // If the child ended just before the kill, its real status is still returned.
  return Wait();
}

Outcome Child::Wait() {
  Outcome outcome;
  int raw = 0;
  rusage usage{};
  ::wait4(pid_, &raw, 0, &usage);
  // From here the pid may belong to another process, so the destructor must not kill it.
  waited_ = true;
  outcome.wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
  // Exit statuses stop at 255, so the two ranges never meet: a handled SIGTERM may give 143, a
  // SIGKILL gives 1009.
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
  outcome.peakRssKb = usage.ru_maxrss;
  outcome.out = ReadFile(outPath_);
  outcome.err = ReadFile(errPath_);
  return outcome;
}

Outcome RunKaleidrome(const std::vector<std::string>& args, const SpawnOptions& options) {
  Child child(args, options);
  return child.Wait();
}

}  // namespace robustness
