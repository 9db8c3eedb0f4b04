// The kaleidrome command: parses the command line, builds the PC (machine, graphics
// library, display), runs the demo on it, and writes the outputs however the run ends.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace host {

// The process's exit status.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace host
