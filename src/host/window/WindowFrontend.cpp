// The window display: the PC's screen in a desktop window through SDL2, the person's keys
// into the PC's keyboard.
//
//   Present --> the stage's frame and changes (PlacedFrame: placed, the changed
//     rectangles) --> FrameOutput (the scaler writes those rectangles into its pixels)
//   WaitInput/PollInput --> the X connection's socket (XConnectionWait) --something came-->
//     SDL events --> keys (SdlKeys) | resize, expose | close | blink
//
// Everything runs on the PC's one thread, at its synchronisation points: the window
// only handles its events while the PC waits or polls the keyboard, which it does at
// least every figure. A wake-up with nothing from the desktop costs one wait on the
// socket; SDL reads the events only when there are some (see ActiveTime). A frame is
// presented when the picture changed, when the window was resized or uncovered, and
// when the text cursor blinks.
//
// Closing the window types Esc, so the demo ends its own way (summary, pause, exit 0);
// a second close while it ends asks the machine to stop the run at once, with status 0.
// After the demo's own end on a person's key (or its failure to start), the window keeps
// the final screen, its title saying so, until a key, a click or a close: the summary is
// there to be read. Not after a close, a signal, --stop-after, an end that the key script
// typed, nor in a screensaver; the status and the outputs are those of the run.
// A lost connection to the desktop, or the window destroyed under the run, asks it to
// stop with status 3 (one line on standard error), the outputs written as ever.
//
// The window keeps one size for the whole run, chosen when it opens (ViewGeometry.h's
// WindowSizeFor on the desktop's usable area less the window manager's frame, or
// --scale), and every mode is fitted into it; only the person changes it afterwards.
// On Wayland the desktop tells a client neither its panels nor where its window goes
// (SDL gives the output's whole size as its usable area, and the compositor places the
// window), and the frame, where the compositor draws none, is libdecor's title bar
// inside the window's own surface: the window takes a size that surely fits below a
// panel or two with its title bar (WaylandRoom), and then whatever size the
// compositor's configure gives it.
//
// Screensaver (--window-id, --root): the picture goes into a window of another program,
// at that window's size; no keys are read from it, and closing is its owner's business.
//
// Host keys (SdlKeys.h): Ctrl+Alt+S asks for a screenshot as SIGUSR1 does, through the
// same handler, so the file is named and numbered as SIGUSR1's are; Ctrl+Alt+R starts and
// stops a GIF recording of the window's own (KeyRecording.h).
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "host/Frontends.h"
#include "host/Signals.h"
#include "host/icon/Icon.h"
#include "host/window/FrameOutput.h"
#include "host/window/KeyRecording.h"
#include "host/window/PlacedFrame.h"
#include "host/window/SdlKeys.h"
#include "host/window/ViewGeometry.h"
#include "host/window/WaylandDesktop.h"
#include "host/window/WindowSettings.h"
#include "host/window/X11Desktop.h"
#include "platform/dos/TextScreen.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;
using host::window::Size;

