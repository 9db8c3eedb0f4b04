// The rows of the display table, in the order --display=auto tries them.
#include "host/Frontends.h"

#include <algorithm>
#include <vector>

namespace host {

std::span<const FrontendEntry> FrontendTable() {
  static const std::vector<FrontendEntry> table = {
      WindowFrontendEntry(),
      TerminalFrontendEntry(),
      HeadlessFrontendEntry(),
  };
  return table;
}

const FrontendEntry* FindFrontend(std::string_view name) {
  const auto table = FrontendTable();
  const auto row = std::find_if(table.begin(), table.end(), [&](const FrontendEntry& e) { return name == e.name; });
  return row == table.end() ? nullptr : &*row;
}

}  // namespace host
