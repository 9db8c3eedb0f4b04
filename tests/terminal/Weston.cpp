// Starting weston on an X server (through the tests' spawner) and waiting for its
// Wayland socket.
#include "Weston.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <exception>
#include <cstdio>
#include <fstream>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "XvfbServer.h"

namespace terminal_test {

Weston::~Weston() { Stop(); }

bool Weston::Start(const std::string& xDisplay, int width, int height, std::string& error, Shell shell) {
  socket_ = "wayland-kfr";
  std::string log;
  try {
    // A runtime directory of its own (mode 0700, as weston insists): the socket and its
    // lock go there, and the log beside them.
    runtimeDir_ = std::make_unique<testsupport::ScratchDir>("kfr-weston");
    log = *runtimeDir_ / "weston.log";
    const std::string config = *runtimeDir_ / "weston.ini";
    testsupport::ChildOptions options;
    options.environment = testsupport::TestEnvironment(
        {"DISPLAY=" + xDisplay, "XDG_RUNTIME_DIR=" + runtimeDir_->Path()}, {"WAYLAND_DISPLAY"});
    options.stdoutPath = log;
    options.errorsToOutput = true;
    options.endsWithTest = true;
    // The pixman renderer needs no GPU. No screen blanking (idle time 0), no user config.
    // The kiosk shell shows one client full-screen without a panel or a frame; the
    // desktop shell has its panel at the top, as a desktop does.
    const std::string backend = xDisplay.empty() ? "--backend=headless-backend.so" : "--backend=x11-backend.so";
    std::vector<std::string> command = {"weston", backend, "--use-pixman"};
    if (shell == Shell::Desktop) {
      char background[16];
      std::snprintf(background, sizeof background, "0xff%06x", static_cast<unsigned>(DesktopBackground));
      std::ofstream(config) << "[core]\nidle-time=0\n[shell]\npanel-position=top\nlocking=false\nbackground-color="
                            << background << "\n";
      command.insert(command.end(), {"--shell=desktop-shell.so", "--config=" + config});
    } else {
      command.insert(command.end(), {"--shell=kiosk-shell.so", "--no-config"});
    }
    command.insert(command.end(), {"--idle-time=0", "--socket=" + socket_, "--width=" + std::to_string(width),
                                   "--height=" + std::to_string(height)});
    compositor_ = std::make_unique<testsupport::Child>(command, options);
  } catch (const std::exception& e) {
    Stop();
    error = std::string("weston: ") + e.what();
    return false;
  }
  // The socket is made once the output is up; a client that connects before the shell
  // is loaded waits for the event loop, which starts after it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const std::string socketPath = *runtimeDir_ / socket_;
  while (std::chrono::steady_clock::now() < giveUp) {
    if (compositor_->Poll()) break;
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
  if (compositor_) {
    compositor_->Signal(SIGTERM);
    compositor_->Wait();
    compositor_.reset();
  }
  runtimeDir_.reset();
}

const std::string& Weston::RuntimeDir() const {
  static const std::string none;
  return runtimeDir_ ? runtimeDir_->Path() : none;
}

}  // namespace terminal_test
