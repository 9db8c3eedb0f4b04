// Whether an output's file name leads to the terminal on standard input or output, the
// one that the terminal display draws on: bytes written there would land in the live
// picture. The names that lead there are the terminal's own (/dev/pts/N), the process's
// descriptors on it (/dev/stdout, /dev/fd/1, /proc/self/fd/0) and /dev/tty while the
// terminal is the controlling one.
#pragma once

#include <string>

namespace host {

bool LeadsToStandardTerminal(const std::string& path);

}  // namespace host
