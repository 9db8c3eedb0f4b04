// Screening of terminal input before decoding.
//
// A control sequence, as libtermkey reads one, is an introducer (ESC [ or the 8-bit
// CSI, 0x9B) and every byte up to the first in 0x40-0x7F, its final byte. Every place
// where an introducer occurs is looked at, not only where a key would start, since
// libtermkey may start a key where this code would not expect it (inside an X10 mouse
// report, after a byte of UTF-8 that it took alone). 0x9B inside a UTF-8 character is
// looked at too: of the PC's characters only "╛" (E2 95 9B) holds it, and it is lost
// only when one of ' ' to '/' and later a letter follow it.
#include "host/terminal/InputScreen.h"

#include <algorithm>

namespace host::terminal {

namespace {

constexpr char Esc = '\x1b';
constexpr unsigned char EightBitCsi = 0x9B;

bool IsFinal(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x40 && b < 0x80;
}

// Whether a sequence with these parameters and this final byte is kept from libtermkey.
// Only the forms that keys take go on: up to four fields of up to five digits, and a
// final byte that keys end in. libtermkey reads an intermediate byte ("ESC [ # A") or
// an initial one ("ESC [ < 0 ; D") as part of an index into its tables of keys, out of
// their bounds; it reads the first field of "ESC [ ~" and "ESC [ u" when there is none
// (and the third of "ESC [ 27 ~"), and writes past its array of fields after sixteen.
// None of these is a key.
bool Harmful(std::string_view parameters, char final) {
  if (parameters.size() + 3 > InputScreen::LongestSequence) return true;
  if (std::string_view("ABCDEFGHPQRSZ[~u^@abcd").find(final) == std::string_view::npos) return true;
  int fields = 1;
  int digits = 0;
  for (char c : parameters) {
    if (c >= '0' && c <= '9') {
      if (++digits > 5) return true;
    } else if (c == ';') {
      if (++fields > 4) return true;
      digits = 0;
    } else {
      return true;
    }
  }
  if (final != '~' && final != 'u') return false;
  // The first field is read whether or not it is there; with 27 ("ESC [ 27 ; 5 ; 9 ~",
  // xterm's other keys) so is the third.
  const size_t firstEnd = std::min(parameters.find(';'), parameters.size());
  if (firstEnd == 0) return true;
  if (final == '~' && std::stol(std::string(parameters.substr(0, firstEnd))) == 27) {
    const size_t second = parameters.find(';');
    const size_t third = second == std::string_view::npos ? second : parameters.find(';', second + 1);
    if (third == std::string_view::npos || third + 1 >= parameters.size() || parameters[third + 1] == ';') return true;
  }
  return false;
}

// Where a sequence ends: its final byte, or a "$", which ends rxvt's shifted keys
// ("ESC [ 2 $") though libtermkey would read on to the next final byte.
bool EndsSequence(char c) { return IsFinal(c) || c == '$'; }

// The length of the introducer that starts at `at`: 2, 1, or 0 for none.
size_t IntroducerAt(const std::string& s, size_t at) {
  if (static_cast<unsigned char>(s[at]) == EightBitCsi) return 1;
  if (s[at] == Esc && at + 1 < s.size() && s[at + 1] == '[') return 2;
  return 0;
}

}  // namespace

std::string InputScreen::Take(std::string_view bytes) {
  if (discarding_) {
    const auto final = std::find_if(bytes.begin(), bytes.end(), EndsSequence);
    if (final == bytes.end()) return {};
    bytes.remove_prefix(static_cast<size_t>(final - bytes.begin()) + 1);
    discarding_ = false;
  }
  std::string s = std::move(held_);
  held_.clear();
  s.append(bytes);

  size_t settled = std::string::npos;  // the bytes before this may go on now
  size_t i = 0;
  while (i < s.size()) {
    const size_t introducer = IntroducerAt(s, i);
    if (introducer == 0) {
      ++i;
      continue;
    }
    size_t end = i + introducer;
    while (end < s.size() && !EndsSequence(s[end])) ++end;
    if (end == s.size()) {
      // Unfinished: dropped from here when it is already too long, else kept for the
      // next read. Once it is complete and dropped, the bytes before it meet the bytes
      // after it, so the bytes within reach of it stay back with it.
      if (s.size() - i > LongestSequence) {
        discarding_ = true;
        s.resize(i);
      }
      settled = i > LongestSequence ? i - LongestSequence : 0;
      break;
    }
    if (!Harmful(std::string_view(s).substr(i + introducer, end - i - introducer), s[end])) {
      i += introducer;
      continue;
    }
    s.erase(i, end + 1 - i);
    // What came before and what comes after now meet: an ESC before and a "[" after
    // make a new introducer, and a sequence that ended at this one's "[" now runs on.
    // Such a sequence started at most LongestSequence bytes back.
    i = i > LongestSequence ? i - LongestSequence : 0;
  }

  settled = std::min(settled, s.size());
  // A lone ESC, and the linux console's "ESC [ [", may go on in the next read; so may
  // the ESCs before such an ESC, should what follows it be dropped.
  for (bool more = true; more;) {
    more = false;
    while (settled > 0 && s[settled - 1] == Esc) {
      --settled;
      more = true;
    }
    if (std::string_view(s).substr(0, settled).ends_with("\x1b[[")) {
      settled -= 3;
      more = true;
    }
  }
  held_ = s.substr(settled);
  s.resize(settled);
  return s;
}

std::string InputScreen::TakeRest() {
  discarding_ = false;
  std::string rest = std::move(held_);
  held_.clear();
  return rest;
}

}  // namespace host::terminal
