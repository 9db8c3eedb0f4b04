// Xlib calls for the tests: window lookup by title, screen reads, close, resize, cover.
#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <functional>

#include <thread>

namespace windowtest {

namespace {

// A window that went away between looking it up and reading it is not worth dying for:
// the read comes back empty and the test says so.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

// After Forget() the pointer is null, so nothing is sent to a server that may be gone.
XScreen::~XScreen() {
  if (display_) XCloseDisplay(display_);
}

// The error handler belongs to the whole process, not to this display. Xlib's default one ends the
// program on a protocol error, such as a request naming a destroyed window; with this one the
// calls below report failure through their results. It does not cover a lost connection, which
// Xlib handles separately.
bool XScreen::Connect(const std::string& name, std::string& error) {
  display_ = XOpenDisplay(name.c_str());
  if (!display_) error = "cannot connect to X display " + name;
  XSetErrorHandler(IgnoreErrors);
  return display_ != nullptr;
}

std::string XScreen::Title(unsigned long window) {
  // _NET_WM_NAME (UTF-8) first: WM_NAME is in the client's locale's encoding.
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The length is counted in 32-bit units, so up to 1024 bytes are read. A property of another
  // type comes back with a count of zero, which leaves the title empty and leads on to WM_NAME.
  if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), 0, 256, False,
                         XInternAtom(display_, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) == Success && data && format == 8) {
    title.assign(reinterpret_cast<const char*>(data), count);
  }
  // Freed outside the test above, because data can be returned even when the format is not the
  // wanted one.
  if (data) XFree(data);
  if (!title.empty()) return title;
  char* name = nullptr;
  if (XFetchName(display_, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

namespace {

// The viewable window titled `title` among `parent`'s children, or `depth` levels below.
Window FindTitled(Display* display, Window parent, int depth, const std::function<std::string(Window)>& titleOf,
                  const std::string& title) {
  // The children of one level are all checked before any of them is descended into, so a match
  // nearer the parent wins. XQueryTree fails when the parent has vanished meanwhile, and that
  // counts as not found. The list of children is needed by both loops and is freed after the
  // second.
  Window root = 0, up = 0, *children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    // IsViewable means that the window and all its ancestors are mapped, so a window in a frame
    // that is still hidden is passed over and found on a later try.
    if (titleOf(children[i]) == title && XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable) {
      found = children[i];
    }
  }
  for (unsigned int i = 0; i < count && !found && depth > 0; ++i) {
    found = FindTitled(display, children[i], depth - 1, titleOf, title);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

// Looks at least once, even with a timeout of zero, then again every 20 ms. Depth 2 reaches three
// levels: children of the root, windows in a frame and windows in a frame within a frame.
unsigned long XScreen::FindWindow(const std::string& title, std::chrono::milliseconds timeout) {
  const auto giveUp = std::chrono::steady_clock::now() + timeout;
  do {
    // A window manager puts each window in a frame (and openbox the frame in a second).
    const Window found = FindTitled(display_, DefaultRootWindow(display_), 2,
                                    [this](Window w) { return Title(w); }, title);
    if (found) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < giveUp);
  return 0;
}

void XScreen::WindowSize(unsigned long window, int& width, int& height) {
  XWindowAttributes attributes;
  XGetWindowAttributes(display_, window, &attributes);
  width = attributes.width;
  height = attributes.height;
}

void XScreen::ScreenSize(int& width, int& height) {
  width = DisplayWidth(display_, DefaultScreen(display_));
  height = DisplayHeight(display_, DefaultScreen(display_));
}

namespace {

// Reads up to 64 values. A missing property, another type or another format gives an empty vector,
// which callers take as not set.
std::vector<long> CardinalProperty(Display* display, Window window, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success && data && format == 32) {
    // Xlib hands out 32-bit format properties as an array of C long, even where long is 64 bits
    // wide. Reading them as 32-bit integers would then go wrong.
    const long* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

}  // namespace

unsigned long XScreen::Root() { return DefaultRootWindow(display_); }

// The client area's corner is translated to root coordinates, then the rectangle is grown by the
// frame. A 640x480 client area at (10, 30) with extents 1, 1, 20, 1 gives (9, 10) and 642x501.
// Without the property the client area itself is returned.
ScreenRect XScreen::OuterRect(unsigned long window) {
  ScreenRect rect;
  WindowSize(window, rect.width, rect.height);
  Window child = 0;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &rect.x, &rect.y, &child);
  const std::vector<long> frame = CardinalProperty(display_, window, "_NET_FRAME_EXTENTS");  // left right top bottom
  if (frame.size() == 4) {
    rect.x -= static_cast<int>(frame[0]);
    rect.y -= static_cast<int>(frame[2]);
    rect.width += static_cast<int>(frame[0] + frame[1]);
    rect.height += static_cast<int>(frame[2] + frame[3]);
  }
  return rect;
}

ScreenRect XScreen::WorkArea() {
  const std::vector<long> area = CardinalProperty(display_, DefaultRootWindow(display_), "_NET_WORKAREA");
  // The property holds x, y, width and height for each desktop in turn, so there may be more than
  // four values; the first desktop's are used.
  if (area.size() >= 4) {
    return {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]), static_cast<int>(area[3])};
  }
  ScreenRect screen;
  ScreenSize(screen.width, screen.height);
  return screen;
}

// Checks that the property is there with one value, without looking at the window it names. Like
// FindWindow it tries at least once and polls every 20 ms.
bool XScreen::WaitForWindowManager(std::chrono::milliseconds timeout) {
  const auto giveUp = std::chrono::steady_clock::now() + timeout;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  do {
    unsigned char* data = nullptr;
    const bool there = XGetWindowProperty(display_, DefaultRootWindow(display_),
                                          XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                                          AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
                       data && count == 1;
    if (data) XFree(data);
    if (there) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < giveUp);
  return false;
}

// Creates the panel and sets its properties before mapping it, so that a window manager can read
// them when it takes the window on. Success is judged by the work area alone: its height must
// become exactly the screen's height less the panel's, so another panel taking height would make
// this fail.
bool XScreen::AddPanel(int height) {
  int width = 0, screenHeight = 0;
  ScreenSize(width, screenHeight);
  const Window root = DefaultRootWindow(display_);
  const Window panel = XCreateSimpleWindow(display_, root, 0, screenHeight - height, static_cast<unsigned>(width),
                                           static_cast<unsigned>(height), 0, 0, 0x808080);
  const Atom dock = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(display_, panel, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
  // left right top bottom, then the start and end of each along its edge.
  const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
  XChangeProperty(display_, panel, XInternAtom(display_, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
  XChangeProperty(display_, panel, XInternAtom(display_, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
  // Where it is, as the person's choice (else a window manager places it as it likes).
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = USPosition | USSize;
  hints->x = 0;
  hints->y = screenHeight - height;
  hints->width = width;
  hints->height = height;
  XSetWMNormalHints(display_, panel, hints);
  XFree(hints);
  // A window manager that has only just started may not be managing yet, and a window
  // mapped before it does keeps its strut to itself: mapped again until the area shrinks.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Each mapping gets ten looks 25 ms apart, about a quarter of a second, before the next try; the
  // whole lasts about five seconds.
  while (std::chrono::steady_clock::now() < giveUp) {
    XMapWindow(display_, panel);
    XSync(display_, False);
    for (int i = 0; i < 10; ++i) {
      if (WorkArea().height == screenHeight - height) {
        // Moved once more now that it is managed, in case it was placed elsewhere when mapped.
        XMoveWindow(display_, panel, 0, screenHeight - height);
        XSync(display_, False);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Mapping a window that is already mapped does nothing, so it has to be unmapped for the next
    // round to count as a new request.
    XUnmapWindow(display_, panel);
    XSync(display_, False);
  }
  return false;
}

// Returns once the window is mapped, and blocks without a timeout until then. Events ahead of the
// MapNotify in this connection's queue are taken off and dropped.
unsigned long XScreen::MakeWindow(int width, int height) {
  const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, 0, 0x204060);
  XStoreName(display_, window, "screensaver owner");
  // Selected before mapping: otherwise the MapNotify could be missed and the loop below would wait
  // for ever.
  XSelectInput(display_, window, StructureNotifyMask);
  XMapWindow(display_, window);
  XEvent event;
  do XNextEvent(display_, &event);
  while (event.type != MapNotify);
  // Deselected again so that later changes to this window do not fill the queue.
  XSelectInput(display_, window, NoEventMask);
  XSync(display_, False);
  return window;
}

// Reads the window's rectangle from the root, so whatever lies on top of it is in the picture too.
// The rectangle must lie wholly on the screen, or XGetImage fails and the result is an empty 0x0
// image, which FirstDifference reports as a wrong size when a picture was expected.
RgbImage XScreen::Capture(unsigned long window) {
  XSync(display_, False);
  RgbImage image;
  WindowSize(window, image.width, image.height);
  int x = 0, y = 0;
  Window child = 0;
  const Window root = DefaultRootWindow(display_);
  XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child);
  XImage* shot = XGetImage(display_, root, x, y, static_cast<unsigned>(image.width),
                           static_cast<unsigned>(image.height), AllPlanes, ZPixmap);
  if (!shot) return {};
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      // XGetPixel sorts out the image's byte order and pixel size. The mask drops bits above the
      // low 24, such as padding; the value is 0xRRGGBB where the screen's visual keeps red highest
      // and blue lowest.
      image.pixels[static_cast<size_t>(row) * static_cast<size_t>(image.width) + static_cast<size_t>(column)] =
          static_cast<uint32_t>(XGetPixel(shot, column, row) & 0xFFFFFF);
    }
  }
  XDestroyImage(shot);
  return image;
}

// Also false when Xlib does not know the name. The new mapping is the server's, so it holds for
// all clients, and nothing here takes it back.
bool XScreen::AddKeysym(const std::string& name) {
  const KeySym keysym = XStringToKeysym(name.c_str());
  if (keysym == NoSymbol) return false;
  int first = 0, last = 0, perCode = 0;
  XDisplayKeycodes(display_, &first, &last);
  KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(first), last - first + 1, &perCode);
  int free = 0;
  // Searches from the highest keycode down. Zero can stand for none found because X keycodes start
  // at 8.
  for (int code = last; code >= first && !free; --code) {
    bool empty = true;
    // The map holds perCode symbols for each key, starting at the first keycode. With first 8 and
    // perCode 7, keycode 10 has entries 14 to 20; a key is free only if all of them are NoSymbol.
    for (int i = 0; i < perCode; ++i) empty = empty && map[(code - first) * perCode + i] == NoSymbol;
    if (empty) free = code;
  }
  XFree(map);
  if (!free) return false;
  // The same symbol with and without Shift, so the state of Shift does not change what the key
  // types.
  KeySym symbols[2] = {keysym, keysym};
  XChangeKeyboardMapping(display_, free, 2, symbols, 1);
  XSync(display_, False);
  return true;
}

// The server refuses focus for a window that is not viewable, and the error handler swallows that,
// so the window must be mapped first. If it later stops being viewable, focus reverts to its
// parent.
void XScreen::Focus(unsigned long window) {
  XRaiseWindow(display_, window);
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
}

// This only asks: the client decides what to do, and the window may still exist when the call
// returns.
void XScreen::Close(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events that client has selected.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

void XScreen::Resize(unsigned long window, int width, int height) {
  // At the top left, so that the whole window stays on the screen to be read.
  XMoveResizeWindow(display_, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display_, False);
}

// The cover is placed in root coordinates over the window's client area, and taking it away
// exposes that area again. Blocks for about 100 ms.
void XScreen::Cover(unsigned long window) {
  int width = 0, height = 0, x = 0, y = 0;
  WindowSize(window, width, height);
  Window child = 0;
  const Window root = DefaultRootWindow(display_);
  XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child);
  const int screen = DefaultScreen(display_);
  XSetWindowAttributes attributes{};
  // Keeps a window manager from framing or moving the cover, which must lie exactly over the
  // window.
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(display_, screen);
  const Window cover = XCreateWindow(display_, root, x, y, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display_, cover);
  // Sends the mapping to the server before the sleep; left in Xlib's buffer, it would go out
  // together with the removal.
  XSync(display_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  XDestroyWindow(display_, cover);
  XSync(display_, False);
}

}  // namespace windowtest

namespace windowtest {

// Call this before the windows in question are mapped or send requests, since earlier events are
// not delivered afterwards. The mask brings both the MapNotify of the root's children and the
// state messages that clients send to the root.
void XScreen::ManageFullscreen() {
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  XSync(display_, False);
}

// Handles what is waiting and returns without blocking, so it has to be called again for later
// requests. The fullscreen_ list, not the window's property, decides whether a window counts as
// full screen.
void XScreen::ServeFullscreenRequests() {
  const Atom state = XInternAtom(display_, "_NET_WM_STATE", False);
  const Atom full = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
  while (XPending(display_)) {
    XEvent event;
    XNextEvent(display_, &event);
    Window window = 0;
    long action = 0;  // 0 remove, 1 add, 2 toggle
    if (event.type == MapNotify) {
      // A window that asks to start in full screen says so in its state before mapping.
      window = event.xmap.window;
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      // The window may be gone by the time its event is read; it is then skipped.
      if (XGetWindowProperty(display_, window, state, 0, 32, False, XA_ATOM, &type, &format, &count, &after,
                             &data) != Success) {
        continue;
      }
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      const bool asks = data && format == 32 && std::find(atoms, atoms + count, full) != atoms + count;
      if (data) XFree(data);
      if (!asks) continue;
      action = 1;
    } else if (event.type == ClientMessage && event.xclient.message_type == state) {
      // One message can change two states at once, so full screen may be named in either place.
      if (static_cast<Atom>(event.xclient.data.l[1]) != full && static_cast<Atom>(event.xclient.data.l[2]) != full) {
        continue;
      }
      window = event.xclient.window;
      action = event.xclient.data.l[0];
    } else {
      continue;
    }
    auto placed = std::find_if(fullscreen_.begin(), fullscreen_.end(),
                               [&](const Placement& p) { return p.window == window; });
    const bool isFull = placed != fullscreen_.end();
    // Adding to a window that is already full, or removing from one that is not, changes nothing.
    // A second add therefore cannot overwrite the saved place with the full-screen one.
    const bool wantFull = action == 1 || (action == 2 && !isFull);
    if (wantFull && !isFull) {
      // The place is read before the window is resized, as it is what leaving full screen
      // restores. For a window that starts in full screen it is the place it was mapped at.
      Placement before{window};
      Window child = 0;
      WindowSize(window, before.width, before.height);
      XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &before.x, &before.y, &child);
      fullscreen_.push_back(before);
      int width = 0, height = 0;
      ScreenSize(width, height);
      XMoveResizeWindow(display_, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
      // The state is written back so that the client can see that its request was granted.
      // Replacing the property drops any other states it held.
      XChangeProperty(display_, window, state, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&full), 1);
    } else if (!wantFull && isFull) {
      // Copied before the erase, which invalidates the iterator.
      const Placement before = *placed;
      fullscreen_.erase(placed);
      XMoveResizeWindow(display_, window, before.x, before.y, static_cast<unsigned>(before.width),
                        static_cast<unsigned>(before.height));
      // No atoms at all: the property stays on the window as an empty list.
      XChangeProperty(display_, window, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
    }
    XSync(display_, False);
  }
}

}  // namespace windowtest
