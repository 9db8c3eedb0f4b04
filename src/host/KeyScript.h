// The key script of --keys: tokens separated by blanks or commas; "+N" moves the
// script's clock on by N ms; a single printable character types itself; named keys
// (Esc, Enter, F1, Alt+X, Ctrl+A, Ctrl+Break, ...) type their PC codes; "Code+N" types
// the character code N (0-255) and "Scan+N" the extended key with scan code N (1-255),
// for the keys that have no name. FormatKeyScript writes keys back in this grammar, so
// that a saved run can be read and edited by hand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/Machine.h"

namespace host {

struct KeyScriptResult {
  std::vector<dos::ScriptedKey> keys;  // in time order
  std::string badToken;                // the first token that is not understood
  // The script's clock ran past the PC's (dos::MaxClockMs) at badToken: waits that add
  // up to more than any run can reach, which the machine's clock could not hold.
  bool pastClock = false;
  bool ok = true;
  uint64_t endMs = 0;  // the script's clock after its last token

  // What is wrong, for an error line: "unknown key or token 'X'", or the wait that
  // went past the clock.
  std::string Problem() const;
};

// The script's clock starts at `startMs` (a run file's keys lines carry it on).
KeyScriptResult ParseKeyScript(std::string_view script, uint64_t startMs = 0);

// The script that ParseKeyScript reads back as `keys` (in time order): each key's wait
// after the one before as "+N", then its token (the character itself where it is
// printable, its name where it has one, otherwise Code+N or Scan+N). A line break
// replaces the blank before a token once a line passes `lineWidth` characters.
std::string FormatKeyScript(const std::vector<dos::ScriptedKey>& keys, size_t lineWidth = 100);

}  // namespace host
