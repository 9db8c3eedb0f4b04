// Runs a program as a child process the way a user would: arguments, a clean
// environment, a working directory, standard input from /dev/null and standard output
// and error captured, with signals sent to it at given times while it runs.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

struct TimedSignal {
  std::chrono::milliseconds after;  // since the start of the child
  int signal;
};

struct SpawnResult {
  int status = -1;  // the exit status, or 1000 + N after death by signal N
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] the program's path) in `directory` with exactly `environment`.
SpawnResult Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  const std::string& directory, const std::vector<TimedSignal>& signals = {});

std::string ReadWholeFile(const std::string& path);

}  // namespace testsupport
