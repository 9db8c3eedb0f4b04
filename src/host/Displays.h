// The table of displays: one row per display, in the order --display=auto tries them.
// A new display is its folder (with its library target) and one row in Displays.cpp;
// neither the options nor the run name a display.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/Display.h"

namespace host {

struct DisplayEntry {
  const char* name = "";  // --display=NAME
  // Non-null when this build lacks the display: why, as the end of a one-line error.
  const char* missing = nullptr;
  // Whether the display can serve here (a terminal on standard input and output, a
  // desktop to open a window on); false with a one-line reason.
  bool (*available)(std::string& reason) = nullptr;
  std::unique_ptr<Display> (*make)(const DisplayOptions& options) = nullptr;
  bool automatic = false;       // --display=auto tries it, in table order
  bool checkWhenNamed = false;  // --display=NAME refuses it (exit 2) when not available
  bool virtualClock = false;    // its clock when --clock is not given
};

// Every display the command knows, built or not.
std::span<const DisplayEntry> DisplayTable();
// The row named `name`; null when there is none.
const DisplayEntry* FindDisplay(std::string_view name);

// Each display's row, defined in its folder; for a display this build lacks, in its
// folder's Missing.cpp.
DisplayEntry WindowDisplayEntry();
DisplayEntry TerminalDisplayEntry();
DisplayEntry HeadlessDisplayEntry();

}  // namespace host
