// The kaleidrome command run as a child process for the robustness tests: in a
// directory of its own, with a PATH of the test's choosing, optionally as the user
// "nobody" or with a limit on the size of the files it writes, or with a file bound over
// another or a /dev in a mount namespace of its own, optionally sent a signal at a
// moment of the test's choosing once it can act on one; and the scratch
// directories and files the tests give it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "Spawn.h"

namespace robustness {

struct SpawnOptions {
  std::string directory;                 // the child's current directory
  std::optional<std::string> path;       // PATH; unset when empty optional
  bool asNobody = false;                 // drop to uid/gid 65534 (the tests run as root)
  std::optional<long> fileSizeLimit;     // RLIMIT_FSIZE in bytes (SIGXFSZ left as it is)
  std::string stdinPath = "/dev/null";
  std::optional<std::string> stdoutPath;  // captured (Outcome::out), or this file; "" closes it
  std::optional<std::pair<std::string, std::string>> bindMount;  // source over target, privately
  bool privateDev = false;                // a /dev of the child's own
  // Added to ASAN_OPTIONS in the sanitizer build ("quarantine_size_mb=0", say).
  std::string asanOptions;
};

using Outcome = testsupport::SpawnResult;

// The kaleidrome command as a child (tests/support's spawner) with `args` after its
// path, HOME the directory, TERM=dumb, LANG=C.UTF-8 and the sanitizer settings.
class Child : public testsupport::Child {
 public:
  Child(const std::vector<std::string>& args, const SpawnOptions& options);
};

// Runs to the end.
Outcome RunKaleidrome(const std::vector<std::string>& args, const SpawnOptions& options);

// The tests' scratch directory, open to every user, so that a child running as nobody
// may work in it.
class ScratchDirectory : public testsupport::ScratchDir {
 public:
  ScratchDirectory() : ScratchDir("kfr-robust", 0777) {}
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
// True when `text` is exactly one line.
bool OneLine(const std::string& text);

}  // namespace robustness
