// The real terminal's modes for the length of a run: raw input (no echo, no line
// editing, no signals from the keyboard, so Ctrl-C arrives as code 3), the alternate
// screen, no autowrap, the cursor hidden. Leaving puts every one back as it was found,
// on every way out: a normal Leave(), exit() through atexit, a crash signal raised by
// the process itself (restore, then let the signal go on), a stop (SIGTSTP: restore,
// stop, and come back raw on SIGCONT). SIGWINCH and SIGCONT are reported through a
// self-pipe that the display polls beside standard input.
#pragma once

#include <string>
#include <string_view>

namespace host::terminal {

namespace session {

// Saves the terminal's modes and enters the run's modes. `extraLeave` is sent too
// when leaving (deleting kitty images, say). False with a reason when it cannot.
bool Enter(int inFd, int outFd, std::string_view extraLeave, std::string& error);
// Restores what Enter changed and removes the handlers. Harmless when not entered.
void Leave();
bool Active();

// The read end of the self-pipe; readable after SIGWINCH or SIGCONT.
int WakeFd();
// Empties the self-pipe. True when the terminal's size may have changed or its
// contents were lost (a resize, or a return from a stop): everything is drawn again.
bool TakeRedrawRequest();

// Writes all of `data` to `fd`, retrying after signals and short writes. False when
// the terminal is gone (EIO, EPIPE).
bool WriteAll(int fd, std::string_view data);

}  // namespace session

}  // namespace host::terminal
