// The tmux pane the display may run in, and tmux's passthrough to the terminal tmux
// itself runs in (the outer terminal). tmux draws its panes' cells itself and keeps
// images from them; with the pane option allow-passthrough on, the contents of
// "ESC P tmux; ... ESC \" (every Esc inside doubled) go to the outer terminal as they
// are, unread. The outer terminal's cursor is then wherever tmux last left it, so what
// goes through places itself: at the pane's cells, which tmux says where they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host::terminal {

struct TmuxPane {
  bool known = false;        // tmux said where the pane is
  bool passthrough = false;  // allow-passthrough is on for the pane
  // The pane's first cell in the outer terminal, counted from 0 (the status line above
  // the windows, when tmux has one there, included).
  int top = 0, left = 0;
  // The pane is the one the outer terminal types into (the active pane of the window on
  // show in an attached session): only then do its answers come here, and not as keys
  // typed into another pane.
  bool typedInto = false;
  std::string clientTerm;  // the outer terminal's TERM, as the attached client gave it
  bool operator==(const TmuxPane&) const = default;
};

// What is asked of tmux (display-message -p), one line of fields split by '|'.
inline constexpr std::string_view TmuxPaneFormat =
    "#{allow-passthrough}|#{pane_top}|#{pane_left}|#{status}|#{status-position}|"
    "#{pane_active}#{window_active}#{?session_attached,1,0}|#{client_termname}";

// The pane from tmux's answer to TmuxPaneFormat; not `known` when it is not one.
TmuxPane ParseTmuxPane(std::string_view answer);

// Asks the tmux server named by TMUX (its socket) about the pane TMUX_PANE, waiting
// at most `timeoutMs`. Not `known` outside tmux, or when tmux cannot be asked.
TmuxPane AskTmux(const std::vector<std::string>& environment, int timeoutMs);

// `sequence` wrapped for tmux's passthrough.
std::string TmuxWrap(std::string_view sequence);

}  // namespace host::terminal
