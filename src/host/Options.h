// The kaleidrome command line: which display shows the PC, which adapter and text
// display it has, its clock, keyboard script, and what the run records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/Machine.h"

namespace host {

enum class DisplayChoice { Auto, Window, Terminal, Headless };
enum class ClockChoice { Real, Virtual };

struct Options {
  DisplayChoice display = DisplayChoice::Auto;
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
  int scale = 0;
  bool fullscreen = false;
  std::string terminalGraphics = "auto";
  std::string terminalColors = "auto";
  std::string terminalSymbols;
  bool verbose = false;
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  Options options;
  bool ok = true;
  std::string error;  // one line naming the offending option or token
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);

// The adapter names that --adapter takes, in the order --help lists them.
const std::vector<std::string>& AdapterNames();

std::string UsageText();

}  // namespace host
