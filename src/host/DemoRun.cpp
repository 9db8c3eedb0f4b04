// The demo's run, caught at its end.
#include "host/DemoRun.h"

#include <exception>

#include "app/Main.h"

namespace host {

RunOutcome RunDemo(std::string& internalError) {
  RunOutcome outcome;
  try {
    Main();
  } catch (const dos::RunEnded& ended) {
    outcome.status = ended.status;
    outcome.reason = ended.reason;
  } catch (const std::exception& exception) {
    internalError = exception.what();
    outcome.status = 3;
  }
  return outcome;
}

}  // namespace host