constexpr const char* WindowTitle = "Kaleidrome Figures Revue";
// The text screen is what the PC shows first: 80 columns of 8 pixels.
constexpr int FirstPictureWidth = dos::TextColumns * 8;
static_assert(FirstPictureWidth == host::window::FirstPictureWidth);
// How long an X server may take to answer a new connection.
constexpr auto ConnectTimeout = std::chrono::milliseconds(2000);
// How long a new window waits for the window manager to tell the size of its frame.
constexpr auto FrameWait = std::chrono::milliseconds(500);
// How long a note (a screenshot taken, a recording saved) stays in the title bar.
constexpr auto TitleNoteTime = std::chrono::milliseconds(2500);
// A wait returns at least this often, so that the PC sees a signal soon after it came
// (SIGTERM ends a screensaver within a tenth of a second): SDL's event wait does not
// return early for one.
constexpr auto LongestWait = std::chrono::milliseconds(20);
// The window's events are looked at no more often than this: the PC polls its keyboard
// and waits 1 ms at a time in places, and asking the desktop each time would cost more
// than the demo itself. A key waits at most this long.
constexpr auto PumpInterval = std::chrono::milliseconds(8);
// On X11 the display waits on the connection itself, and SDL reads the events only when
// the server sent some: SDL's look costs about as much as the PC's work between two of
// its wake-ups. For a while after anything came, SDL looks every PumpInterval as well:
// it holds some events back for a moment (a focus change), and an input method's text
// comes over D-Bus after the key that made it, where the X connection does not tell of
// it. Quiet, it looks at the first wake-up after IdlePumpInterval (waking for nothing
// else), for the periodic work its look does (it keeps the desktop's screensaver off
// every 30 s).
constexpr auto ActiveTime = std::chrono::milliseconds(500);
constexpr auto IdlePumpInterval = std::chrono::milliseconds(1000);
// Room left on the desktop for the window's frame and title until the window manager
// tells the frame's true size.
constexpr int FrameAllowanceX = 16;
constexpr int FrameAllowanceY = 48;
// On Wayland, room left on the output for its panels, which the compositor does not
// tell: a tenth of its height (a panel or two of common sizes), at least this much.
constexpr int WaylandPanelAllowance = 48;

// " 0x1e0" for 0x1e0.
std::string Hex(unsigned long id) {
  char hex[32];
  std::snprintf(hex, sizeof hex, " 0x%lx", id);
  return hex;
}

std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

void SetHints() {
  // The command handles SIGINT and SIGTERM itself; SDL is not to turn them into a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Closing the window is a window event; one close must not also come as a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
}

const char* Environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Said once: a Wayland compositor without a seat, passed over for another desktop.
void SayPassedOver(const std::string& why) {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr, "kaleidrome: %s\n", OneLine(why).c_str());
  std::fflush(stderr);
}

// Starts SDL's video on the desktop that the environment names: Wayland first, then X11.
// SDL would otherwise fall back to its off-screen driver and "open" a window that nobody
// sees. SDL_VIDEODRIVER, when set, is the user's own choice and is taken as it is. A
// compositor without a seat, where SDL's Wayland start crashes, is passed over for X11
// with one line; `passedOver` says why when there is no X11 to fall back on.
bool StartVideo(std::string& reason, std::string* passedOver = nullptr) {
  SetHints();
  if (Environment("SDL_VIDEODRIVER")) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    reason = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  const char* wayland = Environment("WAYLAND_DISPLAY");
  const char* x11 = Environment("DISPLAY");
  if (!wayland && !x11) {
    reason = "no graphical desktop: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  std::string seatless;
  if (wayland) {
    const host::window::SeatLook look = host::window::LookForWaylandSeat(wayland, ConnectTimeout, reason);
    if (look == host::window::SeatLook::NoSeat) {
      seatless = reason;
    } else if (look == host::window::SeatLook::Offered) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
      reason = std::string("cannot connect to the Wayland display \"") + wayland + "\"";
    }
  }
  if (x11) {
    // Xlib would wait for ever on a server that never answers; it is tried first.
    bool started = host::window::XServerAnswers(x11, ConnectTimeout, reason);
    if (started) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
      started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
      if (!started) reason = std::string("cannot connect to the X display \"") + x11 + "\"";
    }
    if (started && !seatless.empty()) SayPassedOver(seatless + "; the X display \"" + x11 + "\" is used instead");
    if (!started && !seatless.empty()) reason = seatless + "; and " + reason;
    if (started) return true;
  }
  if (passedOver) *passedOver = seatless;
  return false;
}

// The desktop's area for windows (the screen less panels: _NET_WORKAREA on X11).
SDL_Rect UsableArea() {
  SDL_Rect area{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) SDL_GetDisplayBounds(0, &area);
  return area;
}

struct Frame {
  int top = 0, left = 0, bottom = 0, right = 0;
};

enum class OutputChoice { Renderer, Surface, Either };

