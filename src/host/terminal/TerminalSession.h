// The real terminal's modes for the length of a run: raw input (no echo, no line
// editing, no signals from the keyboard: the display reads the terminal's interrupt and
// suspend characters itself, as JobKeys() names them), the alternate screen, no
// autowrap, the cursor hidden. Leaving puts every one back as it was found,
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

// Replaces the extra leave sequence given to Enter (once the output is chosen).
void SetExtraLeave(std::string_view extraLeave);

// The read end of the self-pipe; readable after SIGWINCH, SIGCONT, or any signal the
// run's handlers note (SIGHUP, SIGTERM, SIGUSR1...), whenever it arrived.
int WakeFd();
// True once after such a noted signal: the display's wait returns to the machine.
bool TakeNotedSignal();
// Empties the self-pipe, when a handler has written to it since the last call. True
// when the terminal's size may have changed or its contents were lost (a resize, or a
// return from a stop): everything is drawn again.
bool TakeRedrawRequest();

// Writes all of `data` to `fd`, retrying after signals and short writes. False when
// the terminal is gone (EIO, EPIPE).
bool WriteAll(int fd, std::string_view data);
// Writes a frame with WriteAll. A frame that opens a synchronized update (DEC mode 2026)
// closes it at its end; while it is being written, a restore of the terminal (a stop, a
// crash) closes it first and a return from a stop opens it again, so that every start
// of an update the terminal sees has one end and no end comes without a start.
bool WriteFrame(int fd, std::string_view frame);

// The terminal's job-control characters as Enter found them (stty's intr and susp), each
// -1 when it had none: disabled, or the terminal's signals off altogether (stty -isig).
struct JobKeys {
  int interrupt = -1;
  int suspend = -1;
};
JobKeys TerminalJobKeys();
// What the terminal itself does with such a character in its normal modes: `signal`
// (SIGINT, SIGTSTP) to the process group that it reads for, when that is this
// process's, else to this process alone.
void SendJobSignal(int signal);

}  // namespace session

}  // namespace host::terminal
