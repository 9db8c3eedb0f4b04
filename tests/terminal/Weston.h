// A Wayland compositor for one test, for the terminals that need one (foot): weston with
// its X11 backend, as one window on the test's virtual X server; or headless, without a
// seat, for the window display's check of one. Its seat is the X
// server's keyboard and pointer, and the screen shows what it composes, so the window is
// read like any other. Stopped, and its runtime directory removed, when the object goes.
#pragma once

#include <memory>
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "ScratchDir.h"
#include "Spawn.h"

namespace terminal_test {

class Weston {
 public:
  // The title of the compositor's window on the X server.
  static constexpr const char* WindowTitle = "Weston Compositor - screen0";

  Weston() = default;
  ~Weston();
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  // Which of weston's shells: the kiosk shell shows one client full-screen without a
  // panel or a frame; the desktop shell is a desktop as people have it, its panel along
  // the top, windows placed on what the panel leaves, on a plain background of
  // DesktopBackground.
  enum class Shell { Kiosk, Desktop };
  static constexpr uint32_t DesktopBackground = 0x00C000;

  // Starts weston on the X display with an output of width x height in its top-left
  // corner, and waits until its socket takes clients. False, with the reason (and
  // weston's log), when it cannot. With no X display, weston's headless backend: an
  // output in memory and no seat at all (no keyboard, no pointer).
  bool Start(const std::string& xDisplay, int width, int height, std::string& error, Shell shell = Shell::Kiosk);
  void Stop();

  // For the clients: WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
  const std::string& Socket() const { return socket_; }
  const std::string& RuntimeDir() const;

 private:
  std::unique_ptr<testsupport::ScratchDir> runtimeDir_;
  std::unique_ptr<testsupport::Child> compositor_;
  std::string socket_;
};

}  // namespace terminal_test
