// The terminal's output for the length of a run: every byte that the display sends goes
// through one queue, in order, to a descriptor that never blocks, so that a terminal
// which stops reading (a frozen ssh session, a paused emulator) or reads slowly holds up
// neither the PC nor the end of the run. The queue holds about a frame: the display sends
// no new frame while bytes of the last one wait (it takes the stage's changes once the
// terminal can take them, and so sends the latest picture whole instead of every one).
//
// The descriptor is a file description of the process's own: the terminal opened again
// through /proc/self/fd (as libuv does for its TTY streams), so that its O_NONBLOCK is
// seen by no one else. Standard output's description is usually the shell's too, and
// standard error's: made non-blocking, it would be so for the shell after a SIGKILL, and
// for the run's own error lines. Where the terminal cannot be opened again (a pty of
// another user after su, no /proc, a pty's master side), standard output's description
// is made non-blocking while the run holds the terminal and given its flags back
// whenever the run lets go of it: a stop, a crash, the end.
//
// The signal handlers of the session (TerminalSession.h) finish or give up the queue
// before they restore the terminal, so the queue is changed only with signals held off:
// a handler never sees a write done and not yet counted.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace host::terminal::output {

using Clock = std::chrono::steady_clock;

// A synchronized update (DEC mode 2026), which the renderer wraps its frames in: the
// queue knows a frame by them, and closes one that a stop or the end cut short.
inline constexpr std::string_view BeginUpdate = "\x1b[?2026h";
inline constexpr std::string_view EndUpdate = "\x1b[?2026l";

// Takes `fd` (standard output, a terminal) for the output. False with a reason when
// neither a descriptor of its own nor non-blocking writes to `fd` can be had.
bool Open(int fd, std::string& error);
// Closes the descriptor of its own, or gives `fd` its flags back. What is queued is lost.
void Close();
// The descriptor to wait on (POLLOUT) while bytes wait; -1 when not open.
int Fd();

// Queues `bytes` after what is queued. Nothing once the terminal is gone.
void Send(std::string_view bytes);
// Queues a frame, taking its bytes (`frame` is left empty). A frame that opens a
// synchronized update (DEC mode 2026) closes it at its end; one cut short (a stop, the
// end) has the update closed for it, so that every start of an update the terminal sees
// has its end.
void SendFrame(std::string& frame);
// Writes what the terminal takes now, without waiting. False once the terminal is gone
// (EIO after a hang-up, EPIPE): what was queued is dropped and nothing more is queued.
bool Flush();
// Writes until the queue is empty, waiting for the terminal until `deadline`. True when
// it emptied.
bool Drain(Clock::time_point deadline);
// Bytes wait for the terminal.
bool Pending();
bool Gone();

// Async-signal-safe, for the handlers and for the end: writes what is left of the queue,
// waiting up to `waitMs` in all for the terminal, and gives up the rest (GiveUp). True
// when something was given up.
bool Finish(int waitMs);
// Async-signal-safe: drops what is left of the queue. When a part of it was written, the
// terminal may be halfway through a sequence: it is cancelled (CAN, then ST for the
// strings that only ST ends), and a synchronized update that the cut frame opened is
// closed. True when something was dropped.
bool GiveUp();
// Async-signal-safe: writes `length` bytes past the queue (which must be empty: after
// Finish or GiveUp), waiting up to `waitMs` for the terminal. True when all were written.
bool WriteNow(const char* data, size_t length, int waitMs);

// Async-signal-safe: the shared description's flags as they were found (the run lets go
// of the terminal), and non-blocking again (the run takes it back). Nothing for a
// descriptor of its own.
void LetGo();
void TakeBack();

}  // namespace host::terminal::output
