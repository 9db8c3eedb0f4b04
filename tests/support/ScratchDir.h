// The tests' one scratch directory: made fresh by mkdtemp under TMPDIR (else /tmp),
// removed with everything in it when the object goes, whatever the test left in it
// (directories without permissions included); kept instead, and named on standard
// output, when the test that asked for that has failed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class ScratchDir {
 public:
  // The directory is named `prefix`-XXXXXX. `mode` is its permissions: mkdtemp's 0700,
  // or more for a child that runs as another user and must enter (0755) or write in
  // (0777) it.
  explicit ScratchDir(const std::string& prefix = "kfr-test", mode_t mode = 0700);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  // The path of `name` ("file", "sub/file") in the directory.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Writes `name` in the directory, replacing what was there; its path. Throws when the
  // file cannot be written, so that a test never goes on with a file it lacks.
  std::string Write(const std::string& name, std::string_view content) const;
  std::string Write(const std::string& name, std::span<const uint8_t> bytes) const;
  // The names in the directory, or in `sub` below it, hidden ones included, sorted.
  std::vector<std::string> Names(const std::string& sub = "") const;
  // When the current test (or, between tests, the current suite) has failed by the time
  // the directory goes, it stays where it is for a look at what the test wrote.
  void KeepIfFailed() { keepIfFailed_ = true; }

 private:
  std::string path_;
  bool keepIfFailed_ = false;
};

}  // namespace testsupport
