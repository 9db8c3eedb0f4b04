// Starting and stopping Xvfb, and running X tools (xdotool) against it.
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

// Runs Xvfb, openbox and short-lived tools as child processes of the test. Both Start methods fork
// and exec, keeping the child's pid, and Stop ends and reaps that child. The server must be
// started first, because its Name() is the display string that WindowManager::Start and RunTool
// take. RunTool keeps no state: it spawns one program, waits for it and hands back its exit status
// and output.
extern char** environ;

namespace windowtest {

namespace {

// The result points into the strings of `args`, so that vector must outlive it and stay unmodified
// while it is used. The closing null is the end marker that the exec and spawn calls look for.
std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

XvfbServer::~XvfbServer() { Stop(); }

bool XvfbServer::Start(int width, int height, std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  // Width, height and depth in Xvfb's form: 1280 and 720 give "1280x720x24".
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  pid_ = fork();
  if (pid_ == 0) {
    // The server goes with the test process, however that ends (a crash included).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Descriptor 3 is the number passed to -displayfd below.
    dup2(fds[1], 3);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    // Reached only when execlp fails. _exit leaves without running the atexit handlers and stdio
    // flushes copied from the test process.
    _exit(127);
  }
  // With the parent's write end closed, read reports end of file once the child is gone, so a
  // server that dies early ends the loop below without the full wait.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The number may arrive in pieces, so the newline marks it as complete. The 200 ms poll lets the
  // deadline be checked even when nothing is written.
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < giveUp) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    Stop();
    error = "Xvfb did not start (is Debian's xvfb installed?)";
    return false;
  }
  // "99\n" becomes ":99".
  name_ = ":" + number.substr(0, number.find('\n'));
  return true;
}

void XvfbServer::Stop() {
  // Makes a second call harmless, such as the destructor's after an explicit Stop.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

WindowManager::~WindowManager() { Stop(); }

bool WindowManager::Start(const std::string& display, std::string& error) {
  char home[] = "/tmp/kfr-openbox-XXXXXX";  // its settings and log go there, not in ~
  if (!mkdtemp(home)) {
    error = std::string("mkdtemp: ") + std::strerror(errno);
    return false;
  }
  home_ = home;
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", home, 1);
    setenv("XDG_CACHE_HOME", home, 1);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  return true;
}

void WindowManager::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Runs after waitpid, so openbox is no longer using the directory when it is removed.
  if (!home_.empty()) std::system(("rm -rf " + home_).c_str());
  home_.clear();
}

int RunTool(const std::string& display, const std::vector<std::string>& toolArgs, std::string* output) {
  std::vector<std::string> args = toolArgs;
  std::vector<std::string> envStrings;
  // The inherited DISPLAY is left out, so the one added below is the only entry.
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) envStrings.emplace_back(*e);
  }
  envStrings.push_back("DISPLAY=" + display);
  std::vector<char*> env = Argv(envStrings);
  // A file rather than a pipe: the tool can write any amount without blocking while nobody reads
  // until it exits.
  char outPath[] = "/tmp/kfr-tool-XXXXXX";
  const int outFd = mkstemp(outPath);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  std::vector<char*> argv = Argv(args);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = -1;
  if (spawned == 0) {
    int raw = 0;
    waitpid(pid, &raw, 0);
    // A tool ended by a signal has no exit status and gives -1, the same as one that was not
    // spawned.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  if (outFd >= 0) {
    if (output) {
      output->clear();
      // The tool's descriptor shares this file offset, which its writes left at the end.
      lseek(outFd, 0, SEEK_SET);
      char buffer[4096];
      ssize_t n;
      while ((n = read(outFd, buffer, sizeof buffer)) > 0) output->append(buffer, static_cast<size_t>(n));
    }
    close(outFd);
    unlink(outPath);
  }
  return status;
}

}  // namespace windowtest
