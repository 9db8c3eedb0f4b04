// The table of temporary output names, kept for the signal handlers.
#include "host/TemporaryFiles.h"

#include <limits.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>

namespace host::temporaries {

namespace {

// A run writes at most a trace, a recording, a screenshot, a dump and a saved run at
// once, with an on-demand screenshot or recording beside them.
constexpr size_t Slots = 16;

struct Slot {
  char path[PATH_MAX];
  // Set once the path is complete, cleared before it changes: the handler reads only
  // whole names.
  volatile std::sig_atomic_t used;
};

std::array<Slot, Slots> table{};

}  // namespace

int Add(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].used) continue;
    std::memcpy(table[i].path, path.c_str(), path.size() + 1);
    table[i].used = 1;
    return static_cast<int>(i);
  }
  return -1;
}

void Remove(int slot) {
  if (slot >= 0 && static_cast<size_t>(slot) < table.size()) table[static_cast<size_t>(slot)].used = 0;
}

void UnlinkAll() {
  for (Slot& slot : table) {
    if (slot.used) ::unlink(slot.path);
  }
}

}  // namespace host::temporaries
