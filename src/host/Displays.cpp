// The rows of the display table, in the order --display=auto tries them.
#include "host/Displays.h"

#include <algorithm>
#include <vector>

namespace host {

std::span<const DisplayEntry> DisplayTable() {
  static const std::vector<DisplayEntry> table = {
      WindowDisplayEntry(),
      TerminalDisplayEntry(),
      HeadlessDisplayEntry(),
  };
  return table;
}

const DisplayEntry* FindDisplay(std::string_view name) {
  const auto table = DisplayTable();
  const auto row = std::find_if(table.begin(), table.end(), [&](const DisplayEntry& e) { return name == e.name; });
  return row == table.end() ? nullptr : &*row;
}

}  // namespace host
