// What the window needs of the X server beyond SDL: a connection that is known to answer
// before SDL waits on it without end, a connection loss or a window destroyed under the
// run that ends the run instead of the process, a window of another program (a screensaver's) that tells of its size changes
// without giving away its keys, and a wait on the connection that does not read it.
#pragma once

#include <chrono>
#include <memory>
#include <string>

struct SDL_Window;
struct _XDisplay;

namespace host::window {

// Connects to the X server `displayName` and waits up to `timeout` for its answer. Xlib
// itself waits for ever on a server that takes the connection and never answers (a stale
// forwarded display), so the trial runs in a child process that is given up on in time.
// False, with the reason, when there is no answer.
bool XServerAnswers(const std::string& displayName, std::chrono::milliseconds timeout, std::string& reason);

// A window manager runs on `window`'s screen (it frames windows, and tells the frame's
// size in _NET_FRAME_EXTENTS once it has framed one).
bool WindowManagerRuns(SDL_Window* window);

// From now on a broken connection to the X server of `window` (the server ended, the
// network dropped) is noted for ConnectionLost() instead of ending the process, as
// Xlib's own handler does; every later Xlib call on it returns at once.
void WatchConnection(SDL_Window* window);
bool ConnectionLost();
// From WatchConnection on, the window destroyed under the run (an X error that names it)
// is noted here instead of ending the process as Xlib's handler does. True once it is,
// with one line that says so.
bool WindowGone(std::string& reason);
// The run is over and its window is being taken down: X errors from then on (a request
// about the window crossing its destruction) change nothing and are let pass, rather
// than ending the process through Xlib's default handler.
void StopWatching();

// Waits for the X server of a window to send something, without reading it. SDL's look at
// its events costs a dozen reads of the connection that find nothing, each time; a wait
// here is one epoll wait on the connection's socket (a poll hooks onto the socket anew at
// every wait, which measured about a quarter more than an epoll wait or a plain sleep),
// so SDL need only look when there is something to see.
class XConnectionWait {
 public:
  // None when the window is not on X11.
  static std::unique_ptr<XConnectionWait> For(SDL_Window* window);
  ~XConnectionWait();
  XConnectionWait(const XConnectionWait&) = delete;
  XConnectionWait& operator=(const XConnectionWait&) = delete;

  // True as soon as there is something to read: events that Xlib has taken in already
  // (while it waited for a reply), data on the socket, or its end (the server went away).
  // False when `timeout` passed without (zero or negative: a look that does not wait), or
  // when a signal came.
  bool Await(std::chrono::nanoseconds timeout) const;

 private:
  XConnectionWait(_XDisplay* display, int epoll) : display_(display), epoll_(epoll) {}
  _XDisplay* display_;
  int epoll_;
};

// Asks the X server to tell of `window`'s size changes and uncovering (SDL does not for
// a window it did not make) and of nothing else: no keys, no buttons.
bool WatchForeignWindow(SDL_Window* window);

// The window a screensaver draws in when started with --root: the one named by
// XSCREENSAVER_WINDOW (decimal or 0x hexadecimal), else the screen's root window. 0 with
// the reason when neither is there.
unsigned long ScreensaverWindow(std::string& reason);

// The X window `id` exists on the display (Xlib ends the process on a request for one
// that does not, so it is asked on a connection of its own first). False with the reason.
bool WindowExists(unsigned long id, std::string& reason);

}  // namespace host::window
