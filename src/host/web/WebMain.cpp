// The page's program: one run of the demo on the PC, shown by the web display.
//
//   page query -> options (a replay's run file too) -> PcSetup -> PcRun(setup, web
//              display) -> Run(Main) until RunEnded -> final screen -> linger until a
//              restart
//
// The run is kept as a run file all along (KeptRun): the page asks for it through
// KaleidromeRunFile when the person saves the run or copies its share link, which the
// page can do only while the PC waits, the one time the browser has its turn.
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
#include "host/web/WebDisplay.h"

namespace {

const web::KeptRun* Kept = nullptr;
std::string KeptText;

}  // namespace

// The run file of the run so far, for the page (page.js's runFile); valid until the next
// call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* KaleidromeRunFile() {
  KeptText = Kept ? Kept->Text() : std::string();
  return KeptText.c_str();
}

// clang-format off
EM_JS(void, JsOfferRunFile, (), {
  Module.page.offerRunFile(() => UTF8ToString(_KaleidromeRunFile()));
});
// clang-format on

int main() {
  const web::PageOptions parsed = web::ParsePageQuery(web::PageQuery());
  if (!parsed.ok) {
    web::ShowPageError(parsed.error);
    return 2;
  }
  host::PcSetup setup;
  std::string error;
  // The real clock: a virtual one would never give the browser its turn. A replay is
  // watched in real time too, and keys typed meanwhile are added to its own.
  if (!host::SetupFor(parsed.options, false, setup, error)) {
    web::ShowPageError(error);
    return 2;
  }
  setup.virtualClock = false;
  if (parsed.replay) host::ConfigureReplay(*parsed.replay, setup.machine);

  std::unique_ptr<web::WebDisplay> display = web::MakeWebDisplay(parsed.options.monitor);
  if (!display->Open(error)) {
    web::ShowPageError(error);
    return 3;
  }

  host::PcRun run(setup, *display);
  web::KeptRun kept(parsed.options, run.Machine());
  Kept = &kept;
  JsOfferRunFile();
  std::string internalError;
  const host::RunOutcome outcome = run.Run(Main, internalError);
  kept.Ended(host::RunEnd{run.Machine().ClockMs(), outcome.reason, outcome.status});
  if (!internalError.empty()) web::ShowPageError("internal error: " + internalError);
  display->Linger(run.Machine().GetVideo());
  Kept = nullptr;
  return outcome.status;
}
