// The window display: the PC's screen in a desktop window through SDL2, the person's keys
// into the PC's keyboard.
//
//   Present --> ScreenPicture --> StretchedFrame (changed rows) --> FrameOutput
//   WaitInput/PollInput --> SDL events --> keys (SdlKeys) | resize, expose | close | blink
//
// Everything runs on the PC's one thread, at its synchronisation points: the window
// only handles its events while the PC waits or polls the keyboard, which it does at
// least every figure. A frame is presented when the picture changed, when the window
// was resized or uncovered, and when the text cursor blinks.
//
// Closing the window types Esc, so the demo ends its own way (summary, pause, exit 0);
// a second close while it ends asks the machine to stop the run at once, with status 0.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "host/Displays.h"
#include "host/window/FrameOutput.h"
#include "host/window/ScreenPicture.h"
#include "host/window/SdlKeys.h"
#include "host/window/StretchedFrame.h"
#include "host/window/ViewGeometry.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;
using window::Rect;
using window::Size;

constexpr const char* WindowTitle = "Kaleidrome Figures Revue";
// The text screen is what the PC shows first: 80 columns of 8 pixels.
constexpr int FirstPictureWidth = dos::TextColumns * 8;
// A wait returns at least this often, so that the PC sees a signal soon after it came:
// SDL's event wait does not return early for one.
constexpr auto LongestWait = std::chrono::milliseconds(50);
// The window's events are looked at no more often than this: the PC polls its keyboard
// and waits 1 ms at a time in places, and asking the desktop each time would cost more
// than the demo itself. A key waits at most this long.
constexpr auto PumpInterval = std::chrono::milliseconds(8);
// Room left on the desktop for the window's frame and title when it is fitted.
constexpr int FrameAllowanceX = 16;
constexpr int FrameAllowanceY = 48;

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

// Starts SDL's video on the desktop that the environment names: Wayland first, then X11.
// SDL would otherwise fall back to its off-screen driver and "open" a window that nobody
// sees. SDL_VIDEODRIVER, when set, is the user's own choice and is taken as it is.
bool StartVideo(std::string& reason) {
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
  if (wayland) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    reason = std::string("cannot connect to the Wayland display \"") + wayland + "\"";
  }
  if (x11) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    reason = std::string("cannot connect to the X display \"") + x11 + "\"";
  }
  return false;
}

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
std::unique_ptr<window::FrameOutput> OpenOutput(SDL_Window* window) {
  if (ChosenOutput() != OutputChoice::Renderer) {
    // The surface itself, not one that SDL backs with a renderer of its own. SDL settles
    // that with the first surface it makes; the setting is then left to the person again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    auto surface = window::MakeSurfaceOutput(window);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (surface) return surface;
  }
  SDL_Renderer* renderer = MakeRenderer(window);
  if (!renderer) return nullptr;
  return window::MakeRendererOutput(renderer);
}

class WindowDisplay final : public Display {
 public:
  explicit WindowDisplay(DisplayOptions options) : options_(options) {}
  ~WindowDisplay() override { Shutdown(); }

