// The window's own dealings with Xlib, beside SDL.
#include "host/window/X11Desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

namespace host::window {

namespace {

volatile std::sig_atomic_t connectionLost = 0;

// Xlib calls the first when the connection breaks and, if that returns, the second;
// both of its own end the process. Returning from both leaves the display marked broken.
int OnIOError(Display*) {
  connectionLost = 1;
  return 0;
}
void OnIOErrorExit(Display*, void*) { connectionLost = 1; }

Display* XDisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

// The window drawn into, whether it is gone, and the handler that was there before.
unsigned long watchedWindow = 0;
bool windowGone = false;
XErrorHandler previousErrorHandler = nullptr;

// Xlib's default handler prints the error and ends the process, and SDL's own hands
// errors on to it: a window destroyed under the run (the screensaver's owner let it go,
// a "close" that destroys instead of asking) would end it with status 1 and no outputs.
// An error that names the window is noted instead, for WindowGone(), and so is every
// error after it (requests on the window's resources); others go where they went.
volatile std::sig_atomic_t stoppedWatching = 0;

int OnXError(Display* display, XErrorEvent* event) {
  if (windowGone || stoppedWatching) return 0;
  if ((event->error_code == BadWindow || event->error_code == BadDrawable) && event->resourceid == watchedWindow) {
    windowGone = true;
    return 0;
  }
  return previousErrorHandler ? previousErrorHandler(display, event) : 0;
}

volatile std::sig_atomic_t requestFailed = 0;
int NoteError(Display*, XErrorEvent*) {
  requestFailed = 1;
  return 0;
}

}  // namespace

bool XServerAnswers(const std::string& displayName, std::chrono::milliseconds timeout, std::string& reason) {
  const pid_t child = fork();
  if (child < 0) return true;  // no trial possible: SDL's own connection will tell
  if (child == 0) {
    // Never outlive the trial's caller, even while Xlib waits for ever.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // What Xlib says of a refused connection is said again by the real one.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    Display* display = XOpenDisplay(displayName.c_str());
    _exit(display ? 0 : 1);  // the server closes the connection with the process
  }
  const auto until = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (true) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return true;
    if (std::chrono::steady_clock::now() >= until) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      reason = "the X display \"" + displayName + "\" does not answer (no reply within " +
               std::to_string(timeout.count()) + " ms)";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  reason = "cannot connect to the X display \"" + displayName + "\"";
  return false;
}

bool WindowManagerRuns(SDL_Window* window) {
  Display* display = XDisplayOf(window);
  if (!display) return false;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool present = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                          &type, &format, &count, &after, &data) == Success &&
                       data && count == 1;
  if (data) XFree(data);
  return present;
}

void WatchConnection(SDL_Window* window) {
  connectionLost = 0;
  stoppedWatching = 0;
  windowGone = false;
  Display* display = XDisplayOf(window);
  if (!display) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info)) watchedWindow = info.info.x11.window;
  XSetIOErrorHandler(OnIOError);
  XSetIOErrorExitHandler(display, OnIOErrorExit, nullptr);
  XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError) previousErrorHandler = previous;
}

bool ConnectionLost() { return connectionLost != 0; }

void StopWatching() {
  stoppedWatching = 1;
  // SDL puts back the handler it found while it works on a window, which may be Xlib's
  // own (an error ends the process with status 1): ours is put in front again.
  XSetErrorHandler(OnXError);
}

bool WindowGone(std::string& reason) {
  if (!windowGone) return false;
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%lx", watchedWindow);
  reason = std::string("the X window ") + hex + " is gone";
  return true;
}

std::unique_ptr<XConnectionWait> XConnectionWait::For(SDL_Window* window) {
  Display* display = XDisplayOf(window);
  if (!display || ConnectionNumber(display) < 0) return nullptr;
  const int epoll = epoll_create1(EPOLL_CLOEXEC);
  if (epoll < 0) return nullptr;
  epoll_event watched{};
  watched.events = EPOLLIN;
  if (epoll_ctl(epoll, EPOLL_CTL_ADD, ConnectionNumber(display), &watched) != 0) {
    close(epoll);
    return nullptr;
  }
  return std::unique_ptr<XConnectionWait>(new XConnectionWait(display, epoll));
}

XConnectionWait::~XConnectionWait() { close(epoll_); }

bool XConnectionWait::Await(std::chrono::nanoseconds timeout) const {
  // Events read in with a reply (SDL syncs after drawing) lie in Xlib's queue, and the
  // socket would not tell of them.
  if (XEventsQueued(display_, QueuedAlready) > 0) return true;
  const auto wait = std::max(timeout, std::chrono::nanoseconds(0));
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
  const timespec time{static_cast<time_t>(seconds.count()), static_cast<long>((wait - seconds).count())};
  epoll_event ready;
  int count = epoll_pwait2(epoll_, &ready, 1, &time, nullptr);
  if (count < 0 && errno == ENOSYS) {
    // A kernel before 5.11: whole milliseconds, rounded up so as not to wake early.
    count = epoll_wait(epoll_, &ready, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
  }
  return count > 0;
}

bool WatchForeignWindow(SDL_Window* window) {
  Display* display = XDisplayOf(window);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!display || !SDL_GetWindowWMInfo(window, &info)) return false;
  XSelectInput(display, info.info.x11.window, StructureNotifyMask | ExposureMask);
  XFlush(display);
  return true;
}

unsigned long ScreensaverWindow(std::string& reason) {
  if (const char* named = std::getenv("XSCREENSAVER_WINDOW"); named && *named) {
    char* end = nullptr;
    errno = 0;
    const unsigned long id = std::strtoul(named, &end, 0);
    if (errno == 0 && end && *end == '\0' && id != 0) return id;
    reason = std::string("XSCREENSAVER_WINDOW='") + named + "' is not a window id";
    return 0;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    reason = "cannot connect to the X display to find its root window";
    return 0;
  }
  const unsigned long root = DefaultRootWindow(display);
  XCloseDisplay(display);
  return root;
}

bool WindowExists(unsigned long id, std::string& reason) {
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%lx", id);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    reason = "cannot connect to the X display";
    return false;
  }
  requestFailed = 0;
  XErrorHandler previous = XSetErrorHandler(NoteError);
  XWindowAttributes attributes;
  const bool answered = XGetWindowAttributes(display, id, &attributes) != 0;
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  if (answered && !requestFailed) return true;
  reason = std::string("there is no X window ") + hex;
  return false;
}

}  // namespace host::window
