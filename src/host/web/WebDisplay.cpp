// The web display. The demo's code runs on the browser's one thread; every wait of the
// PC (a delay, a blocking key read) unwinds the stack through ASYNCIFY and hands the
// thread back to the browser, which paints, takes key presses and wakes the PC again.
//
//   Present -> (marked) -> WaitInput: DrawScreen -> page.present (putImageData)
//   page keydown -> page queue -> PollInput/WaitInput: PcKeyForDom -> keyboard
//   WaitInput(deadline) -> page.waitInput(ms): a timer, or a key, whichever is first
//   Now() -> the page's time, which stands still while the page is hidden, so the PC's
//            clock does too and goes on from there when the page is shown again
//
// The screen is drawn when the PC gives the browser its turn, not at every change: the
// browser could not show the changes in between anyway. The page object (Module.page,
// page.js) owns the canvas and the key queue; this file only talks to it.
#include "host/web/WebDisplay.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "host/web/DomKeys.h"
#include "host/web/Frame.h"
#include "platform/dos/TextScreen.h"

// ---- the page's side (page.js) ------------------------------------------------------

// clang-format off
// `clockMs`: the PC's clock when the screen last changed; `text`: the picture is the
// text screen (the page scales it by whole numbers).
EM_JS(void, JsPresent, (const uint8_t* rgba, int width, int height, double clockMs, int text), {
  Module.page.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, clockMs, text !== 0);
});

// What the page keeps up to date in the module's memory, so that the PC's many short
// pauses and key polls read it without a call into the page: how the page's clock stands
// (the hidden time it leaves out, and the page time it stopped at while hidden, else -1)
// and how many key presses wait in its queue.
struct SharedCells {
  double hiddenMs = 0;
  double stoppedAtMs = -1;
  int32_t queuedKeys = 0;
};
SharedCells Shared;

EM_JS(void, JsShare, (double* hiddenMs, double* stoppedAtMs, int32_t* queuedKeys), {
  Module.page.share({
    clock: (hidden, stoppedAt) => {
      HEAPF64[hiddenMs >> 3] = hidden;
      HEAPF64[stoppedAtMs >> 3] = stoppedAt;
    },
    queued: (count) => {
      HEAP32[queuedKeys >> 2] = count;
    },
  });
});

// The next key press from the page's queue: its modifiers (1 Shift, 2 Ctrl, 4 Alt), its
// DOM key and code written into the buffers; -1 when the queue is empty.
EM_JS(int, JsTakeKey, (char* key, int keySize, char* code, int codeSize), {
  const press = Module.page.takeKey();
  if (!press) return -1;
  stringToUTF8(press.key, key, keySize);
  stringToUTF8(press.code, code, codeSize);
  return (press.shift ? 1 : 0) | (press.ctrl ? 2 : 0) | (press.alt ? 4 : 0);
});

// Gives the browser its turn for `ms` milliseconds (none: until a key), or less when a
// key press arrives.
EM_ASYNC_JS(void, JsWaitInput, (double ms), {
  await Module.page.waitInput(ms);
});

EM_JS(void, JsRunEnded, (int status, const char* reason), {
  Module.page.runEnded(status, UTF8ToString(reason));
});

EM_JS(int, JsRestartRequested, (), {
  return Module.page.restartRequested() ? 1 : 0;
});

EM_JS(char*, JsPageQuery, (), {
  return allocateUTF8(Module.page.query || "");
});

EM_JS(void, JsShowError, (const char* message), {
  Module.page.showError(UTF8ToString(message));
});
// clang-format on

namespace web {

namespace {

// DOM key and code names are short ("ArrowRight", "NumpadMultiply").
constexpr int KeyNameSize = 64;

class PageDisplay final : public WebDisplay {
 public:
  explicit PageDisplay(host::MonitorChoice monitor) : monitor_(monitor) {}

  bool Open(std::string&) override {
    JsShare(&Shared.hiddenMs, &Shared.stoppedAtMs, &Shared.queuedKeys);
    blinkEpoch_ = Now();
    return true;
  }

  // The page's time (page.js's clockMs): the time since the page was opened less the
  // time it was hidden.
  TimePoint Now() override {
    const double ms = Shared.stoppedAtMs >= 0 ? Shared.stoppedAtMs : emscripten_get_now() - Shared.hiddenMs;
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double, std::milli>(ms)));
  }

