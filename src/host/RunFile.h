// Saved runs: the text file that --save-run writes and --replay reads. It holds what
// makes a run of the PC happen again exactly: each seeding of the random generator,
// the adapter and text display, every key with the PC's clock when it reached the
// keyboard buffer (in the --keys grammar, so it can be read and edited by hand), and
// how the run ended.
//
//   kaleidrome-run 1
//   seed 4521230 4521876
//   adapter svga
//   video-memory 1024
//   mono off
//   end 41625 signal 143
//   keys +500 Enter +40000 P
//   keys +5000 Esc
//
// Blank lines and lines starting with '#' are ignored. Every directive but `keys`
// appears at most once; `seed`, `adapter`, `video-memory` and `mono` are required.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/Machine.h"

namespace host {

inline constexpr int RunFileVersion = 1;
// A run file is text a person may edit, never a recording of pixels: anything larger
// is refused before it is read, so a wrong file cannot exhaust memory.
inline constexpr uint64_t RunFileMaxBytes = 16ull << 20;

struct RunEnd {
  uint64_t clockMs = 0;
  dos::EndReason reason = dos::EndReason::Exit;
  int status = 0;
  bool operator==(const RunEnd&) const = default;
};

struct SavedRun {
  // The value of each seeding in turn; the last one also serves any later seeding.
  std::vector<uint32_t> seeds;
  std::string adapter;
  int videoMemoryKb = 1024;
  bool mono = false;
  std::optional<RunEnd> end;
  std::vector<dos::ScriptedKey> keys;  // in time order
  bool operator==(const SavedRun&) const = default;
};

std::string FormatRunFile(const SavedRun& run);

struct RunFileResult {
  SavedRun run;
  bool ok = true;
  std::string error;  // one line: the line number and what is wrong with it
};

RunFileResult ParseRunFile(std::string_view text);
// Reads and parses the file; errors name the path.
RunFileResult ReadRunFile(const std::string& path);

}  // namespace host
