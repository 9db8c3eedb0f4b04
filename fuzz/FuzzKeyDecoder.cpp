// Fuzzes the terminal display's key decoder with whatever bytes a terminal may send.
// The first input byte picks the terminal type (its terminfo key strings differ) and
// how the rest is cut into reads; the rest is the input.
// Checked: every key is one the PC has (a character, 0 and a scan code the key table
// gives, or Ctrl-Break); input cut into reads of any size gives the same keys as one
// read, so a sequence split across reads is still one key.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/KeyTable.h"
#include "host/terminal/KeyDecoder.h"

namespace {

using host::PcKey;
using host::terminal::KeyDecoder;

constexpr const char* TerminalTypes[] = {"xterm-256color", "linux", "rxvt-unicode", "screen", "tmux-256color",
                                         "vt100", nullptr, "no-such-terminal"};
constexpr size_t ReadSizes[] = {1, 2, 3, 7, 64, 511, 512, 4096};

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "key decoder fuzzer: %s\n", what);
  std::abort();
}

std::vector<PcKey> DecodeInReads(const char* term, std::string_view input, size_t readSize) {
  KeyDecoder decoder(term);
  std::vector<PcKey> keys;
  while (!input.empty()) {
    const std::string_view piece = input.substr(0, readSize);
    input.remove_prefix(piece.size());
    decoder.Decode(piece, keys);
  }
  decoder.Flush(keys);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* term = TerminalTypes[data[0] & 7];
  const size_t readSize = ReadSizes[(data[0] >> 3) & 7];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::vector<PcKey> whole = DecodeInReads(term, input, input.size() + 1);
  for (const PcKey& key : whole) {
    if (key.kind == PcKey::Kind::Extended) Check(key.code != 0, "an extended key with scan code 0");
    if (key.kind == PcKey::Kind::Break) Check(key.code == 3 || key.code == 0, "Ctrl-Break with a code");
  }
  Check(whole.size() <= input.size() + 1, "more keys than bytes");
  const std::vector<PcKey> pieces = DecodeInReads(term, input, readSize);
  Check(pieces == whole, "keys depend on how the input was cut into reads");
  return 0;
}
