// The --dump-screen JSON: how the run ended and what the PC's screen held at that
// moment (the text screen cell by cell, the cursor, the console attribute, and the
// graphics mode while one is set).
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/Machine.h"

namespace host {

struct DumpInfo {
  int exitStatus = 0;
  dos::EndReason reason = dos::EndReason::Exit;
  uint64_t clockMs = 0;
  uint8_t consoleAttr = 0x07;
};

std::string ScreenDumpJson(const dos::Video& video, const DumpInfo& info);

}  // namespace host
