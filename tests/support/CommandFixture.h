// A test fixture for the tests that run the kaleidrome command end to end: a scratch
// directory of its own (removed afterwards), the command run there as a child with
// standard input from /dev/null, no desktop, a PATH without driver files and no driver
// directory of the program's own (--driver-dir=: the bare search), and its files read
// and written by name.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "Spawn.h"

namespace testsupport {

class CommandFixture : public ::testing::Test {
 protected:
  // Runs the command at `exe` in `dir`; `signalAfter` sends `signal` after that long.
  SpawnResult RunIn(const char* exe, std::vector<std::string> args,
                    std::optional<std::chrono::milliseconds> signalAfter = {}, int signal = SIGTERM) {
    args.insert(args.begin(), {exe, "--driver-dir="});
    std::vector<TimedSignal> signals;
    if (signalAfter) signals.push_back({*signalAfter, signal});
    return Spawn(args, {"PATH=/usr/bin:/bin", "HOME=" + dir, "TERM=dumb"}, dir, signals);
  }
  std::string File(const std::string& name) const { return ReadWholeFile(dir + "/" + name); }
  void Write(const std::string& name, const std::string& text) const { scratch_.Write(name, text); }

 private:
  ScratchDir scratch_{"kfr-command"};

 protected:
  std::string dir = scratch_.Path();
};

}  // namespace testsupport
