// The table of displays: one row per display, in the order --display=auto tries them.
// A new display is its folder (with its library target) and one row in Frontends.cpp;
// the row carries the display's own options (OptionRow.h), so neither the command's
// options nor the run name a display.
#pragma once

#include <any>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/Frontend.h"
#include "host/OptionRow.h"

namespace host {

struct FrontendEntry {
  const char* name = "";  // --display=NAME
  // Non-null when this build lacks the display: why, as the end of a one-line error.
  const char* missing = nullptr;
  // Whether the display can serve here (a terminal on standard input and output, a
  // desktop to open a window on); false with a one-line reason.
  bool (*available)(std::string& reason) = nullptr;
  // `settings` are the display's own, as its option rows made them; empty (a test
  // that makes a display directly): its defaults.
  std::unique_ptr<Frontend> (*make)(const FrontendOptions& options, const std::any& settings) = nullptr;
  bool automatic = false;       // --display=auto tries it, in table order
  bool checkWhenNamed = false;  // --display=NAME refuses it (exit 2) when not available
  bool virtualClock = false;    // its clock when --clock is not given
  // It shows nothing: a --replay that names no display runs on it, and the error of a
  // --display=auto that found nothing to use names it.
  bool unattended = false;
  // What an automatic display needs, as that error says it was not there ("no " + needs).
  const char* needs = nullptr;
  // It draws on the terminal of standard input and output: no output may name that
  // terminal (exit 2), or the output would be written into the picture.
  bool drawsOnTheTerminal = false;
  // Its own options, listed and read alike whether or not this build has the display
  // (its Missing.cpp row carries the same); null when it has none.
  const FrontendOptionSet* options = nullptr;
};

// Every display the command knows, built or not.
std::span<const FrontendEntry> FrontendTable();
// The row named `name`; null when there is none.
const FrontendEntry* FindFrontend(std::string_view name);

// Each display's row, defined in its folder; for a display this build lacks, in its
// folder's Missing.cpp.
FrontendEntry WindowFrontendEntry();
FrontendEntry TerminalFrontendEntry();
FrontendEntry HeadlessFrontendEntry();

}  // namespace host
