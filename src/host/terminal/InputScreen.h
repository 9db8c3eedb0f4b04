// What of the terminal's input may go on to libtermkey, and when. Two faults of
// libtermkey 0.22 are kept away from it here:
// - some control sequences make it read or write out of bounds: one with an
//   intermediate byte ("ESC [ # A", a crash), an initial one ("ESC [ < 0 ; D"), no
//   field where it expects one ("ESC [ ~", a key made of stack garbage), or more than
//   sixteen fields. Only sequences of the forms that keys take go on to it; the others
//   are never keys, and are dropped whole;
// - input cut between reads is decoded as if each read ended the input ("ESC [ [" at
//   the end of a read is taken for a whole unknown sequence, though it begins the
//   linux console's F1-F5): an unfinished sequence at the end of a read is kept back
//   until the next read completes it, or until the decoder is flushed.
#pragma once

#include <string>
#include <string_view>

namespace host::terminal {

class InputScreen {
 public:
  // The bytes of this read (after any kept back from the last) that may be decoded now.
  std::string Take(std::string_view bytes);
  // Whatever is kept back, given up as it stands (no more input is coming for now).
  std::string TakeRest();
  bool Holding() const { return !held_.empty(); }

  // A control sequence longer than this is no key, whatever it holds.
  static constexpr size_t LongestSequence = 64;

 private:
  std::string held_;        // the unfinished end of the input so far
  bool discarding_ = false;  // inside an overlong sequence: drop up to its final byte
};

}  // namespace host::terminal
