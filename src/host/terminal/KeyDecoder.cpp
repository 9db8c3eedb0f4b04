// libtermkey's keys mapped onto the PC's through the shared key table.
//
// Terminals send the PC's shifted function keys in several spellings: xterm's own
// ("ESC [1;3P", Alt+F1), which libtermkey reports with modifiers, and terminfo's kf13
// and up, which it reports as function keys 13-63 in xterm's order: +12 Shift, +24 Ctrl,
// +36 Ctrl+Shift, +48 Alt.
#include "host/terminal/KeyDecoder.h"

#include <termkey.h>

#include <algorithm>
#include <array>
#include <optional>


namespace host::terminal {

namespace {

Modifiers ModifiersOf(int termKeyModifiers) {
  Modifiers m;
  m.shift = (termKeyModifiers & TERMKEY_KEYMOD_SHIFT) != 0;
  m.alt = (termKeyModifiers & TERMKEY_KEYMOD_ALT) != 0;
  m.ctrl = (termKeyModifiers & TERMKEY_KEYMOD_CTRL) != 0;
  return m;
}

std::optional<PcKey> KeyForFunction(int number, Modifiers m) {
  if (number < 1 || number > 63) return std::nullopt;
  const int group = (number - 1) / 12;
  const int key = (number - 1) % 12;
  switch (group) {
    case 1: m.shift = true; break;
    case 2: m.ctrl = true; break;
    case 3: m.ctrl = m.shift = true; break;
    case 4: m.alt = true; break;
    case 5: m.alt = m.shift = true; break;
    default: break;
  }
  return KeyForSpecial(static_cast<SpecialKey>(static_cast<int>(SpecialKey::F1) + key), m);
}

std::optional<PcKey> KeyForSym(TermKeySym sym, Modifiers m) {
  switch (sym) {
    case TERMKEY_SYM_BACKSPACE:
    case TERMKEY_SYM_DEL: return KeyForSpecial(SpecialKey::Backspace, m);  // the key marked Backspace sends DEL
    case TERMKEY_SYM_TAB: return KeyForSpecial(SpecialKey::Tab, m);
    case TERMKEY_SYM_ENTER:
    case TERMKEY_SYM_KPENTER: return KeyForSpecial(SpecialKey::Enter, m);
    case TERMKEY_SYM_ESCAPE: return KeyForSpecial(SpecialKey::Escape, m);
    // terminfo's key_suspend is Ctrl-Z on the linux console: here it is only a key.
    case TERMKEY_SYM_SUSPEND: return KeyForChar('z', Modifiers{.ctrl = true});
    case TERMKEY_SYM_SPACE: return KeyForChar(' ', m);
    case TERMKEY_SYM_UP: return KeyForSpecial(SpecialKey::Up, m);
    case TERMKEY_SYM_DOWN: return KeyForSpecial(SpecialKey::Down, m);
    case TERMKEY_SYM_LEFT: return KeyForSpecial(SpecialKey::Left, m);
    case TERMKEY_SYM_RIGHT: return KeyForSpecial(SpecialKey::Right, m);
    case TERMKEY_SYM_INSERT: return KeyForSpecial(SpecialKey::Insert, m);
    case TERMKEY_SYM_DELETE: return KeyForSpecial(SpecialKey::Delete, m);
    case TERMKEY_SYM_PAGEUP: return KeyForSpecial(SpecialKey::PageUp, m);
    case TERMKEY_SYM_PAGEDOWN: return KeyForSpecial(SpecialKey::PageDown, m);
    // VT220 keypads call Home and End Find and Select (ESC [1~ and ESC [4~).
    case TERMKEY_SYM_HOME:
    case TERMKEY_SYM_FIND: return KeyForSpecial(SpecialKey::Home, m);
    case TERMKEY_SYM_END:
    case TERMKEY_SYM_SELECT: return KeyForSpecial(SpecialKey::End, m);
    case TERMKEY_SYM_KP0: case TERMKEY_SYM_KP1: case TERMKEY_SYM_KP2: case TERMKEY_SYM_KP3:
    case TERMKEY_SYM_KP4: case TERMKEY_SYM_KP5: case TERMKEY_SYM_KP6: case TERMKEY_SYM_KP7:
    case TERMKEY_SYM_KP8: case TERMKEY_SYM_KP9:
      return KeyForChar(static_cast<uint32_t>('0' + (sym - TERMKEY_SYM_KP0)), m);
    case TERMKEY_SYM_KPPLUS: return KeyForChar('+', m);
    case TERMKEY_SYM_KPMINUS: return KeyForChar('-', m);
    case TERMKEY_SYM_KPMULT: return KeyForChar('*', m);
    case TERMKEY_SYM_KPDIV: return KeyForChar('/', m);
    case TERMKEY_SYM_KPCOMMA: return KeyForChar(',', m);
    case TERMKEY_SYM_KPPERIOD: return KeyForChar('.', m);
    case TERMKEY_SYM_KPEQUALS: return KeyForChar('=', m);
    default: return std::nullopt;
  }
}

std::optional<PcKey> PcKeyFor(const TermKeyKey& key) {
  const Modifiers m = ModifiersOf(key.modifiers);
  switch (key.type) {
    case TERMKEY_TYPE_UNICODE: {
      const auto codepoint = static_cast<uint32_t>(key.code.codepoint);
      return KeyForChar(codepoint, m);
    }
    case TERMKEY_TYPE_FUNCTION: return KeyForFunction(key.code.number, m);
    case TERMKEY_TYPE_KEYSYM: return KeyForSym(key.code.sym, m);
    default: return std::nullopt;
  }
}

// A key that is no key until libtermkey fills it in, so that a key it reports without
// filling in every field is dropped, not read as garbage.
TermKeyKey* Blank(TermKeyKey& key) {
  key = TermKeyKey{};
  key.type = TERMKEY_TYPE_UNKNOWN_CSI;
  return &key;
}

}  // namespace

KeyDecoder::KeyDecoder(const char* term)
    : termKey_(termkey_new_abstract(term ? term : "xterm", TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOTERMIOS)) {
  if (!termKey_) termKey_ = termkey_new_abstract("xterm", TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOTERMIOS);
}

KeyDecoder::~KeyDecoder() {
  if (termKey_) termkey_destroy(termKey_);
}

bool KeyDecoder::Decode(std::string_view bytes, std::vector<PcKey>& keys) {
  const bool partial = DecodeScreened(screen_.Take(bytes), keys);
  return partial || screen_.Holding();
}

bool KeyDecoder::DecodeScreened(std::string_view bytes, std::vector<PcKey>& keys) {
  TermKeyKey key;
  while (true) {
    // libtermkey's buffer is bounded: take in what fits, decode, and go on. A full
    // buffer takes nothing (and says so with -1) until a key has been taken out.
    if (!bytes.empty()) {
      size_t taken = termkey_push_bytes(termKey_, bytes.data(), bytes.size());
      if (taken == static_cast<size_t>(-1)) taken = 0;
      bytes.remove_prefix(std::min(taken, bytes.size()));
    }
    TermKeyResult result;
    while ((result = termkey_getkey(termKey_, Blank(key))) == TERMKEY_RES_KEY) {
      if (const std::optional<PcKey> pc = PcKeyFor(key)) keys.push_back(*pc);
    }
    if (bytes.empty()) return result == TERMKEY_RES_AGAIN;
    if (result == TERMKEY_RES_NONE) continue;  // all taken: room for more
    if (result != TERMKEY_RES_AGAIN || termkey_getkey_force(termKey_, Blank(key)) != TERMKEY_RES_KEY) return false;
    // A full buffer that ends in an unfinished sequence: take it as it stands.
    if (const std::optional<PcKey> pc = PcKeyFor(key)) keys.push_back(*pc);
  }
}

void KeyDecoder::Flush(std::vector<PcKey>& keys) {
  DecodeScreened(screen_.TakeRest(), keys);
  TermKeyKey key;
  while (termkey_getkey_force(termKey_, Blank(key)) == TERMKEY_RES_KEY) {
    if (const std::optional<PcKey> pc = PcKeyFor(key)) keys.push_back(*pc);
  }
}

int KeyDecoder::WaitMs() const { return termkey_get_waittime(termKey_); }

}  // namespace host::terminal
