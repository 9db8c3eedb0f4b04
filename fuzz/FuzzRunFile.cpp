// Fuzzes the saved-run reader: any bytes either read as a run, which written again reads
// back as the same run, or are refused with a one-line reason.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/RunFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const host::RunFileResult result = host::ParseRunFile(text);
  if (!result.ok) {
    if (result.error.empty() || result.error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  for (size_t i = 1; i < result.run.keys.size(); ++i) {
    if (result.run.keys[i].timeMs < result.run.keys[i - 1].timeMs) std::abort();
  }
  const host::RunFileResult again = host::ParseRunFile(host::FormatRunFile(result.run));
  if (!again.ok || !(again.run == result.run)) std::abort();
  return 0;
}