  void Close(const dos::Video& finalScreen, const host::RunOutcome& outcome) override {
    video_ = &finalScreen;
    changed_ = true;
    Present(Now());
    JsRunEnded(outcome.status, dos::EndReasonName(outcome.reason));
  }

  void Present(const dos::Video& video, uint64_t clockMs) override {
    video_ = &video;
    changed_ = true;
    changedAtMs_ = clockMs;
  }

  void PollInput(dos::Keyboard& keyboard) override { TakeKeys(keyboard); }

  bool HasKeyboard() const override { return true; }

  void WaitInput(std::optional<TimePoint> deadline, dos::Keyboard& keyboard) override {
    if (TakeKeys(keyboard)) return;
    const TimePoint now = Now();
    Present(now);
    std::optional<TimePoint> wake = deadline;
    if (video_ && dos::CursorBlinks(*video_)) wake = std::min(wake.value_or(TimePoint::max()), NextBlink(now));
    double ms = -1;  // no limit
    if (wake) ms = std::max(0.0, std::chrono::duration<double, std::milli>(*wake - now).count());
    JsWaitInput(ms);
    TakeKeys(keyboard);
  }

  void Linger(const dos::Video& finalScreen) override {
    video_ = &finalScreen;
    while (!JsRestartRequested()) {
      const TimePoint now = Now();
      Present(now);
      const bool blinks = dos::CursorBlinks(finalScreen);
      const double ms =
          blinks ? std::chrono::duration<double, std::milli>(NextBlink(now) - now).count() : -1;
      JsWaitInput(ms);
      // Keys typed now belong to the page (Enter restarts), not to the ended run.
      char key[KeyNameSize];
      char code[KeyNameSize];
      while (JsTakeKey(key, KeyNameSize, code, KeyNameSize) >= 0) {
      }
    }
  }

 private:
  // Types the page's queued key presses; true when any reached the keyboard.
  bool TakeKeys(dos::Keyboard& keyboard) {
    if (Shared.queuedKeys == 0) return false;  // the common case, without a call into the page
    bool typed = false;
    char key[KeyNameSize];
    char code[KeyNameSize];
    int modifiers = 0;
    while ((modifiers = JsTakeKey(key, KeyNameSize, code, KeyNameSize)) >= 0) {
      const DomKey press{key, code, {(modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0}};
      if (const std::optional<host::PcKey> pcKey = PcKeyForDom(press)) {
        keyboard.Type(*pcKey);
        typed = true;
      }
    }
    return typed;
  }

  bool CursorPhase(TimePoint now) const {
    return dos::CursorBlinkOn(std::chrono::duration_cast<std::chrono::milliseconds>(now - blinkEpoch_).count());
  }

  TimePoint NextBlink(TimePoint now) const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - blinkEpoch_).count();
    return blinkEpoch_ + std::chrono::milliseconds(dos::NextCursorBlinkMs(elapsed));
  }

  // Draws and shows the screen if it changed or its cursor blinked since it was shown.
  void Present(TimePoint now) {
    if (!video_) return;
    const bool phase = CursorPhase(now);
    const bool blinked = dos::CursorBlinks(*video_) && phase != shownPhase_;
    if (!changed_ && !blinked) return;
    DrawScreen(*video_, phase, frame_, monitor_);
    shownPhase_ = phase;
    changed_ = false;
    JsPresent(frame_.rgba.data(), frame_.width, frame_.height, static_cast<double>(changedAtMs_),
              video_->Graphics() ? 0 : 1);
  }

  host::MonitorChoice monitor_;
  const dos::Video* video_ = nullptr;
  bool changed_ = false;
  bool shownPhase_ = true;
  uint64_t changedAtMs_ = 0;
  TimePoint blinkEpoch_;
  RgbaFrame frame_;
};

}  // namespace

std::unique_ptr<WebDisplay> MakeWebDisplay(host::MonitorChoice monitor) {
  return std::make_unique<PageDisplay>(monitor);
}

std::string PageQuery() {
  char* text = JsPageQuery();
  std::string query(text);
  free(text);
  return query;
}

void ShowPageError(const std::string& message) { JsShowError(message.c_str()); }

}  // namespace web
