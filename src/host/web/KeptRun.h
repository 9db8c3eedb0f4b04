// The page's run as a run file, at any moment: what "Save this run" downloads and the
// share link holds. The same file as the command's --save-run: the seeds the machine
// used (a time-of-day seed as the value it gave), the adapter and text display, every
// key with the PC's clock when it reached the keyboard buffer (the machine's key
// observer), and once the run has ended, how it ended. While the run goes on the file
// has no end: a replay of it goes on where it stopped, as a live run.
#pragma once

#include <optional>
#include <string>

#include "host/Options.h"
#include "host/RunFile.h"
#include "host/SavedRuns.h"
#include "platform/dos/Machine.h"

namespace host::web {

class KeptRun {
 public:
  // Observes the machine's keys from now on; the machine must outlive this.
  KeptRun(host::Options options, dos::Machine& machine);
  KeptRun(const KeptRun&) = delete;
  KeptRun& operator=(const KeptRun&) = delete;

  void Ended(const host::RunEnd& end) { end_ = end; }
  // The run file of the run so far.
  std::string Text() const;

 private:
  host::Options options_;
  dos::Machine& machine_;
  host::KeyLog keys_;
  std::optional<host::RunEnd> end_;
};

}  // namespace host::web
