// The PC's environment variables: the host's environment as the PC sees it, with the
// program's own driver directory at the end of PATH, so that the demo's search (the
// current directory, then PATH) finds the driver file that came with the program
// while a BGI256.BGI earlier on the host's PATH still comes first.
#include "platform/dos/Files.h"
#include "platform/dos/Machine.h"

namespace dos {

std::string Machine::GetEnvVar(std::string_view name) const {
  std::string value = dos::GetEnvVar(name);
  if (name != "PATH" || config_.driverDirectory.empty()) return value;
  // An empty PATH searches the current directory only; the driver directory then is
  // the whole list.
  if (!value.empty()) value.push_back(HostPathRules() == PathRules::Dos ? ';' : ':');
  value.append(config_.driverDirectory);
  return value;
}

}  // namespace dos
