// The tests' own X client on the virtual server: finds the window by its title, reads
// its pixels as the screen shows them, and does to it what a person or a window manager
// would: close it, resize it, cover and uncover it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace windowtest {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(const ScreenRect& inner) const {
    return inner.x >= x && inner.y >= y && inner.x + inner.width <= x + width && inner.y + inner.height <= y + height;
  }
};

// 0xRRGGBB per pixel, row by row.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

class XScreen {
 public:
  XScreen() = default;
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  bool Connect(const std::string& display, std::string& error);
  // Lets go of the connection without a word to the server (which is about to go: Xlib
  // would end the process on finding it gone).
  void Forget() { display_ = nullptr; }
  unsigned long Root();

  // The mapped top-level window with this title (inside its frame, under a window
  // manager), waited for up to `timeout`; 0 if none.
  unsigned long FindWindow(const std::string& title, std::chrono::milliseconds timeout);
  std::string Title(unsigned long window);
  // The window's inside as the screen shows it.
  RgbImage Capture(unsigned long window);
  void WindowSize(unsigned long window, int& width, int& height);
  // The window's icon as its _NET_WM_ICON holds it (the first size), alpha dropped;
  // empty when it has none.
  RgbImage Icon(unsigned long window);
  void ScreenSize(int& width, int& height);
  // The window with its window manager's frame (_NET_FRAME_EXTENTS), on the screen.
  ScreenRect OuterRect(unsigned long window);
  // The desktop's area for windows (_NET_WORKAREA), the whole screen without one.
  ScreenRect WorkArea();
  // A window manager runs (_NET_SUPPORTING_WM_CHECK), waited for up to `timeout`.
  bool WaitForWindowManager(std::chrono::milliseconds timeout);
  // A panel along the bottom of the screen, `height` tall, that windows are to keep off
  // (_NET_WM_STRUT_PARTIAL): the work area shrinks by it. False when the window manager
  // did not take it.
  bool AddPanel(int height);
  // A plain window of this client's own, mapped, as a screensaver's owner makes one.
  unsigned long MakeWindow(int width, int height);

  // Gives `window` the keyboard focus, as clicking into it does; keys sent with xdotool
  // (XTEST) then go to it.
  void Focus(unsigned long window);
  // Puts `keysym` ("eacute") on a key of the keyboard that has none, so that xdotool
  // types it with that key instead of lending itself one for a moment (which races with
  // the client reading the key). False when no key is free.
  bool AddKeysym(const std::string& keysym);
  // The close message that a window manager's close button sends.
  void Close(unsigned long window);
  void Resize(unsigned long window, int width, int height);
  // Puts a white window over `window` for a moment, then takes it away.
  void Cover(unsigned long window);

  // Plays the part of a window manager for full-screen requests (_NET_WM_STATE): from
  // now on ServeFullscreenRequests() makes a window that asks for it fill the screen, and
  // gives it its old place back when it asks to leave.
  void ManageFullscreen();
  void ServeFullscreenRequests();

 private:
  ::_XDisplay* display_ = nullptr;
  struct Placement {
    unsigned long window = 0;
    int x = 0, y = 0, width = 0, height = 0;
  };
  std::vector<Placement> fullscreen_;
};

}  // namespace windowtest
