// The key decoder against byte sequences as terminals send them (xterm, rxvt, the
// linux console, tmux and screen), decoded into the PC's codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/KeyDecoder.h"

namespace {

using host::PcKey;
using host::terminal::KeyDecoder;

// Feeds byte strings to a KeyDecoder and compares the keys it appends with the expected ones, both
// turned into text so that a failure prints readable codes. When Decode returns true, bytes are
// still pending and Flush has to settle them. The table test runs its rows once per terminal name,
// while the Esc tests look at that pending state itself.
PcKey Char(uint8_t code) { return {PcKey::Kind::Char, code}; }
PcKey Ext(uint8_t scan) { return {PcKey::Kind::Extended, scan}; }

std::string Show(const std::vector<PcKey>& keys) {
  std::string text;
  for (const PcKey& key : keys) {
    // The "0+" keeps keys of equal code apart: Ext(72) gives "0+72 ", Char(72) gives "72 ".
    text += key.kind == PcKey::Kind::Extended ? "0+" + std::to_string(key.code) : std::to_string(key.code);
    text += ' ';
  }
  return text;
}

struct Sequence {
  const char* bytes;
  std::vector<PcKey> keys;
};

class Decoding : public ::testing::TestWithParam<const char*> {};

TEST_P(Decoding, SequencesGiveThePcsCodes) {
  // Every row must hold under each of the four terminal names, so the decoder may not drop another
  // terminal's form of a key. The literal before "a" is split because a hex escape would swallow
  // the letter as another digit.
  const Sequence table[] = {
      {"a", {Char('a')}},           {"Z7?", {Char('Z'), Char('7'), Char('?')}},
      {"\r", {Char(13)}},           {"\t", {Char(9)}},
      {"\x7f", {Char(8)}},          {"\x08", {Char(8)}},
      {"\x03", {Char(3)}},          {"\x01\x1a", {Char(1), Char(26)}},
      {"\x1b" "a", {Ext(30)}},      {"\x1bq", {Ext(16)}},
      {"\x1b[A", {Ext(72)}},        {"\x1bOB", {Ext(80)}},
      {"\x1b[D\x1b[C", {Ext(75), Ext(77)}},
      {"\x1b[H", {Ext(71)}},        {"\x1b[F", {Ext(79)}},
      {"\x1b[1~", {Ext(71)}},       {"\x1b[4~", {Ext(79)}},
      {"\x1b[5~", {Ext(73)}},       {"\x1b[6~", {Ext(81)}},
      {"\x1b[2~", {Ext(82)}},       {"\x1b[3~", {Ext(83)}},
      {"\x1bOP", {Ext(59)}},        {"\x1b[11~", {Ext(59)}},
      {"\x1b[21~", {Ext(68)}},
      {"\x1b[23~", {Ext(133)}},     {"\x1b[24~", {Ext(134)}},
      {"\x1b[1;3P", {Ext(104)}},    {"\x1b[21;3~", {Ext(113)}},
      {"\x1b[1;2P", {Ext(84)}},     {"\x1b[Z", {Ext(15)}},
      {"\xc3\xa9", {Char(130)}},    {"\xc2\xa3", {Char(156)}},
      {"\x1b[1;5A", {Ext(72)}},
  };
  for (const Sequence& s : table) {
    // A new decoder for each row, so that bytes left pending by one cannot change the next.
    KeyDecoder decoder(GetParam());
    std::vector<PcKey> keys;
    const bool partial = decoder.Decode(s.bytes, keys);
    if (partial) decoder.Flush(keys);
    std::string shown;
    for (const char* p = s.bytes; *p; ++p) {
      const auto byte = static_cast<unsigned char>(*p);
      shown += byte < 32 || byte > 126 ? "\\x" + std::to_string(byte) : std::string(1, *p);
    }
    EXPECT_EQ(Show(keys), Show(s.keys)) << "bytes " << shown;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, Decoding,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen", "linux"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& ch : name) {
                             // gtest accepts only letters, digits and underscores in these names.
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

TEST(EscapeKey, ALoneEscWaitsThenIsEsc) {
  KeyDecoder decoder("xterm-256color");
  std::vector<PcKey> keys;
  EXPECT_TRUE(decoder.Decode("\x1b", keys)) << "a lone Esc may begin a sequence";
  EXPECT_TRUE(keys.empty());
  EXPECT_GT(decoder.WaitMs(), 0);
  EXPECT_LE(decoder.WaitMs(), 200);
  decoder.Flush(keys);
  EXPECT_EQ(Show(keys), Show({Char(27)}));
}

TEST(EscapeKey, ASequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder("xterm-256color");
  std::vector<PcKey> keys;
  EXPECT_TRUE(decoder.Decode("\x1b[", keys));
  // False means that "15~" completed the held "\x1b[", so the key is there without a Flush.
  EXPECT_FALSE(decoder.Decode("15~", keys));
  EXPECT_EQ(Show(keys), Show({Ext(63)}));
}

TEST(EscapeKey, EscTwiceAndALongBurst) {
  KeyDecoder decoder("xterm-256color");
  std::vector<PcKey> keys;
  std::string burst;
  for (int i = 0; i < 300; ++i) burst += "\x1b[A";
  burst += "\x1b\x1b";
  if (decoder.Decode(burst, keys)) decoder.Flush(keys);
  // 300 arrows and at least one Esc; the two Escs may come out as one key or more. ASSERT stops
  // the test here, since the element accesses below need a vector this long.
  ASSERT_GE(keys.size(), 301u);
  EXPECT_EQ(keys.front(), Ext(72));
  EXPECT_EQ(keys[299], Ext(72));
  EXPECT_EQ(keys.back(), Char(27));
}

}  // namespace