  bool Open(std::string& error) override {
    std::string reason;
    if (!StartVideo(reason)) {
      error = OneLine("--display=window: " + reason);
      return false;
    }
    videoStarted_ = true;
    modeWidth_ = FirstPictureWidth;
    const Size size = WindowSizeFor(modeWidth_);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                               size.height, flags);
    if (window_) output_ = OpenOutput(window_);
    if (!window_ || !output_) {
      error = OneLine(std::string("--display=window: cannot open a window: ") + SDL_GetError());
      Shutdown();
      return false;
    }
    fullscreen_ = options_.fullscreen;
    requestedSize_ = size;
    SDL_SetWindowMinimumSize(window_, 160, 120);
    SDL_StartTextInput();
    blinkEpoch_ = Clock::now();
    rect_ = window::PictureRect(modeWidth_, output_->PixelSize());
    output_->Refresh(frame_, rect_);
    return true;
  }

  void Close(const dos::Video&, const RunOutcome&) override { Shutdown(); }

  void Present(const dos::Video& video, uint64_t) override {
    if (!output_) return;
    picture_.Capture(video);
    if (picture_.Width() != modeWidth_) {
      modeWidth_ = picture_.Width();
      FitWindowToMode();
    }
    rect_ = window::PictureRect(modeWidth_, output_->PixelSize());
    shownCursorOn_ = CursorOn(Clock::now());
    output_->Show(frame_, rect_, frame_.Update(picture_.View(shownCursorOn_), rect_.height));
  }

  void PollInput(dos::Keyboard& keyboard) override {
    if (!output_) return;
    const TimePoint now = Clock::now();
    if (now - lastPump_ >= PumpInterval) {
      lastPump_ = now;
      SDL_Event event;
      while (SDL_PollEvent(&event)) HandleEvent(event, keyboard);
    }
    Blink();
  }

  void WaitInput(std::optional<TimePoint> deadline, dos::Keyboard& keyboard) override {
    if (!output_) return;
    const uint64_t typedBefore = keysTyped_;
    const TimePoint sliceEnd = Clock::now() + LongestWait;
    const TimePoint until = deadline ? std::min(*deadline, sliceEnd) : sliceEnd;
    while (true) {
      PollInput(keyboard);
      if (keysTyped_ != typedBefore || stopRequested_) return;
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
      lastPump_ = Clock::now();
      if (arrived) {
        HandleEvent(event, keyboard);
        while (SDL_PollEvent(&event)) HandleEvent(event, keyboard);
      }
    }
  }

  bool HasKeyboard() const override { return true; }

  std::optional<dos::StopRequest> TakeStopRequest() override {
    if (!stopRequested_) return std::nullopt;
    return dos::StopRequest{dos::EndReason::Exit, 0};
  }

 private:
  // ---- events ----

  void HandleEvent(const SDL_Event& event, dos::Keyboard& keyboard) {
    switch (event.type) {
      case SDL_QUIT: RequestClose(keyboard); break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: RequestClose(keyboard); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: Resized(); break;
          case SDL_WINDOWEVENT_EXPOSED: output_->Refresh(frame_, rect_); break;
          default: break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: Repaint(); break;
      case SDL_KEYDOWN: KeyDown(event.key.keysym, keyboard); break;
      case SDL_TEXTINPUT:
        if (swallowText_) {
          swallowText_ = false;
          break;
        }
        for (const PcKey key : window::TranslateText(event.text.text)) Type(keyboard, key);
        break;
      default: break;
    }
  }

  void KeyDown(const SDL_Keysym& keysym, dos::Keyboard& keyboard) {
    const window::KeyPress press = window::TranslateKeyDown(keysym.sym, keysym.scancode, keysym.mod);
    swallowText_ = press.swallowText;
    switch (press.action) {
      case window::KeyPress::Action::Type: Type(keyboard, press.key); break;
      case window::KeyPress::Action::ToggleFullscreen: ToggleFullscreen(); break;
      case window::KeyPress::Action::None: break;
    }
  }

  void Type(dos::Keyboard& keyboard, PcKey key) {
    keyboard.Type(key);
    ++keysTyped_;
  }

  void RequestClose(dos::Keyboard& keyboard) {
    if (closeRequested_) {
      stopRequested_ = true;
      return;
    }
    closeRequested_ = true;
    Type(keyboard, KeyForSpecial(SpecialKey::Escape));
  }

  // ---- window size ----

  Size WindowSizeFor(int sourceWidth) const {
    if (options_.scale > 0) return window::ScaledSize(sourceWidth, options_.scale);
    Size area{sourceWidth, window::MonitorHeight(sourceWidth)};
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      area = {usable.w - FrameAllowanceX, usable.h - FrameAllowanceY};
    }
    return window::ScaledSize(sourceWidth, window::FitScale(sourceWidth, area));
  }

  // A mode of another width came: the window takes its size for it, unless the person
  // sized the window or it fills the screen.
  void FitWindowToMode() {
    if (fullscreen_ || userSized_) return;
    const Size size = WindowSizeFor(modeWidth_);
    if (size == requestedSize_) return;
    requestedSize_ = size;
    SDL_SetWindowSize(window_, size.width, size.height);
  }

  void Resized() {
    Size size;
    SDL_GetWindowSize(window_, &size.width, &size.height);
    if (!fullscreen_ && size != requestedSize_) userSized_ = true;
    Repaint();
  }

  void ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }

  // ---- drawing ----

  bool CursorOn(TimePoint now) const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - blinkEpoch_).count();
    return (elapsed / window::CursorBlinkHalfPeriodMs) % 2 == 0;
  }

  TimePoint NextBlink(TimePoint now) const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - blinkEpoch_).count();
    const auto phases = elapsed / window::CursorBlinkHalfPeriodMs + 1;
    return blinkEpoch_ + std::chrono::milliseconds(phases * window::CursorBlinkHalfPeriodMs);
  }

  void Blink() {
    if (!picture_.Blinks()) return;
    const bool on = CursorOn(Clock::now());
    if (on == shownCursorOn_) return;
    shownCursorOn_ = on;
    output_->Show(frame_, rect_, frame_.Update(picture_.View(on), rect_.height));
  }

  // The window's size changed or the texture was lost: the picture is drawn anew.
  void Repaint() {
    output_->Invalidate();
    rect_ = window::PictureRect(modeWidth_, output_->PixelSize());
    if (!frame_.HasPicture()) {
      output_->Refresh(frame_, rect_);
      return;
    }
    if (rect_.height != frame_.Height()) frame_.Restretch(rect_.height);
    output_->Show(frame_, rect_, {0, frame_.Height()});
  }

  void Shutdown() {
    output_.reset();
    if (window_) {
      SDL_StopTextInput();
      SDL_DestroyWindow(window_);
    }
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
  }

  DisplayOptions options_;
  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<window::FrameOutput> output_;
  Size requestedSize_;
  bool fullscreen_ = false;
  bool userSized_ = false;
  int modeWidth_ = FirstPictureWidth;
  Rect rect_;
  window::ScreenPicture picture_;
  window::StretchedFrame frame_;
  TimePoint blinkEpoch_;
  TimePoint lastPump_;
  bool shownCursorOn_ = true;
  bool swallowText_ = false;
  bool closeRequested_ = false;
  bool stopRequested_ = false;
  uint64_t keysTyped_ = 0;
};

std::unique_ptr<Display> MakeWindowDisplay(const DisplayOptions& options) {
  return std::make_unique<WindowDisplay>(options);
}

bool DesktopAvailable(std::string& reason) {
  // A desktop named in the environment may be gone (a stale DISPLAY): connect to see.
  if (!StartVideo(reason)) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

}  // namespace

// Named, the window is opened without asking first: Open says why it cannot be.
DisplayEntry WindowDisplayEntry() {
  DisplayEntry entry;
  entry.name = "window";
  entry.available = DesktopAvailable;
  entry.make = MakeWindowDisplay;
  entry.automatic = true;
  return entry;
}

}  // namespace host
