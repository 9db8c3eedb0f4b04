// The signals of the kaleidrome process: which ones end a run, which one asks for a
// screenshot, which ones are ignored so that their failures arrive as errors.
//
// Every signal whose default action would end the process quietly (SIGTERM, SIGHUP,
// SIGINT, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, the
// real-time ones) ends the run instead, through its normal end: the outputs complete,
// the display restored, exit 128 + N. Those that dump core (SIGQUIT, SIGTRAP, SIGSYS,
// and the faults) are left to their default action, which the displays precede by
// restoring what they changed; for SIGQUIT, SIGTRAP and SIGSYS the temporary output
// files are removed first (host/TemporaryFiles.h). SIGPIPE and SIGXFSZ are ignored: a closed pipe or a
// file-size limit is a write error, reported as such with exit 3.
#pragma once

#include <csignal>

namespace host::signals {

// Blocks SIGUSR1 until Install() has its handler in place, so that an early request for
// a screenshot waits instead of killing the process. Called before anything else runs.
void HoldScreenshotSignal();

// Installs the handlers and lets SIGUSR1 through. A signal that was ignored when the
// process started (nohup's SIGHUP, a background job's SIGINT) stays ignored.
void Install();

// The signal that asked the run to end, 0 while none did.
const volatile std::sig_atomic_t* EndFlag();
inline int EndSignal() { return *EndFlag(); }

// True when a screenshot asked for by SIGUSR1 is due. Requests are merged: however
// many arrive, at most one screenshot is due per quarter of a second. At the run's end
// (`atEnd`) a request still waiting is due at once, so that none that arrived is lost.
bool TakeScreenshotRequest(bool atEnd = false);

}  // namespace host::signals
