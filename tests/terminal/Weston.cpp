// Starting weston on an X server and waiting for its Wayland socket.
#include "Weston.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "XvfbServer.h"

namespace terminal_test {

Weston::~Weston() { Stop(); }

bool Weston::Start(const std::string& xDisplay, int width, int height, std::string& error) {
  // A runtime directory of its own (mode 0700, as weston insists): the socket and its
  // lock go there, and the log beside them.
  char dir[] = "/tmp/kfr-weston-XXXXXX";
  if (!mkdtemp(dir)) {
    error = std::string("mkdtemp: ") + std::strerror(errno);
    return false;
  }
  runtimeDir_ = dir;
  socket_ = "wayland-kfr";
  const std::string log = runtimeDir_ + "/weston.log";
  const std::string widthOption = "--width=" + std::to_string(width);
  const std::string heightOption = "--height=" + std::to_string(height);
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(out, 2);
    setenv("DISPLAY", xDisplay.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir, 1);
    unsetenv("WAYLAND_DISPLAY");
    if (xDisplay.empty()) {
      execlp("weston", "weston", "--backend=headless-backend.so", "--use-pixman", "--shell=kiosk-shell.so",
             "--no-config", "--idle-time=0", ("--socket=" + socket_).c_str(), widthOption.c_str(),
             heightOption.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The kiosk shell shows one client full-screen without a panel or a frame, and the
    // pixman renderer needs no GPU. No screen blanking (idle time 0), no user config.
    execlp("weston", "weston", "--backend=x11-backend.so", "--use-pixman", "--shell=kiosk-shell.so", "--no-config",
           "--idle-time=0", ("--socket=" + socket_).c_str(), widthOption.c_str(), heightOption.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  // The socket is made once the output is up; a client that connects before the shell
  // is loaded waits for the event loop, which starts after it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const std::string socketPath = runtimeDir_ + "/" + socket_;
  while (std::chrono::steady_clock::now() < giveUp) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    struct stat info {};
    if (stat(socketPath.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
      if (xDisplay.empty()) return true;
      // Weston draws the pointer over its clients where the X pointer was last seen in
      // its window (leaving the window does not hide it), and the X server starts it in
      // the middle of the screen: it is put in the output's bottom-right corner, over a
      // client's margin rather than its middle.
      const std::string x = std::to_string(width - 1), y = std::to_string(height - 1);
      if (windowtest::RunTool(xDisplay, {"xdotool", "mousemove", x, y}) != 0) {
        Stop();
        error = "xdotool could not move the pointer in weston's window (is Debian's xdotool installed?)";
        return false;
      }
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  Stop();
  error = "weston did not start on " + (xDisplay.empty() ? std::string("its headless backend") : xDisplay) +
          " (is Debian's weston installed?); its log:\n" + text.str();
  return false;
}

void Weston::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (!runtimeDir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir_, ignored);
    runtimeDir_.clear();
  }
}

}  // namespace terminal_test
