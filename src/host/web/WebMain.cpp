// The page's program: one run of the demo on the PC, shown by the web display.
//
//   page query -> options -> Machine(config, web display) + graphics Library(adapter)
//              -> Main() until RunEnded -> final screen -> linger until a restart
//
// A restart is a new instance of the whole module (page.js), so every run starts from a
// process's zeroed globals, as the demo expects of a fresh start.
#include <string>

#include "platform/bgi/Library.h"
#include "platform/dos/Machine.h"
#include "host/DemoRun.h"
#include "host/web/PageOptions.h"
#include "host/web/WebDisplay.h"

int main() {
  const host::ParsedOptions parsed = web::ParsePageQuery(web::PageQuery());
  if (!parsed.ok) {
    web::ShowPageError(parsed.error);
    return 2;
  }
  const host::Options& options = parsed.options;
  const std::optional<bgi::AdapterKind> adapter = bgi::ParseAdapterName(options.adapter);
  if (!adapter) {
    web::ShowPageError("--adapter: unknown adapter '" + options.adapter + "'");
    return 2;
  }

  dos::MachineConfig config;
  config.monoText = options.mono || bgi::AdapterHasMonoText(*adapter);
  config.virtualClock = false;  // a virtual clock would never give the browser its turn
  config.seed = options.seed;
  config.stopAfterMs = options.stopAfterMs;
  config.keys = options.keys;

  std::unique_ptr<web::WebDisplay> display = web::MakeWebDisplay();
  std::string error;
  if (!display->Open(error)) {
    web::ShowPageError(error);
    return 3;
  }

  dos::Machine machine(config, display.get(), &display->Clock());
  dos::MachineScope machineScope(machine);
  bgi::Library graphics(machine, bgi::AdapterConfig{*adapter, options.videoMemoryKb});
  bgi::LibraryScope graphicsScope(graphics);
  machine.AddScreenSink(display.get());

  std::string internalError;
  const host::RunOutcome outcome = host::RunDemo(internalError);
  if (!internalError.empty()) web::ShowPageError("internal error: " + internalError);
  machine.FinalSync();
  display->Close(machine.GetVideo(), outcome);
  display->Linger(machine.GetVideo());
  return outcome.status;
}
