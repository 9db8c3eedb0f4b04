// The soak's key script: the help screen left at once, then, over and over, the random
// display with a key now and then, the polygon display, and the help screen from both.
// Every screen comes up in the first minute, so that a run of a minute has met every
// kind of work that the long run does.
#pragma once

#include <cstdint>
#include <string>

namespace robustness {

inline std::string SoakKeys(uint64_t hours) {
  std::string keys = "+500 Enter +8000 x +6000 P +5000 h +2000 Enter +4000 x +5000 H +2000 Enter +5000 P +4000 x";
  // A round of 335 seconds, repeated to the end of the run.
  const char* round = " +120000 x +120000 P +20000 h +3000 Enter +10000 x +60000 H +2000 Enter";
  for (uint64_t t = 41'500; t < hours * 3'600'000; t += 335'000) keys += round;
  return keys;
}

}  // namespace robustness