// SDL's setting for how a window's surface is accelerated, taken as the person's choice
// between the two outputs: "0" (or "false", "software") the surface, anything else the
// renderer; unset, the display chooses.
OutputChoice ChosenOutput() {
  const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  if (!hint || !*hint) return OutputChoice::Either;
  if (SDL_strcmp(hint, "0") == 0 || SDL_strcasecmp(hint, "false") == 0 || SDL_strcasecmp(hint, "software") == 0) {
    return OutputChoice::Surface;
  }
  return OutputChoice::Renderer;
}

SDL_Renderer* MakeRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  return renderer ? renderer : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The window's surface when the desktop gives the window one (X11 does, Wayland does
// not): only the changed rectangles are copied, which costs little with or without a
// graphics card, and no OpenGL context is made, so a desktop without one does not load
// a software OpenGL renderer (tens of megabytes and a thread per core) only to put it
// away again. Else, or when the person asks for it, SDL's renderer.
std::unique_ptr<host::window::FrameOutput> OpenOutput(SDL_Window* window) {
  if (ChosenOutput() != OutputChoice::Renderer) {
    // The surface itself, not one that SDL backs with a renderer of its own. SDL settles
    // that with the first surface it makes; the setting is then left to the person again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    auto surface = host::window::MakeSurfaceOutput(window);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (surface) return surface;
  }
  SDL_Renderer* renderer = MakeRenderer(window);
  if (!renderer) return nullptr;
  return host::window::MakeRendererOutput(renderer);
}

class WindowFrontend final : public Frontend {
 public:
  WindowFrontend(FrontendOptions options, host::window::WindowSettings settings)
      : options_(std::move(options)),
        settings_(settings),
        recording_(options_.record, host::record::CaptureLook{options_.captureAspect, options_.monitor}) {}
  ~WindowFrontend() override { Shutdown(); }

  bool Open(std::string& error) override {
    std::string reason;
    if (!StartVideo(reason)) {
      error = OneLine("--display=window: " + reason);
      return false;
    }
    videoStarted_ = true;
    const bool opened = Screensaver() ? OpenForeign(reason) : OpenOwn(reason);
    if (opened) output_ = OpenOutput(window_);
    if (!opened || !output_) {
      error = OneLine("--display=window: " + (opened ? std::string("cannot draw in the window: ") + SDL_GetError()
                                                     : reason));
      Shutdown();
      return false;
    }
    host::window::WatchConnection(window_);
    connection_ = host::window::XConnectionWait::For(window_);
    blinkEpoch_ = Clock::now();
    lastActivity_ = blinkEpoch_;  // a new window: the desktop has much to tell at first
    output_->Refresh(picture_);  // black until the first picture
    return true;
  }

  void Close(const dos::Video&, const RunOutcome& outcome) override {
    // The run is over: from here on an X error about the window changes nothing.
    host::window::StopWatching();
    if (recording_.Active()) StopRecording();
    if (outcome.endedForAPerson && !Screensaver() && !closeRequested_ && !stop_ && !lost_ && output_) {
      KeepFinalScreen();
    }
    Shutdown();
  }

  void Present(const dos::Video& video, uint64_t clockMs) override {
    if (!output_ || lost_) return;
    recording_.Show(video, clockMs);
    // The run's host attaches its stage after Open: the window joins it at the first
    // present (its first take is whole).
    if (!picture_.Joined() && ShownStage()) picture_.Join(*ShownStage());
    shownCursorOn_ = CursorOn(Clock::now());
    Draw();
    // Drawing waited for the server's reply, and events that came before it may have been
    // read then, where the socket no longer tells of them: SDL looks at the next wake-up.
    pumpSoon_ = true;
    CheckConnection();
  }

  void PollInput(dos::Keyboard& keyboard) override {
    if (!output_ || lost_) return;
    const TimePoint now = Clock::now();
    if (now - lastLook_ >= PumpInterval) {
      lastLook_ = now;
      if (!connection_) {
        Pump(keyboard, false);
      } else {
        const bool arrived = SdlHoldsEvents() || connection_->Await({});
        if (arrived || now >= NextPump()) Pump(keyboard, arrived);
      }
      ShowNoteEnd(now);
    }
    Blink();
  }

