// The temporary names that output files are being written under, in a fixed table that
// a signal handler may read: a signal that dumps core (SIGQUIT, SIGTRAP, SIGSYS) keeps
// its default action, and the handler that precedes it removes these first, so that a
// run ended so leaves no half output behind. A run ended by SIGKILL cannot: the next
// run that writes the same output removes such leftovers of its own once they are a
// day old (OutputFile.h).
#pragma once

#include <string>

namespace host::temporaries {

// A slot in the table, or -1 when it is full (the name is then only removed in order).
int Add(const std::string& path);
void Remove(int slot);

// Unlinks every name in the table. Async-signal-safe: unlink() alone.
void UnlinkAll();

}  // namespace host::temporaries
