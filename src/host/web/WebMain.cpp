// The page's program: one run of the demo on the PC, shown by the web display.
//
//   page query -> options -> PcSetup -> PcRun(setup, web display) -> Run(Main) until
//              RunEnded -> final screen -> linger until a restart
//
// A restart is a new instance of the whole module (page.js), so every run starts from a
// process's zeroed globals, as the demo expects of a fresh start.
#include <string>

#include "app/Main.h"
#include "host/PcRun.h"
#include "host/web/PageOptions.h"
#include "host/web/WebDisplay.h"

int main() {
  const host::ParsedOptions parsed = web::ParsePageQuery(web::PageQuery());
  if (!parsed.ok) {
    web::ShowPageError(parsed.error);
    return 2;
  }
  host::PcSetup setup;
  std::string error;
  // The real clock: a virtual one would never give the browser its turn.
  if (!host::SetupFor(parsed.options, false, setup, error)) {
    web::ShowPageError(error);
    return 2;
  }
  setup.virtualClock = false;

  std::unique_ptr<web::WebDisplay> display = web::MakeWebDisplay(parsed.options.monitor);
  if (!display->Open(error)) {
    web::ShowPageError(error);
    return 3;
  }

  host::PcRun run(setup, *display);
  std::string internalError;
  const host::RunOutcome outcome = run.Run(Main, internalError);
  if (!internalError.empty()) web::ShowPageError("internal error: " + internalError);
  display->Linger(run.Machine().GetVideo());
  return outcome.status;
}
