// Fuzzes the --keys parser: any bytes either parse into keys in time order or name one
// bad token that occurs in the input.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/KeyScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const host::KeyScriptResult result = host::ParseKeyScript(script);
  if (result.ok) {
    for (size_t i = 1; i < result.keys.size(); ++i) {
      if (result.keys[i].timeMs < result.keys[i - 1].timeMs) std::abort();
    }
  } else if (result.badToken.empty() || script.find(result.badToken) == std::string_view::npos) {
    std::abort();
  }
  return 0;
}
