// The PC's keyboard buffer: a queue of 8-bit codes as the BIOS hands them out. A key
// with a character is its code; a key without one (arrows, function keys) is 0 followed
// by its scan code, read on two calls. Ctrl-Break is code 3, flagged so that the break
// check can see it.
//
// Type() is the one door into the buffer: the key script, every display's keys and the
// tests all come through it, and an observer set with SetTypedHook sees each key that
// got in (the machine uses it to tell the key's PC time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/dos/Key.h"

namespace dos {

class Keyboard {
 public:
  // The BIOS's buffer holds 15 keys (16 words, one always free); a key typed into a full
  // buffer is dropped (the BIOS beeps; this one does not). The size for a person's
  // keyboard, so that a paste of a page of text cannot queue minutes of keys.
  static constexpr size_t BiosCapacity = 15;
  // For the key script: generous, so a script never loses keys in practice.
  static constexpr size_t ScriptCapacity = 1024;

  explicit Keyboard(size_t capacity = ScriptCapacity) : capacity_(capacity) {}

  // Puts `key` into the buffer; false (and nothing changed) when it already holds
  // Capacity() keys, or `capacity` for the key script's keys, which keep their large
  // buffer on a display with a person's keyboard too.
  bool Type(PcKey key) { return Type(key, capacity_); }
  bool Type(PcKey key, size_t capacity);
  void TypeChar(uint8_t code) { Type({PcKey::Kind::Char, code}); }
  void TypeExtended(uint8_t scanCode) { Type({PcKey::Kind::Extended, scanCode}); }
  void TypeBreak() { Type({PcKey::Kind::Break, 3}); }

  // Keys the buffer holds at most.
  size_t Capacity() const { return capacity_; }

  bool Waiting() const { return !bytes_.empty(); }
  // Codes waiting (an extended key counts two until its first code is read).
  size_t Size() const { return bytes_.size(); }
  // Keys waiting, as the BIOS counts them: an extended key is one.
  size_t Keys() const { return keys_; }
  // The next code; 0 when nothing is waiting (callers check Waiting() first).
  uint8_t Read();
  // True once after a Ctrl-Break was typed; the break check of the console reads it.
  bool TakeBreak();
  void Clear();

  // Called with every key that Type() let in, after it is in the buffer.
  void SetTypedHook(std::function<void(PcKey)> hook) { typedHook_ = std::move(hook); }

 private:
  struct Entry {
    uint8_t code;
    bool isBreak;
    bool lastOfKey;  // the key leaves the buffer's count when this code is read
  };
  std::deque<Entry> bytes_;
  size_t keys_ = 0;
  size_t capacity_;
  bool breakPending_ = false;
  std::function<void(PcKey)> typedHook_;
};

}  // namespace dos
