// A Wayland compositor for one test, for the terminals that need one (foot): weston with
// its X11 backend, as one window on the test's virtual X server; or headless, without a
// seat, for the window display's check of one. Its seat is the X
// server's keyboard and pointer, and the screen shows what it composes, so the window is
// read like any other. Stopped, and its runtime directory removed, when the object goes.
#pragma once

#include <sys/types.h>

#include <string>

namespace terminal_test {

class Weston {
 public:
  // The title of the compositor's window on the X server.
  static constexpr const char* WindowTitle = "Weston Compositor - screen0";

  Weston() = default;
  ~Weston();
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  // Starts weston on the X display with an output of width x height in its top-left
  // corner, and waits until its socket takes clients. False, with the reason (and
  // weston's log), when it cannot. With no X display, weston's headless backend: an
  // output in memory and no seat at all (no keyboard, no pointer).
  bool Start(const std::string& xDisplay, int width, int height, std::string& error);
  void Stop();

  // For the clients: WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
  const std::string& Socket() const { return socket_; }
  const std::string& RuntimeDir() const { return runtimeDir_; }

 private:
  pid_t pid_ = -1;
  std::string socket_;
  std::string runtimeDir_;
};

}  // namespace terminal_test
