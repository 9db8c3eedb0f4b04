// The web display. The demo's code runs on the browser's one thread; every wait of the
// PC (a delay, a blocking key read) unwinds the stack through ASYNCIFY and hands the
// thread back to the browser, which paints, takes key presses and wakes the PC again.
//
//   Present -> the stage -> WaitInput: Take (the changes at the blink phase shown) ->
//            Scaler::Reach (the canvas rectangles they reach) -> Scale those into the
//            canvas's RGBA -> page.present (putImageData of those rectangles only)
//   page keydown -> page queue -> PollInput/WaitInput: PcKeyForDom -> keyboard
//   WaitInput(deadline) -> page.waitInput(ms): a timer, or a key, whichever is first
//   Now() -> the page's time, which stands still while the page is hidden or paused,
//            so the PC's clock does too and goes on from there afterwards
//   a new run asked for -> the restart cell -> every wait returns at once and the
//            machine's stop request ends the run (Machine::EndAt), as a signal would
//
// The screen is drawn when the PC gives the browser its turn, not at every change: the
// browser could not show the changes in between anyway; the stage gathers them. The
// canvas is drawn at its own size in device pixels (what the page tells, else the
// frame's own size), the frame filling it by the shared scaler's area averaging, so the
// browser shows it without scaling it again. The page object (Module.page, page.js) owns
// the canvas and the key queue; this file only talks to it.
#include "host/web/WebFrontend.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "host/record/GifRecorder.h"
#include "host/stage/Scaler.h"
#include "host/web/DomKeys.h"
#include "host/web/ScreenGuide.h"
#include "platform/dos/TextScreen.h"

// ---- the page's side (page.js) ------------------------------------------------------

// clang-format off
// `rgba`: the canvas's picture, width x height; `areas`: `areaCount` rectangles of it
// (x, y, width, height) that changed; `frameWidth` x `frameHeight`: the PC's screen's own
// resolution; `clockMs`: the PC's clock when the screen last changed; `text`: the
// picture is the text screen.
EM_JS(void, JsPresent, (const uint8_t* rgba, int width, int height, const int32_t* areas, int areaCount,
                        int frameWidth, int frameHeight, double clockMs, int text), {
  const rects = [];
  for (let i = 0, at = areas >> 2; i < areaCount; ++i, at += 4) {
    rects.push([HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]]);
  }
  Module.page.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, rects, frameWidth, frameHeight,
                      clockMs, text !== 0);
});

// The demo's screen changed to another (ScreenGuide.h): the page's status and keys.
EM_JS(void, JsScreen, (const char* name), {
  Module.page.screen(UTF8ToString(name));
});

// What the page keeps up to date in the module's memory, so that the PC's many short
// pauses and key polls read it without a call into the page: how the page's clock stands
// (the time it leaves out, and the page time it stopped at while hidden or paused, else
// -1), how many key presses wait in its queue, whether a new run replaces this one, and
// the canvas's size in device pixels, which the picture is to be drawn at.
struct SharedCells {
  double hiddenMs = 0;
  double stoppedAtMs = -1;
  int32_t queuedKeys = 0;
  int32_t restart = 0;
  int32_t canvasWidth = 0;
  int32_t canvasHeight = 0;
};
SharedCells Shared;

