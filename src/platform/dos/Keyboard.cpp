// The keyboard buffer's queue of codes.
#include "platform/dos/Keyboard.h"

namespace dos {

bool Keyboard::Type(PcKey key, size_t capacity) {
  // The limit counts keys, not codes: fifteen arrow keys fill a capacity of 15 with 30 codes.
  if (keys_ >= capacity) return false;
  switch (key.kind) {
    case PcKey::Kind::Char: bytes_.push_back({key.code, false, true}); break;
    case PcKey::Kind::Extended:
      // Not the key's last code, so reading this 0 leaves keys_ unchanged.
      bytes_.push_back({0, false, false});
      bytes_.push_back({key.code, false, true});
      break;
    case PcKey::Kind::Break:
      bytes_.push_back({3, true, true});
      breakPending_ = true;
      break;
  }
  ++keys_;
  if (typedHook_) typedHook_(key);
  return true;
}

uint8_t Keyboard::Read() {
  if (bytes_.empty()) return 0;
  const Entry entry = bytes_.front();
  bytes_.pop_front();
  if (entry.lastOfKey) --keys_;
  return entry.code;
}

bool Keyboard::TakeBreak() {
  // Only the flag is taken; the queued 3 stays for Read().
  const bool pending = breakPending_;
  breakPending_ = false;
  return pending;
}

void Keyboard::Clear() {
  bytes_.clear();
  keys_ = 0;
  // Otherwise the next CheckBreak() would still act on a discarded Ctrl-Break.
  breakPending_ = false;
}

}  // namespace dos
