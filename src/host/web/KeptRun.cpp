// The page's run file, made the way the command makes --save-run's.
#include "host/web/KeptRun.h"

#include <utility>

namespace host::web {

KeptRun::KeptRun(host::Options options, dos::Machine& machine) : options_(std::move(options)), machine_(machine) {
  machine_.SetKeyObserver([this](dos::PcKey key, uint64_t clockMs) { keys_.Typed(clockMs, key); });
}

std::string KeptRun::Text() const {
  host::SavedRun run = host::RunToSave(options_, machine_.SeedsUsed(), keys_, end_.value_or(host::RunEnd{}));
  if (!end_) run.end.reset();
  return host::FormatRunFile(run);
}

}  // namespace host::web
