// The PC's keyboard buffer: a queue of 8-bit codes as the BIOS hands them out. A key
// with a character is its code; a key without one (arrows, function keys) is 0 followed
// by its scan code, read on two calls. Ctrl-Break is code 3, flagged so that the break
// check can see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

namespace dos {

class Keyboard {
 public:
  // Bytes the buffer holds at most; keys typed into a full buffer are dropped, as the
  // BIOS drops them (it beeps). Generous, so a key script never loses keys in practice.
  static constexpr size_t Capacity = 1024;

  void TypeChar(uint8_t code);
  void TypeExtended(uint8_t scanCode);
  void TypeBreak();

  bool Waiting() const { return !bytes_.empty(); }
  size_t Size() const { return bytes_.size(); }
  // The next code; 0 when nothing is waiting (callers check Waiting() first).
  uint8_t Read();
  // True once after a Ctrl-Break was typed; the break check of the console reads it.
  bool TakeBreak();
  void Clear();
  // Called with every key that got into the buffer, after it is in.
  void SetTypedHook(std::function<void(uint8_t code, bool extended, bool isBreak)> hook) { typedHook_ = std::move(hook); }

 private:
  struct Entry {
    uint8_t code;
    bool isBreak;
  };
  std::deque<Entry> bytes_;
  bool breakPending_ = false;
  std::function<void(uint8_t code, bool extended, bool isBreak)> typedHook_;
};

}  // namespace dos
