// The page's program: one run of the demo on the PC, shown by the web display.
//
//   page query -> options (a replay's run file too) -> PcSetup -> PcRun(setup, web
//              display) -> Run(Main) until RunEnded -> final screen -> linger until a
//              restart
//
// The page's controls reach the run through the calls below, which the page can make
// only while the PC waits, the one time the browser has its turn: the run file so far
// (KeptRun: "Save this run" and the share link), a check of a query before it replaces
// this run (a bad run file leaves the run going), a screenshot and a GIF recording.
//
// A restart is a new instance of the whole module (page.js), so every run starts from a
// process's zeroed globals, as the demo expects of a fresh start.
#include <emscripten.h>

#include <string>

#include "app/Main.h"
#include "host/PcRun.h"
#include "host/SavedRuns.h"
#include "host/web/KeptRun.h"
#include "host/web/PageOptions.h"
#include "host/web/WebFrontend.h"

namespace {

const host::web::KeptRun* Kept = nullptr;
host::web::WebFrontend* Shown = nullptr;
std::string ReplyText;

// A picture or a file handed to the page: where its bytes are and how many.
struct Handover {
  const uint8_t* data = nullptr;
  int32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
};
Handover Reply;

}  // namespace

// The run file of the run so far, for the page (page.js's runFile); valid until the next
// call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* KaleidromeRunFile() {
  ReplyText = Kept ? Kept->Text() : std::string();
  return ReplyText.c_str();
}

// Why the page could not run `query`, in the words of the command line; empty when it
// could.
extern "C" EMSCRIPTEN_KEEPALIVE const char* KaleidromeCheckQuery(const char* query) {
  const host::web::PageOptions parsed = host::web::ParsePageQuery(query);
  ReplyText = parsed.ok ? std::string() : parsed.error;
  return ReplyText.c_str();
}

// The screen as the command's screenshot takes it, as RGBA; no bytes before the first
// screen.
extern "C" EMSCRIPTEN_KEEPALIVE const Handover* KaleidromeScreenshot() {
  Reply = {};
  if (!Shown) return &Reply;
  const host::web::RgbaFrame& shot = Shown->Screenshot();
  Reply = {shot.rgba.data(), static_cast<int32_t>(shot.rgba.size()), shot.width, shot.height};
  return &Reply;
}

// Starts a recording (1) or stops it (0). Starting gives a size of 1 when a recording
// began (0: one was under way already); stopping gives the GIF's bytes, or none and the
// reason in KaleidromeReplyText.
extern "C" EMSCRIPTEN_KEEPALIVE const Handover* KaleidromeRecord(int start) {
  Reply = {};
  ReplyText.clear();
  if (!Shown) return &Reply;
  if (start) {
    Reply.size = Shown->StartRecording() ? 1 : 0;
    return &Reply;
  }
  static std::string gif;
  gif = Shown->StopRecording(ReplyText);
  Reply = {reinterpret_cast<const uint8_t*>(gif.data()), static_cast<int32_t>(gif.size()), 0, 0};
  return &Reply;
}

// The text of the last reply: why a recording could not be saved.
extern "C" EMSCRIPTEN_KEEPALIVE const char* KaleidromeReplyText() { return ReplyText.c_str(); }

// clang-format off
EM_JS(void, JsOfferControls, (), {
  const bytesOf = (handover) => {
    const at = handover >> 2;
    const data = HEAP32[at];
    return { bytes: HEAPU8.slice(data, data + HEAP32[at + 1]), width: HEAP32[at + 2], height: HEAP32[at + 3] };
  };
  Module.page.offerControls({
    runFile: () => UTF8ToString(_KaleidromeRunFile()),
    check: (query) => {
      const text = allocateUTF8(query);
      const error = UTF8ToString(_KaleidromeCheckQuery(text));
      _free(text);
      return error;
    },
    screenshot: () => bytesOf(_KaleidromeScreenshot()),
    startRecording: () => HEAP32[(_KaleidromeRecord(1) >> 2) + 1] === 1,
    stopRecording: () => {
      const gif = bytesOf(_KaleidromeRecord(0)).bytes;
      return gif.length > 0 ? { gif } : { error: UTF8ToString(_KaleidromeReplyText()) };
    },
  });
});
// clang-format on

int main() {
  JsOfferControls();
  const host::web::PageOptions parsed = host::web::ParsePageQuery(host::web::PageQuery());
  if (!parsed.ok) {
    host::web::ShowPageError(parsed.error);
    return 2;
  }
  host::PcSetup setup;
  std::string error;
  // The real clock: a virtual one would never give the browser its turn. A replay is
  // watched in real time too, and keys typed meanwhile are added to its own.
  if (!host::SetupFor(parsed.options, false, setup, error)) {
    host::web::ShowPageError(error);
    return 2;
  }
  setup.virtualClock = false;
  if (parsed.replay) host::ConfigureReplay(*parsed.replay, setup.machine);

  std::unique_ptr<host::web::WebFrontend> display =
      host::web::MakeWebFrontend({.aspect = parsed.options.captureAspect, .monitor = parsed.options.monitor});
  if (!display->Open(error)) {
    host::web::ShowPageError(error);
    return 3;
  }

  host::PcRun run(setup, *display);
  host::web::KeptRun kept(parsed.options, run.Machine());
  Kept = &kept;
  Shown = display.get();
  std::string internalError;
  const host::RunOutcome outcome = run.Run(Main, internalError);
  kept.Ended(host::RunEnd{run.Machine().ClockMs(), outcome.reason, outcome.status});
  if (!internalError.empty()) host::web::ShowPageError("internal error: " + internalError);
  display->Linger(run.Machine().GetVideo());
  Kept = nullptr;
  Shown = nullptr;
  return outcome.status;
}
