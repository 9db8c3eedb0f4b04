// What the window needs to know of a Wayland compositor before SDL starts on it: that
// it offers a seat. SDL's Wayland video takes the keyboard and pointer from one and
// crashes inside its start without (weston's headless backend has none), so the
// compositor is asked first, in a child process that may crash or hang instead.
#pragma once

#include <chrono>
#include <string>

namespace host::window {

enum class SeatLook { Offered, NoSeat, NoCompositor };

// Connects to the compositor that WAYLAND_DISPLAY names (called `displayName` in the
// reason) and looks for a wl_seat among its globals, for at most `timeout`. Without one,
// or without a compositor that answers, the reason says which.
SeatLook LookForWaylandSeat(const std::string& displayName, std::chrono::milliseconds timeout, std::string& reason);

}  // namespace host::window
