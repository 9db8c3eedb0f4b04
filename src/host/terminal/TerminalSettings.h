// The terminal display's own options (--terminal-graphics, --terminal-colors,
// --terminal-symbols, --terminal-job-keys) and the settings they make. Built whether or not the build has the
// terminal display, so that a build without it takes and checks the same options
// (terminal/Missing.cpp).
#pragma once

#include <string>

#include "host/OptionRow.h"

namespace host::terminal {

struct TerminalSettings {
  std::string graphics = "auto";  // auto, kitty, sixel, iterm or symbols
  std::string colors = "auto";    // auto, truecolor, 256 or 16
  std::string symbols;            // a chafa symbol selection; empty: chosen for the terminal
  // The terminal's interrupt and suspend characters end and suspend the run as in any
  // terminal program (--terminal-job-keys=host); false: they are keys for the PC.
  bool jobKeys = true;
};

// The terminal's option rows and the paragraph of --help on its own keys.
const FrontendOptionSet& TerminalOptions();

}  // namespace host::terminal
