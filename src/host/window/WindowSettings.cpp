// The window's option rows: its size (--scale, --fullscreen), or a window that another
// program gives it to draw in as a screensaver (--window-id, --root), which then is the
// display of the run and has a key script of its own.
#include "host/window/WindowSettings.h"

#include <limits>

#include "host/KeyScript.h"

namespace host::window {

namespace {

using host::OptionRow;
using host::OptionText;
using host::ValueKind;

// An X window id as xwininfo and xscreensaver write it: decimal or 0x hexadecimal.
bool ParseWindowId(const std::string& text, unsigned long& out) {
  uint64_t value = 0;
  // A bare "0x" has no digits after the prefix, so it fails the size test and goes to the decimal
  // branch.
  if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X"))) {
    // Ten characters are the prefix and eight digits, which keeps the value within 32 bits, the
    // same ceiling as the decimal branch has. The length is counted, not the value: 0x000000001
    // has nine digits and is refused although it is only 1.
    if (text.size() > 10) return false;
    for (char ch : text.substr(2)) {
      const int digit = ch >= '0' && ch <= '9' ? ch - '0'
                        : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                        : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                 : -1;
      if (digit < 0) return false;
      // "0x1a" gives 1, then 1 * 16 + 10 = 26.
      value = value * 16 + static_cast<uint64_t>(digit);
    }
  } else {
    const std::optional<uint64_t> number = host::OptionNumber(text, std::numeric_limits<uint32_t>::max());
    if (!number) return false;
    value = *number;
  }
  // 0 cannot be taken as an id, because WindowSettings uses it for "no window given" and
  // Screensaver() would then miss the option. `out` is written only after this test, so a refused
  // text leaves the caller's value as it was.
  if (value == 0) return false;
  out = static_cast<unsigned long>(value);
  return true;
}

// A screensaver's window belongs to another program: the run is the window display's,
// the size is the owner's, and the key script starts the random display by itself.
bool Settle(WindowSettings& settings, host::RunRequests& run, std::string& error) {
  if (!settings.Screensaver()) return true;
  // The conflict shows only with both fields at hand, so it is tested here and not in the row
  // handlers, which each store one option.
  if (settings.windowId != 0 && settings.root) {
    error = "--window-id and --root: give one of them";
    return false;
  }
  // Exactly one of the two is set by now, so `root` alone tells which option the messages must
  // name.
  const std::string option = settings.root ? "--root" : "--window-id";
  if (!run.NeedThisDisplay(option, error)) return false;
  // A scale of 0 means that --scale was not given. This holds because the row's lowest value is 1;
  // a row that let 0 through would make the two cases look alike here.
  if (settings.fullscreen || settings.scale != 0) {
    error = option + ": the window's size is its owner's; no --scale or --fullscreen";
    return false;
  }
  // Comes after the checks, so a refused combination of options never gets as far as setting the
  // default keys.
  run.DefaultKeys(host::ParseKeyScript(ScreensaverKeys).keys);
  return true;
}

// Each row pairs an option's description with the function that stores its value in
// WindowSettings. A handler returns false, with `error` filled, to refuse a value; rules between
// options belong in Settle.
std::vector<OptionRow<WindowSettings>> Rows() {
  std::vector<OptionRow<WindowSettings>> rows;
  rows.push_back(
      {{.name = "scale",
        .kind = ValueKind::Number,
        .placeholder = "N",
        .low = 1,
        .high = 64,
        .help = "window size: N times 640x480, the text screen's 4:3 picture (1 to 64); every mode is fitted "
                "into it (default: the largest that fits the desktop, which the window keeps for the whole "
                "run)",
        .more = ". Not with --window-id or --root, whose window's size is its owner's"},
       [](const OptionText& option, const std::string& value, WindowSettings& settings, std::string& error) {
         // Read into a local first, so that a refused value leaves settings.scale alone. The row's
         // limit of 64 makes the cast to int lossless; --scale=2 means a window of 1280x960.
         uint64_t scale = 0;
         if (!host::ReadNumber(option, value, scale, error)) return false;
         settings.scale = static_cast<int>(scale);
         return true;
       }});
  rows.push_back({{.name = "fullscreen",
                   .help = "the window takes the whole screen",
                   .more = "; Alt+Enter switches between the whole screen and the window"},
                  [](const OptionText&, const std::string&, WindowSettings& settings, std::string&) {
                    settings.fullscreen = true;
                    return true;
                  }});
  rows.push_back(
      {{.name = "window-id",
        .kind = ValueKind::Text,
        .placeholder = "ID",
        .help = "screensaver: draw into the existing X window ID (decimal or 0x hexadecimal) instead of a "
                "window of its own; no keys are read from it; unless --keys says otherwise, the help screen "
                "shows for 3 s, then the random display runs until SIGTERM",
        .more = ". It needs --display=window or auto, and takes no --scale or --fullscreen"},
       [](const OptionText& option, const std::string& value, WindowSettings& settings, std::string& error) {
         if (!ParseWindowId(value, settings.windowId)) {
           error = host::NotA(option, value, "an X window id");
           return false;
         }
         return true;
       }});
  rows.push_back({{.name = "root",
                   .help = "screensaver: the same in the window named by XSCREENSAVER_WINDOW, else on the root "
                           "window",
                   .more = "; xscreensaver runs kaleidrome --root from a line of its programs list"},
                  [](const OptionText&, const std::string&, WindowSettings& settings, std::string&) {
                    // Only the wish is kept here. XSCREENSAVER_WINDOW is read by
                    // ScreensaverWindow(), so a bad id in it does not show while the options are
                    // read.
                    settings.root = true;
                    return true;
                  }});
  return rows;
}

}  // namespace

const host::FrontendOptionSet& WindowOptions() {
  // Built at the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const host::FrontendOptionSet set = host::MakeFrontendOptionSet<WindowSettings>(
      Rows(), Settle,
      "The window's own keys, never typed into the PC: Alt+Enter full screen on and off; Ctrl+Alt+S a "
      "screenshot, as a SIGUSR1 takes it; Ctrl+Alt+R starts a GIF recording and stops it (FILE-N.gif after "
      "--record=FILE, else kaleidrome-recording-N.gif, N the first number not in use); closing the window "
      "counts as Esc, and a second close ends the run at once. After the demo's own end the window keeps the "
      "final screen until a key, a click or closing it, then exits with the demo's status (not after "
      "--stop-after, a signal, an end typed by --keys, or as a screensaver).");
  return set;
}

}  // namespace host::window
