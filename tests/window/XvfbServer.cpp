// Starting and stopping Xvfb and openbox, and running X tools (xdotool) against them,
// all through the tests' spawner.
#include "XvfbServer.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>

namespace windowtest {

using testsupport::Child;
using testsupport::ChildOptions;
using testsupport::TestEnvironment;

// Runs a virtual X server, a window manager and one-off tools as child processes.
// XvfbServer::Start returns once the server has reported its display number, which becomes the
// name that WindowManager::Start and RunTool take as DISPLAY. The server and manager keep running
// until Stop or their destructor ends them, while RunTool waits for its program. Failures to start
// come back as false or -1, since exceptions from spawning are caught here.
XvfbServer::~XvfbServer() { Stop(); }

bool XvfbServer::Start(int width, int height, std::string& error) {
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  ChildOptions options;
  options.environment = TestEnvironment();
  options.stdoutPath = "/dev/null";
  options.stderrPath = "/dev/null";
  // Must match the descriptor number given to -displayfd below.
  options.pipesFrom = {3};
  // The server goes with the test process, however that ends (a crash included).
  options.endsWithTest = true;
  try {
    server_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
        options);
  } catch (const std::exception& e) {
    error = std::string("Xvfb: ") + e.what();
    return false;
  }
  // Xvfb writes its display number once it accepts connections.
  const int fd = server_->PipeFrom(3);
  std::string number;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The number may come in pieces, so reading goes on until its newline. Polling in 200 ms slices
  // lets the 20 second limit be checked even while nothing arrives.
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < giveUp) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // End of file or a read error: no more of the number will come, so there is no point in
    // waiting out the limit.
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  if (number.find('\n') == std::string::npos) {
    // The child may still be running without having reported a display, so it is ended before the
    // failure is returned.
    Stop();
    error = "Xvfb did not start (is Debian's xvfb installed?)";
    return false;
  }
  // "12" and a newline become ":12".
  name_ = ":" + number.substr(0, number.find('\n'));
  return true;
}

// Does nothing without a server, so an explicit call followed by the destructor's is fine. The
// name keeps its last value.
void XvfbServer::Stop() {
  if (!server_) return;
  server_->Signal(SIGTERM);
  server_->Wait();
  server_.reset();
}

WindowManager::~WindowManager() { Stop(); }

// Returns as soon as openbox is spawned, without waiting for it to manage windows;
// XScreen::WaitForWindowManager does that.
bool WindowManager::Start(const std::string& display, std::string& error) {
  try {
    home_ = std::make_unique<testsupport::ScratchDir>("kfr-openbox");  // its settings and log go there, not in ~
    const std::string& home = home_->Path();
    ChildOptions options;
    options.environment =
        TestEnvironment({"DISPLAY=" + display, "HOME=" + home, "XDG_CONFIG_HOME=" + home, "XDG_CACHE_HOME=" + home});
    options.stdoutPath = "/dev/null";
    options.stderrPath = "/dev/null";
    options.endsWithTest = true;
    manager_ = std::make_unique<Child>(std::vector<std::string>{"openbox", "--sm-disable"}, options);
  } catch (const std::exception& e) {
    error = std::string("openbox: ") + e.what();
    return false;
  }
  return true;
}

// The manager is waited for before its home directory is let go, as it may use its files there
// until it exits. The directory is released even when spawning failed and there is no manager.
void WindowManager::Stop() {
  if (manager_) {
    manager_->Signal(SIGTERM);
    manager_->Wait();
    manager_.reset();
  }
  home_.reset();
}

int RunTool(const std::string& display, const std::vector<std::string>& toolArgs, std::string* output) {
  ChildOptions options;
  options.environment = TestEnvironment({"DISPLAY=" + display});
  try {
    // The child is a temporary that lasts until Wait has returned its result.
    const testsupport::SpawnResult result = Child(toolArgs, options).Wait();
    if (output) *output = result.out;
    std::fputs(result.err.c_str(), stderr);
    // Statuses from 1000 up are folded into -1, the value an exception gives too; in that case the
    // output string stays untouched.
    return result.status >= 1000 ? -1 : result.status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", toolArgs.empty() ? "" : toolArgs[0].c_str(), e.what());
    return -1;
  }
}

}  // namespace windowtest
