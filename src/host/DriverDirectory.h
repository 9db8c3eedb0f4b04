// Where the program's own driver file BGI256.BGI lives: found from the executable's
// place, so the same binary finds it in its build tree and in an installation.
#pragma once

#include <string>

namespace host {

// The first of `executableDirectory`/drivers (the build tree) and
// `executableDirectory`/<the installed driver directory> (lib/kaleidrome beside bin/)
// that is a directory, as an absolute path without "." or ".."; empty when neither is.
std::string DriverDirectoryBeside(const std::string& executableDirectory);

// The same for the running executable (/proc/self/exe); empty when it cannot be told.
std::string ProgramDriverDirectory();

}  // namespace host