EM_JS(void, JsShare, (double* hiddenMs, double* stoppedAtMs, int32_t* queuedKeys, int32_t* restart, int32_t* canvas), {
  Module.page.share({
    clock: (hidden, stoppedAt) => {
      HEAPF64[hiddenMs >> 3] = hidden;
      HEAPF64[stoppedAtMs >> 3] = stoppedAt;
    },
    queued: (count) => {
      HEAP32[queuedKeys >> 2] = count;
    },
    restart: () => {
      HEAP32[restart >> 2] = 1;
    },
    canvas: (width, height) => {
      HEAP32[canvas >> 2] = width;
      HEAP32[(canvas >> 2) + 1] = height;
    },
    canvasSize: () => [HEAP32[canvas >> 2], HEAP32[(canvas >> 2) + 1]],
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

EM_JS(char*, JsPageQuery, (), {
  return allocateUTF8(Module.page.query || "");
});

EM_JS(void, JsShowError, (const char* message), {
  Module.page.showError(UTF8ToString(message));
});
// clang-format on

namespace host::web {

namespace {

// DOM key and code names are short ("ArrowRight", "NumpadMultiply").
constexpr int KeyNameSize = 64;

// A run replaced by a new one ends as the command's run ends on SIGTERM.
constexpr int ReplacedStatus = 128 + 15;

class PageFrontend final : public WebFrontend {
 public:
  explicit PageFrontend(host::record::CaptureLook look) : look_(look) {}

  bool Open(std::string&) override {
    JsShare(&Shared.hiddenMs, &Shared.stoppedAtMs, &Shared.queuedKeys, &Shared.restart, &Shared.canvasWidth);
    blinkEpoch_ = Now();
    return true;
  }

  // The page's time (page.js's clockMs): the time since the page was opened less the
  // time it was hidden or paused.
  TimePoint Now() override {
    const double ms = Shared.stoppedAtMs >= 0 ? Shared.stoppedAtMs : emscripten_get_now() - Shared.hiddenMs;
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double, std::milli>(ms)));
  }

  void Close(const dos::Video& finalScreen, const host::RunOutcome& outcome) override {
    video_ = &finalScreen;
    guide_.Ended();
    Present(Now());
    JsRunEnded(outcome.status, dos::EndReasonName(outcome.reason));
  }

  void Present(const dos::Video& video, uint64_t clockMs) override {
    video_ = &video;
    changedAtMs_ = clockMs;
    changedAt_ = Now();
    if (recorder_) recorder_->ShowScreen(video, clockMs);
  }

  // Keys typed once a new run has been asked for belong to that run.
  void PollInput(dos::Keyboard& keyboard) override {
    if (!Shared.restart) TakeKeys(keyboard);
  }

  bool HasKeyboard() const override { return true; }

  void WaitInput(std::optional<TimePoint> deadline, dos::Keyboard& keyboard) override {
    // The machine asks for its stop request as soon as this returns.
    if (Shared.restart) return;
    if (TakeKeys(keyboard)) return;
    const TimePoint now = Now();
    if (video_) {
      std::optional<double> span;
      if (deadline) span = std::chrono::duration<double, std::milli>(*deadline - now).count();
      guide_.Waits(*video_, span, deadline && deadline == lastDeadline_);
    }
    lastDeadline_ = deadline;
    Present(now);
    std::optional<TimePoint> wake = deadline;
    if (Blinks()) wake = std::min(wake.value_or(TimePoint::max()), NextBlink(now));
    double ms = -1;  // no limit
    if (wake) ms = std::max(0.0, std::chrono::duration<double, std::milli>(*wake - now).count());
    JsWaitInput(ms);
    if (!Shared.restart) TakeKeys(keyboard);
  }

  std::optional<dos::StopRequest> TakeStopRequest() override {
    if (!Shared.restart) return std::nullopt;
    return dos::StopRequest{dos::EndReason::Signal, ReplacedStatus};
  }

  // The run's host (and its stage) outlive the run here: WebMain keeps the run until this
  // returns.
  void Linger(const dos::Video& finalScreen) override {
    video_ = &finalScreen;
    while (!Shared.restart) {
      const TimePoint now = Now();
      Present(now);
      const double ms = Blinks() ? std::chrono::duration<double, std::milli>(NextBlink(now) - now).count() : -1;
      JsWaitInput(ms);
      // Keys typed now belong to the page (Enter restarts), not to the ended run.
      char key[KeyNameSize];
      char code[KeyNameSize];
      while (JsTakeKey(key, KeyNameSize, code, KeyNameSize) >= 0) {
      }
    }
    if (recorder_) {
      std::string ignored;
      StopRecording(ignored);
    }
  }

  const RgbaFrame& Screenshot() override {
    if (video_) DrawCapture(*video_, look_, true, shot_);
    return shot_;
  }

  bool StartRecording() override {
    if (recorder_) return false;
    recorder_ = std::make_unique<host::record::GifRecorder>(look_);
    recorder_->OpenInMemory(recording_, "the recording");
    // The recorder takes its frames from the run's stage, from the screen shown now on.
    if (host::stage::Stage* stage = ShownStage()) recorder_->AttachStage(*stage);
    if (video_) recorder_->ShowScreen(*video_, PcClockNow());
    return true;
  }

  std::string StopRecording(std::string& error) override {
    if (!recorder_) {
      error = "no recording is under way";
      return {};
    }
    const bool saved = recorder_->Finish(PcClockNow(), error);
    recorder_->DetachStage();
    recorder_.reset();
    std::string bytes;
    if (saved) bytes.swap(recording_);
    recording_.clear();
    return bytes;
  }

  bool Recording() const override { return recorder_ != nullptr; }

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

  // The PC's clock now: the clock at the last screen, and the page's time since, which
  // leaves out the time the page was hidden or paused as the PC's clock does.
  uint64_t PcClockNow() {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Now() - changedAt_).count();
    return changedAtMs_ + static_cast<uint64_t>(std::max<int64_t>(0, since));
  }

  bool CursorPhase(TimePoint now) const {
    return dos::CursorBlinkOn(std::chrono::duration_cast<std::chrono::milliseconds>(now - blinkEpoch_).count());
  }

  TimePoint NextBlink(TimePoint now) const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - blinkEpoch_).count();
    return blinkEpoch_ + std::chrono::milliseconds(dos::NextCursorBlinkMs(elapsed));
  }

  // The shown frame blinks its cursor (text mode with the cursor visible).
  bool Blinks() const { return joined_ && ShownStage()->Frame().Blinks(); }

  // Draws and shows what changed on the screen since it was last shown (its cursor's
  // blink too), and tells the page when the demo's screen became another.
  void Present(TimePoint now) {
    if (guide_.Current() && guide_.Current() != shownScreen_) {
      shownScreen_ = guide_.Current();
      JsScreen(std::string(DemoScreenName(*shownScreen_)).c_str());
    }
    host::stage::Stage* stage = ShownStage();
    if (!video_ || !stage) return;
    if (!joined_) {
      consumer_ = stage->Join();
      joined_ = true;
    }
    const bool phase = CursorPhase(now);
    const host::stage::Changes& changes = stage->Take(consumer_, phase);
    const host::stage::ShownFrame& frame = stage->Frame();
    if (frame.Width() <= 0 || frame.Height() <= 0) return;
    if (FitCanvas(frame.Width(), frame.Height())) {
      areas_.assign(1, {0, 0, canvasWidth_, canvasHeight_});
    } else {
      scaler_.Reach(changes, areas_);
    }
    if (areas_.empty()) return;
    const int stride = canvasWidth_ * 4;
    sentAreas_.clear();
    for (const host::stage::Rect& area : areas_) {
      uint8_t* at = canvas_.data() + static_cast<ptrdiff_t>(area.y) * stride + static_cast<ptrdiff_t>(area.x) * 4;
      scaler_.Scale(frame, area, host::stage::Scaler::Format::Rgba32, at, stride, phase);
      sentAreas_.insert(sentAreas_.end(), {area.x, area.y, area.width, area.height});
    }
    JsPresent(canvas_.data(), canvasWidth_, canvasHeight_, sentAreas_.data(), static_cast<int>(areas_.size()),
              frame.Width(), frame.Height(), static_cast<double>(changedAtMs_), frame.Graphics() ? 0 : 1);
  }

  // Makes the canvas's picture the size the page asks for (before it has said: the
  // frame's own) with a scaler from the frame's size to it; true when either size
  // changed, and the whole picture is to be drawn.
  bool FitCanvas(int frameWidth, int frameHeight) {
    int width = Shared.canvasWidth;
    int height = Shared.canvasHeight;
    if (width <= 0 || height <= 0) {
      width = frameWidth;
      height = frameHeight;
    }
    if (width == canvasWidth_ && height == canvasHeight_ && frameWidth == scaler_.SourceWidth() &&
        frameHeight == scaler_.SourceHeight()) {
      return false;
    }
    canvasWidth_ = width;
    canvasHeight_ = height;
    scaler_ = host::stage::Scaler(frameWidth, frameHeight, width, height);
    canvas_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    return true;
  }

  host::record::CaptureLook look_;
  const dos::Video* video_ = nullptr;
  uint64_t changedAtMs_ = 0;
  TimePoint changedAt_;
  TimePoint blinkEpoch_;
  // The canvas's picture and how the frame is scaled into it; the stage gives the changes.
  bool joined_ = false;
  host::stage::Stage::ConsumerId consumer_ = 0;
  host::stage::Scaler scaler_;
  int canvasWidth_ = 0;
  int canvasHeight_ = 0;
  std::vector<uint8_t> canvas_;  // RGBA, canvasWidth_ x canvasHeight_
  std::vector<host::stage::Rect> areas_;
  std::vector<int32_t> sentAreas_;  // areas_ as the page reads them: x, y, width, height
  RgbaFrame shot_;
  ScreenGuide guide_;
  std::optional<DemoScreen> shownScreen_;
  std::optional<TimePoint> lastDeadline_;
  std::unique_ptr<host::record::GifRecorder> recorder_;
  std::string recording_;
};

}  // namespace

std::unique_ptr<WebFrontend> MakeWebFrontend(host::record::CaptureLook look) { return std::make_unique<PageFrontend>(look); }

std::string PageQuery() {
  char* text = JsPageQuery();
  std::string query(text);
  free(text);
  return query;
}

void ShowPageError(const std::string& message) { JsShowError(message.c_str()); }

}  // namespace host::web
