// The real terminal's modes for the length of a run: raw input (no echo, no line
// editing, no signals from the keyboard: the display reads the terminal's interrupt and
// suspend characters itself, as JobKeys() names them), the alternate screen, no
// autowrap, the cursor hidden. Leaving puts every one back as it was found,
// on every way out: a normal Leave(), exit() through atexit, a crash signal raised by
// the process itself (restore, then let the signal go on), a stop (SIGTSTP: restore,
// stop, and come back raw on SIGCONT). SIGWINCH and SIGCONT are reported through a
// self-pipe that the display polls beside standard input. What is written to the
// terminal goes through its output queue (TerminalOutput.h), which Enter opens and
// Leave closes; a restore finishes the frame on its way, or cuts it off cleanly, before
// it writes the leave sequence.
#pragma once

#include <string>
#include <string_view>

namespace host::terminal {

namespace session {

// Saves the terminal's modes, opens the output on `outFd` and enters the run's modes.
// `extraLeave` is sent too when leaving (deleting kitty images, say). False with a
// reason when it cannot.
bool Enter(int inFd, int outFd, std::string_view extraLeave, std::string& error);
// Removes the handlers, writes the rest of the output, the leave sequence and `after`
// (for the main screen: the final screen), and restores what Enter changed. A terminal
// that takes nothing holds it up for about a second at most: the rest is given up.
// Harmless when not entered.
void Leave(std::string_view after = {});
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
