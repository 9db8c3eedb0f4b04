// The look for a Wayland seat, in a child process.
#include "host/window/WaylandDesktop.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace host::window {

namespace {

// The child's exit codes, the only thing it passes back to the parent.
enum ProbeStatus { SeatFound = 0, NoConnection = 1, NoSeat = 2 };

// Called for each global the compositor announces; data points to the seat flag in Probe.
void OnGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}
// Does nothing, but libwayland aborts on an event whose listener entry is null.
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

// The child: what the compositor's globals are after one round trip.
[[noreturn]] void Probe() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) _exit(NoConnection);
  bool seat = false;
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener listener = {OnGlobal, OnGlobalRemove};
  wl_registry_add_listener(registry, &listener, &seat);
  // The compositor announces its globals before it answers the round trip, so the flag is settled
  // once this returns. The child leaves by _exit, which runs none of the exit handlers and flushes
  // none of the buffers copied from the parent.
  if (wl_display_roundtrip(display) < 0) _exit(NoConnection);
  _exit(seat ? SeatFound : NoSeat);
}

}  // namespace

SeatLook LookForWaylandSeat(const std::string& displayName, std::chrono::milliseconds timeout, std::string& reason) {
  const pid_t child = fork();
  if (child < 0) return SeatLook::Offered;  // no look possible: SDL's own start will tell
  if (child == 0) {
    // A child stuck in the connection dies with the parent instead of outliving it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    Probe();
  }
  const auto until = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (true) {
    // Polled without blocking, so that the deadline below still counts while the child hangs.
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return SeatLook::Offered;
    if (std::chrono::steady_clock::now() >= until) {
      kill(child, SIGKILL);
      // Collects the killed child, which would otherwise stay as a zombie.
      waitpid(child, nullptr, 0);
      reason = "the Wayland display \"" + displayName + "\" does not answer (no reply within " +
               std::to_string(timeout.count()) + " ms)";
      return SeatLook::NoCompositor;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == SeatFound) return SeatLook::Offered;
  if (WIFEXITED(status) && WEXITSTATUS(status) == NoSeat) {
    reason = "the Wayland display \"" + displayName + "\" offers no seat (no keyboard or pointer), without which SDL "
             "cannot start on it";
    return SeatLook::NoSeat;
  }
  // Reached when the child exits with NoConnection and also when a signal ended it, as in a crash,
  // since WIFEXITED is then false.
  reason = "cannot connect to the Wayland display \"" + displayName + "\"";
  return SeatLook::NoCompositor;
}

}  // namespace host::window