  void WaitInput(std::optional<TimePoint> deadline, dos::Keyboard& keyboard) override {
    if (!output_ || lost_) return;
    const uint64_t typedBefore = keysTyped_;
    const TimePoint sliceEnd = Clock::now() + LongestWait;
    const TimePoint until = deadline ? std::min(*deadline, sliceEnd) : sliceEnd;
    if (!connection_) {
      WaitInSdl(until, typedBefore, keyboard);
      return;
    }
    // One wait on the X connection a wake-up; SDL reads the events when it has any.
    while (true) {
      TimePoint now = Clock::now();
      TimePoint wake = until;
      if (Active()) wake = std::min(wake, NextPump());
      if (picture_.Blinks()) wake = std::min(wake, NextBlink(now));
      const bool arrived = SdlHoldsEvents() || connection_->Await(wake - now);
      now = Clock::now();
      lastLook_ = now;
      if (arrived || now >= NextPump()) Pump(keyboard, arrived);
      ShowNoteEnd(now);
      Blink();
      if (keysTyped_ != typedBefore || stop_ || lost_ || now >= until) return;
    }
  }

  // A screensaver reads no keys either, but it runs until it is ended from outside: as a
  // display with a keyboard, the PC waits for keys without end instead of ending the run
  // an hour after the last scripted one.
  bool HasKeyboard() const override { return true; }

  std::optional<dos::StopRequest> TakeStopRequest() override {
    return stop_;
  }

 private:
  bool Screensaver() const { return settings_.Screensaver(); }
  // A screensaver's window says which window it draws into and how it was found.
  bool SaysItsChoice() const override { return Screensaver(); }

  // ---- waiting ----

