// The kaleidrome command line: which display shows the PC, which adapter and text
// display it has, its clock, keyboard script, and what the run records. The command's
// own options are rows (OptionRow.h) in Options.cpp; each display declares its own in
// its row of the display table (Frontends.h), and they are read here alike.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/OptionRow.h"
#include "host/stage/Look.h"
#include "platform/dos/Machine.h"

namespace host {

struct FrontendEntry;

enum class ClockChoice { Real, Virtual };

struct Options {
  std::string display = "auto";  // "auto" or a display's name (Frontends.h)
  std::string adapter = "svga";
  int videoMemoryKb = 1024;
  bool mono = false;
  std::optional<uint32_t> seed;
  std::vector<dos::ScriptedKey> keys;
  std::optional<ClockChoice> clock;  // default: that of the display, virtual for headless
  std::optional<uint64_t> stopAfterMs;
  std::string dumpScreen;
  std::string screenshot;
  std::string record;
  std::string trace;
  std::string saveRun;
  std::string replay;  // the run file; its settings are applied when the run is built
  bool captureAspect = false;
  MonitorChoice monitor = MonitorChoice::Color;
  bool verbose = false;
  // Appended to the PC's PATH; empty optional: the program's own driver directory,
  // found next to the executable; an empty text: nothing.
  std::optional<std::string> driverDir;
  bool help = false;
  bool version = false;
  // Each display's own settings, by its name, as its option rows made them (its
  // defaults when none of its options was given); the display's `make` takes them.
  std::map<std::string, std::any, std::less<>> frontendSettings;
};

struct ParsedOptions {
  Options options;
  bool ok = true;
  std::string error;  // one line naming the offending option or token
};

// `displays` is the display table (the command passes FrontendTable()): --display takes
// its names besides "auto", and each display's own options are read into its settings.
// An empty table (the web page's): the command's own options only.
ParsedOptions ParseOptions(const std::vector<std::string>& args, std::span<const FrontendEntry> displays);

// The command's own options, the PC's and the run's, in the order --help lists them;
// --display takes "auto" and `displayNames`.
std::vector<OptionRow<Options>> CommandOptionRows(const std::vector<std::string>& displayNames);

// The options as --help, the manual page and the completions list them: the command's
// own, then those of each display that has its own, in the table's order.
struct OptionGroup {
  std::string display;  // empty for the command's own
  std::vector<OptionText> options;
  std::string keysHelp;  // --help's paragraph on the display's own keys, or empty
};
std::vector<OptionGroup> OptionGroups(std::span<const FrontendEntry> displays);

// The adapter names that --adapter takes, in the order --help lists them.
const std::vector<std::string>& AdapterNames();

// The --help text.
std::string UsageText(std::span<const FrontendEntry> displays);

}  // namespace host
