// The key script of --keys: tokens separated by blanks or commas; "+N" moves the
// script's clock on by N ms; a single printable character types itself; named keys
// (Esc, Enter, F1, Alt+X, Ctrl+A, Ctrl+Break, ...) type their PC codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/Machine.h"

namespace host {

struct KeyScriptResult {
  std::vector<dos::ScriptedKey> keys;  // in time order
  std::string badToken;                // the first token that is not understood
  bool ok = true;
};

KeyScriptResult ParseKeyScript(std::string_view script);

}  // namespace host