  // Where the display cannot wait on the connection itself (Wayland): SDL's own wait, and
  // SDL's look at every wake-up, at most every PumpInterval.
  void WaitInSdl(TimePoint until, uint64_t typedBefore, dos::Keyboard& keyboard) {
    while (true) {
      PollInput(keyboard);
      if (keysTyped_ != typedBefore || stop_) return;
      const TimePoint now = Clock::now();
      if (now >= until) return;
      TimePoint wake = until;
      if (picture_.Blinks()) wake = std::min(wake, NextBlink(now));
      if (wake - now < PumpInterval) {
        // A short wait (the PC's 1 ms delays): a plain sleep, the events keep a moment.
        std::this_thread::sleep_until(wake);
        continue;
      }
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now);
      SDL_Event event;
      const bool arrived = SDL_WaitEventTimeout(&event, static_cast<int>(wait.count())) != 0;
      lastLook_ = Clock::now();
      if (arrived) {
        HandleEvent(event, keyboard);
        while (SDL_PollEvent(&event)) HandleEvent(event, keyboard);
      }
      CheckConnection();
    }
  }

  // SDL's look at the desktop: every event it finds is handled. `arrived`: the server had
  // sent something, which counts as activity even when SDL makes no event of it.
  void Pump(dos::Keyboard& keyboard, bool arrived) {
    lastPump_ = Clock::now();
    pumpSoon_ = false;
    bool any = arrived;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      HandleEvent(event, keyboard);
      any = true;
    }
    if (any) lastActivity_ = lastPump_;
    CheckConnection();
  }

  // Something came lately (see ActiveTime): SDL looks every PumpInterval.
  bool Active() const { return lastPump_ - lastActivity_ < ActiveTime; }

  // When SDL is to look next though the server sent nothing.
  TimePoint NextPump() const {
    if (pumpSoon_) return lastPump_;
    return lastPump_ + (Active() ? PumpInterval : IdlePumpInterval);
  }

  // Events that SDL made itself (a window's size set, full screen entered) wait in its
  // queue, where the X connection does not tell of them.
  static bool SdlHoldsEvents() { return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE; }

  void ShowNoteEnd(TimePoint now) {
    if (noteUntil_ && now >= *noteUntil_) ShowTitle({});
  }

  // ---- opening ----

  // The same picture as the desktop entry's icon; a window manager that shows none
  // loses nothing, so a failure here is not an error.
  void SetIcon() {
    const host::record::IndexedImage picture = icon::KaleidromeIcon();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 32,
                                                          SDL_PIXELFORMAT_RGB888);
    if (!surface) return;
    for (int y = 0; y < picture.height; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < picture.width; ++x) {
        const dos::Rgb colour = picture.palette[picture.pixels[static_cast<size_t>(y * picture.width + x)]];
        row[x] = SDL_MapRGB(surface->format, colour.r, colour.g, colour.b);
      }
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
  }

  // A window of our own, of the size that it keeps for the run, wholly on the desktop.
  bool OpenOwn(std::string& reason) {
    if (OnWayland()) return OpenOnWayland(reason);
    const SDL_Rect area = UsableArea();
    const Frame guess{FrameAllowanceY - FrameAllowanceX / 2, FrameAllowanceX / 2, FrameAllowanceX / 2,
                      FrameAllowanceX / 2};
    const Size size = RunSize(area, guess);
    const SDL_Point place = Place(area, guess, size);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(WindowTitle, place.x, place.y, size.width, size.height, flags);
    if (!window_) {
      reason = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    // Once the window manager has framed the window, the window is sized and placed
    // again for the frame's true size.
    // (In full screen there is no frame; the window's own size is for leaving it.)
    Frame frame;
    if (!settings_.fullscreen && FrameOf(frame)) {
      const Size exact = RunSize(area, frame);
      const SDL_Point exactPlace = Place(area, frame, exact);
      if (exact != size) SDL_SetWindowSize(window_, exact.width, exact.height);
      if (exactPlace.x != place.x || exactPlace.y != place.y) SDL_SetWindowPosition(window_, exactPlace.x, exactPlace.y);
    }
    fullscreen_ = settings_.fullscreen;
    SDL_SetWindowMinimumSize(window_, 160, 120);
    SetIcon();
    SDL_StartTextInput();
    return true;
  }

  static bool OnWayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string_view(driver) == "wayland";
  }

  // The output's size less room for panels, and for the title bar that libdecor draws
  // above the picture when the compositor draws no frames.
  static SDL_Rect WaylandRoom(const SDL_Rect& output) {
    const int panels = std::max(WaylandPanelAllowance, output.h / 10);
    return {output.x, output.y + panels, output.w - FrameAllowanceX, output.h - panels - FrameAllowanceY};
  }

  // The compositor places the window and sends its size in a configure event, which SDL
  // takes (a SIZE_CHANGED event, repainted as any other).
  bool OpenOnWayland(std::string& reason) {
    const Size size = RunSize(WaylandRoom(UsableArea()), Frame{});
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.width, size.height,
                               flags);
    if (!window_) {
      reason = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    fullscreen_ = settings_.fullscreen;
    SDL_SetWindowMinimumSize(window_, 160, 120);
    SetIcon();
    SDL_StartTextInput();
    return true;
  }

  // The frame around the window: none without a window manager; with one, what it tells
  // (SDL reads _NET_FRAME_EXTENTS as its events come), waited for a moment. False when
  // it did not tell.
  bool FrameOf(Frame& frame) {
    if (!host::window::WindowManagerRuns(window_)) return true;
    const TimePoint until = Clock::now() + FrameWait;
    do {
      SDL_PumpEvents();
      if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0 &&
          frame.top + frame.left + frame.bottom + frame.right > 0) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (Clock::now() < until);
    frame = {};
    return false;
  }

  // The window's inside for the run: --scale, else what fits the usable area less the frame.
  Size RunSize(const SDL_Rect& area, const Frame& frame) const {
    if (settings_.scale > 0) return host::window::ScaledSize(FirstPictureWidth, settings_.scale);
    const Size inside{area.w - frame.left - frame.right, area.h - frame.top - frame.bottom};
    const Size size = host::window::WindowSizeFor(inside);
    return size.width > 0 ? size : host::window::ScaledSize(FirstPictureWidth, 1);
  }

  // Centred in the usable area with its frame; its frame's top left corner kept on it.
  static SDL_Point Place(const SDL_Rect& area, const Frame& frame, Size size) {
    const int outerWidth = size.width + frame.left + frame.right;
    const int outerHeight = size.height + frame.top + frame.bottom;
    return {area.x + std::max(0, (area.w - outerWidth) / 2) + frame.left,
            area.y + std::max(0, (area.h - outerHeight) / 2) + frame.top};
  }

  // Another program's window: --window-id, XSCREENSAVER_WINDOW or the root window.
  bool OpenForeign(std::string& reason) {
    unsigned long id = settings_.windowId;
    if (id == 0) id = host::window::ScreensaverWindow(reason);
    if (id == 0 || !host::window::WindowExists(id, reason)) return false;
    if (options_.verbose) {
      const char* named = Environment("XSCREENSAVER_WINDOW");
      const char* display = Environment("DISPLAY");
      const std::string which = settings_.windowId != 0 ? "the X window" + Hex(id) + " (--window-id)"
                                : named ? "the X window" + Hex(id) + " that XSCREENSAVER_WINDOW names (--root)"
                                        : "the root window" + Hex(id) + " of the X display \"" +
                                              std::string(display ? display : "") + "\" (--root)";
      std::fprintf(stderr, "display: a screensaver drawn into %s\n", which.c_str());
    }
    window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(id)));
    if (!window_) {
      char hex[32];
      std::snprintf(hex, sizeof hex, "0x%lx", id);
      reason = std::string("cannot draw in the X window ") + hex + ": " + SDL_GetError();
      return false;
    }
    host::window::WatchForeignWindow(window_);
    return true;
  }

  // ---- events ----

  void HandleEvent(const SDL_Event& event, dos::Keyboard& keyboard) {
    switch (event.type) {
      case SDL_QUIT:
        if (!Screensaver()) RequestClose(keyboard);
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            if (!Screensaver()) RequestClose(keyboard);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: Repaint(); break;
          case SDL_WINDOWEVENT_EXPOSED: output_->Refresh(picture_); break;
          default: break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: Repaint(); break;
      case SDL_KEYDOWN:
        if (!Screensaver()) KeyDown(event.key, keyboard);
        break;
      case SDL_TEXTINPUT:
        if (Screensaver()) break;
        if (swallowText_) {
          swallowText_ = false;
          break;
        }
        for (const PcKey key : host::window::TranslateText(event.text.text)) Type(keyboard, key);
        break;
      default: break;
    }
  }

  void KeyDown(const SDL_KeyboardEvent& key, dos::Keyboard& keyboard) {
    const SDL_Keysym& keysym = key.keysym;
    const host::window::KeyPress press = host::window::TranslateKeyDown(keysym.sym, keysym.scancode, keysym.mod);
    swallowText_ = press.swallowText;
    switch (press.action) {
      case host::window::KeyPress::Action::Type: Type(keyboard, press.key); break;
      case host::window::KeyPress::Action::ToggleFullscreen: ToggleFullscreen(); break;
      case host::window::KeyPress::Action::Screenshot:
        if (key.repeat) break;
        // The request SIGUSR1 makes: taken at the PC's next synchronisation point.
        std::raise(SIGUSR1);
        ShowTitle("screenshot taken", TitleNoteTime);
        break;
      case host::window::KeyPress::Action::ToggleRecording:
        if (key.repeat) break;
        recording_.Active() ? StopRecording() : StartRecording();
        break;
      case host::window::KeyPress::Action::None: break;
    }
  }

  void Type(dos::Keyboard& keyboard, PcKey key) {
    keyboard.Type(key);
    ++keysTyped_;
  }

  void RequestClose(dos::Keyboard& keyboard) {
    if (closeRequested_) {
      if (!stop_) stop_ = dos::StopRequest{dos::EndReason::Exit, 0};
      return;
    }
    closeRequested_ = true;
    Type(keyboard, KeyForSpecial(SpecialKey::Escape));
  }

  // The desktop or the window went away: the machine is asked to end the run with
  // status 3, and the outputs are written; no more is asked of the connection.
  void CheckConnection() {
    if (lost_) return;
    std::string failure;
    if (host::window::ConnectionLost()) {
      const char* name = Environment("DISPLAY");
      failure = std::string("the connection to the X display \"") + (name ? name : "") + "\" was lost";
    } else if (!host::window::WindowGone(failure)) {
      return;
    }
    lost_ = true;
    std::fprintf(stderr, "kaleidrome: --display=window: %s\n", OneLine(failure).c_str());
    std::fflush(stderr);
    stop_ = dos::StopRequest{dos::EndReason::Exit, 3};
  }

  // The final screen stays until the person is done with it. A signal that ends runs
  // ends this wait too.
  void KeepFinalScreen() {
    ShowTitle("ended: a key, a click or closing the window quits");
    while (signals::EndSignal() == 0 && !lost_) {
      SDL_Event event;
      const TimePoint now = Clock::now();
      TimePoint wake = now + LongestWait;
      if (picture_.Blinks()) wake = std::min(wake, NextBlink(now));
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now);
      if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max<int64_t>(wait.count(), 1))) != 0) {
        do {
          if (DismissesFinalScreen(event)) return;
        } while (SDL_PollEvent(&event));
      }
      Blink();
      CheckConnection();
    }
  }

  // True for what ends KeepFinalScreen: a key (not a modifier alone, nor one of the
  // window's own keys, which do their work as ever), a click, a close.
  bool DismissesFinalScreen(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
      case SDL_MOUSEBUTTONDOWN: return true;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return true;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Repaint();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) output_->Refresh(picture_);
        return false;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: Repaint(); return false;
      case SDL_KEYDOWN: {
        const SDL_Keysym& keysym = event.key.keysym;
        if (event.key.repeat || IsModifier(keysym.sym)) return false;
        switch (host::window::TranslateKeyDown(keysym.sym, keysym.scancode, keysym.mod).action) {
          case host::window::KeyPress::Action::ToggleFullscreen: ToggleFullscreen(); return false;
          case host::window::KeyPress::Action::Screenshot:
            std::raise(SIGUSR1);
            return false;
          case host::window::KeyPress::Action::ToggleRecording: return false;
          default: return true;
        }
      }
      default: return false;
    }
  }

  static bool IsModifier(SDL_Keycode key) {
    switch (key) {
      case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LALT: case SDLK_RALT:
      case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR:
      case SDLK_SCROLLLOCK:
        return true;
      default:
        return false;
    }
  }

  // ---- host keys ----

  void StartRecording() {
    std::string error;
    recording_.SetStage(ShownStage());
    if (!recording_.Start(error)) {
      std::fprintf(stderr, "kaleidrome: recording: %s\n", OneLine(error).c_str());
      ShowTitle("cannot record", TitleNoteTime);
      return;
    }
    ShowTitle("recording " + recording_.Path() + " (Ctrl+Alt+R stops)");
  }

  void StopRecording() {
    std::string error;
    const bool saved = recording_.Stop(error);
    if (!saved) std::fprintf(stderr, "kaleidrome: recording: %s\n", OneLine(error).c_str());
    if (window_ && !lost_) ShowTitle(saved ? "saved " + recording_.Path() : "recording failed", TitleNoteTime);
  }

  // The title with a note after it, for `time` or until the next note; none: the title.
  void ShowTitle(const std::string& note, std::optional<std::chrono::milliseconds> time = std::nullopt) {
    if (Screensaver() || !window_) return;
    const std::string title = note.empty() ? std::string(WindowTitle) : std::string(WindowTitle) + " - " + note;
    SDL_SetWindowTitle(window_, title.c_str());
    noteUntil_.reset();
    if (!note.empty() && time) noteUntil_ = Clock::now() + *time;
    if (note.empty() && recording_.Active()) ShowTitle("recording " + recording_.Path() + " (Ctrl+Alt+R stops)");
  }

  void ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }

  // ---- drawing ----

  bool CursorOn(TimePoint now) const {
    return dos::CursorBlinkOn(std::chrono::duration_cast<std::chrono::milliseconds>(now - blinkEpoch_).count());
  }

  TimePoint NextBlink(TimePoint now) const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - blinkEpoch_).count();
    return blinkEpoch_ + std::chrono::milliseconds(dos::NextCursorBlinkMs(elapsed));
  }

  // What changed on the stage since the window last looked, at the blink phase shown
  // now, into the output.
  void Draw() {
    picture_.Update(output_->PixelSize(), shownCursorOn_);
    output_->Show(picture_);
  }

  void Blink() {
    if (!picture_.Blinks()) return;
    const bool on = CursorOn(Clock::now());
    if (on == shownCursorOn_) return;
    shownCursorOn_ = on;
    Draw();
  }

  // The window's size changed or the texture was lost: the picture is drawn anew.
  void Repaint() {
    output_->Invalidate();
    picture_.Update(output_->PixelSize(), shownCursorOn_);
    if (!picture_.HasPicture()) {
      output_->Refresh(picture_);
      return;
    }
    output_->Show(picture_);
  }

  void Shutdown() {
    if (lost_) {
      // SDL's teardown waits for the server's replies (the window's unmapping), which a
      // lost server never sends: everything is left to the process's end.
      (void)output_.release();
      window_ = nullptr;
      videoStarted_ = false;
      return;
    }
    output_.reset();
    connection_.reset();
    if (window_) {
      if (!Screensaver()) SDL_StopTextInput();
      SDL_DestroyWindow(window_);
    }
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
  }

  FrontendOptions options_;
  host::window::WindowSettings settings_;
  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<host::window::FrameOutput> output_;
  bool fullscreen_ = false;
  bool lost_ = false;
  host::window::PlacedFrame picture_;  // the stage's frame as the window shows it
  TimePoint blinkEpoch_;
  std::unique_ptr<host::window::XConnectionWait> connection_;  // none off X11: SDL waits itself
  TimePoint lastLook_;      // the last look at the desktop (a poll of the socket or SDL's)
  TimePoint lastPump_;      // the last time SDL read the events
  TimePoint lastActivity_;  // the last look that found anything
  bool pumpSoon_ = false;   // SDL is to look at the next chance
  bool shownCursorOn_ = true;
  bool swallowText_ = false;
  bool closeRequested_ = false;
  std::optional<dos::StopRequest> stop_;  // asked of the machine at its next look
  uint64_t keysTyped_ = 0;
  host::window::KeyRecording recording_;
  std::optional<TimePoint> noteUntil_;
};

std::unique_ptr<Frontend> MakeWindowFrontend(const FrontendOptions& options, const std::any& settings) {
  return std::make_unique<WindowFrontend>(options, SettingsOf<host::window::WindowSettings>(settings));
}

bool DesktopAvailable(std::string& reason) {
  // A desktop named in the environment may be gone (a stale DISPLAY): connect to see.
  std::string passedOver;
  if (!StartVideo(reason, &passedOver)) {
    // Another display is looked for: a compositor that looked usable and is not is said.
    if (!passedOver.empty()) SayPassedOver(passedOver + "; another display is looked for");
    return false;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

}  // namespace

// Named, the window is opened without asking first: Open says why it cannot be.
FrontendEntry WindowFrontendEntry() {
  FrontendEntry entry;
  entry.name = "window";
  entry.available = DesktopAvailable;
  entry.make = MakeWindowFrontend;
  entry.automatic = true;
  entry.needs = "graphical desktop";
  entry.options = &host::window::WindowOptions();
  return entry;
}

}  // namespace host
