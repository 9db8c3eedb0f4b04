// The program's own driver directory, from the executable's place: a built kaleidrome
// has drivers/ beside it; an installed one has lib/kaleidrome/ beside its bin/ (the
// path from bin/ to it comes from the build, which knows the installation's layout).
#include "host/DriverDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/dos/Files.h"

#ifndef KALEIDROME_INSTALLED_DRIVER_DIR
#define KALEIDROME_INSTALLED_DRIVER_DIR "../lib/kaleidrome"
#endif

namespace host {

namespace {

bool IsDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::string DriverDirectoryBeside(const std::string& executableDirectory) {
  if (executableDirectory.empty()) return {};
  for (const char* relative : {"drivers", KALEIDROME_INSTALLED_DRIVER_DIR}) {
    const std::string candidate = dos::ExpandPath(executableDirectory + "/" + relative);
    if (IsDirectory(candidate)) return candidate;
  }
  return {};
}

std::string ProgramDriverDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<size_t>(length) < buffer.size()) {
      const std::string executable(buffer.data(), static_cast<size_t>(length));
      return DriverDirectoryBeside(dos::SplitPath(executable).directory);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace host
