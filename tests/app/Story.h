// A short account of a run drawn from its trace, to compare with a key script's
// expected course: "clear@T" (ClearDevice), "fig*N" (N figures of the random display),
// "poly@T" (a polygon and its caption), "help@T" (RestoreCrtMode), "back@T"
// (SetGraphMode), "close@T" (CloseGraph), from the first help screen on.
#pragma once

#include <string>
#include <vector>

#include "DemoHarness.h"

namespace demotest {

std::string Story(const std::vector<TraceLine>& trace);

}  // namespace demotest
