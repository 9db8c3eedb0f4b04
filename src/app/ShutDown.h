// The program's normal way out.
#pragma once

// Leaves graphics (with the summary box when graphics was active), shows the banner,
// pauses a second, restores attribute and cursor and ends with exit code 0.
[[noreturn]] void ShutDown();
