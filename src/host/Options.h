// The kaleidrome command line: which display shows the PC, which adapter and text
// display it has, its clock, keyboard script, and what the run records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/stage/Look.h"
#include "platform/dos/Machine.h"

namespace host {

enum class ClockChoice { Real, Virtual };

struct Options {
  std::string display = "auto";  // "auto" or a display's name (Displays.h)
  std::string adapter = "svga";
  int videoMemoryKb = 1024;
  bool mono = false;
  std::optional<uint32_t> seed;
  std::vector<dos::ScriptedKey> keys;
  std::optional<ClockChoice> clock;  // default: virtual with headless, else real
  std::optional<uint64_t> stopAfterMs;
  std::string dumpScreen;
  std::string screenshot;
  std::string record;
  std::string trace;
  std::string saveRun;
  std::string replay;  // the run file; its settings are applied when the run is built
  bool captureAspect = false;
  MonitorChoice monitor = MonitorChoice::Color;
  int scale = 0;
  bool fullscreen = false;
  unsigned long windowId = 0;  // --window-id: draw into this X window
  bool root = false;           // --root: draw into XSCREENSAVER_WINDOW or the root window
  std::string terminalGraphics = "auto";
  std::string terminalColors = "auto";
  std::string terminalSymbols;
  bool verbose = false;
  // Appended to the PC's PATH; empty optional: the program's own driver directory,
  // found next to the executable; an empty text: nothing.
  std::optional<std::string> driverDir;
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  Options options;
  bool ok = true;
  std::string error;  // one line naming the offending option or token
};

// `displayNames` are the names that --display takes besides "auto", in the order the
// error line lists them (the command passes its display table's).
ParsedOptions ParseOptions(const std::vector<std::string>& args, const std::vector<std::string>& displayNames);

// The adapter names that --adapter takes, in the order --help lists them.
const std::vector<std::string>& AdapterNames();

std::string UsageText();

// The keys a screensaver run types when --keys gives none: the help screen shows for a
// moment, then Enter starts the random display, which runs until the run is ended.
inline constexpr const char* ScreensaverKeys = "+3000 Enter";

}  // namespace host
