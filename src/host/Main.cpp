// The kaleidrome executable's entry point.
#include <iostream>
#include <string>
#include <vector>

#include "host/Run.h"
#include "host/Signals.h"

namespace {

// Runs before every constructor of the program and of its libraries (and so before a
// desktop connection or anything else slow), so that a SIGUSR1 sent at once after
// start waits for its handler instead of ending the process.
void HoldEarly(int, char**, char**) { host::signals::HoldScreenshotSignal(); }
[[gnu::section(".preinit_array"), gnu::used]] void (*const HoldEarlyEntry)(int, char**, char**) = HoldEarly;

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return host::RunCommand(args, std::cout, std::cerr);
}
