// Fuzzes the command-line parser with the command's table of displays: the input is
// split at NUL bytes into arguments. A failure is one line of text; a success has values
// in their ranges, the displays' settings included.
#include <any>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/Frontends.h"
#include "host/Options.h"
#include "host/window/WindowSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  const host::ParsedOptions parsed = host::ParseOptions(args, host::FrontendTable());
  if (!parsed.ok) {
    if (parsed.error.empty()) std::abort();
    return 0;
  }
  const host::Options& o = parsed.options;
  const int memory = o.videoMemoryKb;
  if (memory != 256 && memory != 512 && memory != 1024 && memory != 2048) std::abort();
  const auto window = std::any_cast<host::window::WindowSettings>(o.frontendSettings.at("window"));
  if (window.scale < 0 || window.scale > 64) std::abort();
  if (window.Screensaver() && (window.scale != 0 || window.fullscreen || o.display != "window")) std::abort();
  return 0;
}
