// Terminal input as the PC's keys: bytes as a terminal sends them (UTF-8 text, C0
// controls, CSI and SS3 sequences, terminfo's key strings), screened (InputScreen),
// decoded by libtermkey, then given the PC's codes through the shared key table.
#pragma once

#include <string_view>
#include <vector>

#include "host/KeyTable.h"
#include "host/terminal/InputScreen.h"

struct TermKey;

namespace host::terminal {

class KeyDecoder {
 public:
  // `term` is the terminal type (TERM) whose terminfo key strings are known too; null
  // or unknown still decodes the common xterm, rxvt and linux console sequences.
  explicit KeyDecoder(const char* term);
  ~KeyDecoder();
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  // Takes `bytes` in and appends the keys they complete to `keys`. True when bytes are
  // left that may be the start of a longer sequence (a lone Esc): call Flush() if no
  // more arrive within WaitMs().
  bool Decode(std::string_view bytes, std::vector<PcKey>& keys);
  // Takes what is left as it stands: a lone Esc is the Esc key.
  void Flush(std::vector<PcKey>& keys);
  int WaitMs() const;

 private:
  // Hands bytes that passed the screen to libtermkey and collects the keys.
  bool DecodeScreened(std::string_view bytes, std::vector<PcKey>& keys);

  TermKey* termKey_;
  InputScreen screen_;
};

}  // namespace host::terminal
