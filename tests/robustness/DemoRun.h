// One run of the demo through the kaleidrome command on the headless display, for the
// driver-file and PATH cases: the help screen left at once, a second of the random
// display, Esc; the outcome, the screen dump and the graphics start-up calls.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Command.h"

namespace robustness {

struct DemoRun {
  Outcome outcome;
  nlohmann::json dump;
  std::vector<std::string> startCalls;  // the trace's InstallUserDriver and InitGraph lines
};

DemoRun RunDemo(const ScratchDirectory& dir, const SpawnOptions& options);

// The exit summary of driver 9 (VGA, 640x480x16) in rows 1 to 11, as autodetection
// leaves it, with nothing written before it.
const std::vector<std::string>& VgaSummaryRows();

// The start-up calls of an autodetection that nothing came before.
std::vector<std::string> AutodetectionOnly();
// Those of four failed attempts at BGI256 from `directory` (with its trailing "/"), the
// first failing with `code` (the later ones are made with that code as the driver and
// give -4), then the autodetection.
std::vector<std::string> FailedAttemptsThenAutodetection(const std::string& directory, int code);

}  // namespace robustness
