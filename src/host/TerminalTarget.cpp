// The terminal a name leads to, by device number.
#include "host/TerminalTarget.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace host {

namespace {

// /dev/tty: whichever terminal controls the process.
const dev_t ControllingTerminalDevice = makedev(5, 0);

std::optional<dev_t> TerminalOn(int fd) {
  struct stat info{};
  if (isatty(fd) != 1 || fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return std::nullopt;
  return info.st_rdev;
}

// The controlling terminal's device, from the seventh field of /proc/self/stat (after the
// command's name in parentheses, which may hold anything).
std::optional<dev_t> ControllingTerminal() {
  std::ifstream in("/proc/self/stat");
  std::stringstream text;
  text << in.rdbuf();
  const std::string stat = text.str();
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string state;
  long parent = 0, group = 0, session = 0;
  unsigned long ttyNumber = 0;
  if (!(fields >> state >> parent >> group >> session >> ttyNumber) || ttyNumber == 0) return std::nullopt;
  // The kernel's encoding: minor's low byte, major, then minor's high bits.
  const unsigned major = (ttyNumber >> 8) & 0xfff;
  const unsigned minor = (ttyNumber & 0xff) | ((ttyNumber >> 12) & 0xfff00);
  return makedev(major, minor);
}

}  // namespace

bool LeadsToStandardTerminal(const std::string& path) {
  struct stat info{};
  if (stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  dev_t device = info.st_rdev;
  if (device == ControllingTerminalDevice) {
    const std::optional<dev_t> controlling = ControllingTerminal();
    if (!controlling) return false;
    device = *controlling;
  }
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    if (TerminalOn(fd) == device) return true;
  }
  return false;
}

}  // namespace host
