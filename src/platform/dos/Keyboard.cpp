// The keyboard buffer's queue of codes.
#include "platform/dos/Keyboard.h"

namespace dos {

void Keyboard::TypeChar(uint8_t code) {
  if (bytes_.size() + 1 > Capacity) return;
  bytes_.push_back({code, false});
  if (typedHook_) typedHook_(code, false, false);
}

void Keyboard::TypeExtended(uint8_t scanCode) {
  if (bytes_.size() + 2 > Capacity) return;
  bytes_.push_back({0, false});
  bytes_.push_back({scanCode, false});
  if (typedHook_) typedHook_(scanCode, true, false);
}

void Keyboard::TypeBreak() {
  if (bytes_.size() + 1 > Capacity) return;
  bytes_.push_back({3, true});
  breakPending_ = true;
  if (typedHook_) typedHook_(3, false, true);
}

uint8_t Keyboard::Read() {
  if (bytes_.empty()) return 0;
  const Entry entry = bytes_.front();
  bytes_.pop_front();
  return entry.code;
}

bool Keyboard::TakeBreak() {
  const bool pending = breakPending_;
  breakPending_ = false;
  return pending;
}

void Keyboard::Clear() {
  bytes_.clear();
  breakPending_ = false;
}

}  // namespace dos
