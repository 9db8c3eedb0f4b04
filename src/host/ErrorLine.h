// The command's error lines: "kaleidrome: " and the message, on one line. Values in a
// message come from the command line and the file system, so control characters in
// them are shown escaped (\n, \t, \x1b) rather than breaking the line or reaching the
// terminal as commands; so are bytes that are no UTF-8 and the C1 controls.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace host {

// `text` with its control characters escaped.
std::string EscapeControls(std::string_view text);

// Writes "kaleidrome: MESSAGE\n" with the message escaped.
void WriteErrorLine(std::ostream& err, std::string_view message);

}  // namespace host
