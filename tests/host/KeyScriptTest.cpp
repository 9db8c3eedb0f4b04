// The --keys grammar: timing, printable characters, named keys and their codes, errors.
#include <gtest/gtest.h>

#include "host/KeyScript.h"

namespace {

using Kind = dos::PcKey::Kind;
using Key = dos::ScriptedKey;

// Checks the key script in both directions: ParseKeyScript turns text into timed keys, and
// FormatKeyScript turns timed keys into text. Times in the result are absolute milliseconds, while
// "+N" in the text is a wait added to a running clock. In the first script 500 and 40000 add up to
// 40500, 5000 more gives 45500, and the last key shares that time because no wait precedes it. A
// token that cannot be read makes the whole parse fail and is handed back in badToken.
TEST(KeyScriptTest, DelaysAccumulateAndSeparatorsAreBlanksOrCommas) {
  const auto result = host::ParseKeyScript("+500 Enter +40000 P,+5000,,Esc  x");
  ASSERT_TRUE(result.ok);
  const std::vector<Key> expected = {
      {500, Kind::Char, 13}, {40500, Kind::Char, 'P'}, {45500, Kind::Char, 27}, {45500, Kind::Char, 'x'}};
  EXPECT_EQ(result.keys, expected);
  EXPECT_TRUE(host::ParseKeyScript("").keys.empty());
  EXPECT_TRUE(host::ParseKeyScript(" , ").ok);
}

// Char codes are CP437 bytes, so the two UTF-8 bytes of é give the single code 130. Extended codes
// are the PC's scan codes, and for those the case of the letter does not matter: "alt+m" is 50.
TEST(KeyScriptTest, NamedKeysAreCaseInsensitiveWithThePcCodes) {
  struct Case {
    const char* token;
    Kind kind;
    uint8_t code;
  } cases[] = {
      {"esc", Kind::Char, 27},       {"ENTER", Kind::Char, 13},      {"Backspace", Kind::Char, 8},
      {"Tab", Kind::Char, 9},        {"Space", Kind::Char, 32},      {"Comma", Kind::Char, 44},
      {"Plus", Kind::Char, 43},      {"Ctrl+A", Kind::Char, 1},      {"ctrl+z", Kind::Char, 26},
      {"Ctrl+C", Kind::Char, 3},     {"Ctrl+Break", Kind::Break, 3}, {"Up", Kind::Extended, 72},
      {"Down", Kind::Extended, 80},  {"Left", Kind::Extended, 75},   {"Right", Kind::Extended, 77},
      {"Home", Kind::Extended, 71},  {"End", Kind::Extended, 79},    {"PgUp", Kind::Extended, 73},
      {"PgDn", Kind::Extended, 81},  {"Ins", Kind::Extended, 82},    {"Del", Kind::Extended, 83},
      {"F1", Kind::Extended, 59},    {"f10", Kind::Extended, 68},    {"F11", Kind::Extended, 133},
      {"F12", Kind::Extended, 134},  {"Alt+F1", Kind::Extended, 104}, {"Alt+F10", Kind::Extended, 113},
      {"Alt+Q", Kind::Extended, 16}, {"alt+m", Kind::Extended, 50},  {"Alt+A", Kind::Extended, 30},
      {"Alt+Z", Kind::Extended, 44}, {"p", Kind::Char, 'p'},         {"P", Kind::Char, 'P'},
      {"?", Kind::Char, '?'},        {"7", Kind::Char, '7'},         {"\xc3\xa9", Kind::Char, 130},
  };
  for (const Case& c : cases) {
    const auto result = host::ParseKeyScript(c.token);
    ASSERT_TRUE(result.ok) << c.token;
    ASSERT_EQ(result.keys.size(), 1u) << c.token;
    EXPECT_EQ(result.keys[0], (Key{0, c.kind, c.code})) << c.token;
  }
}

// Code+N gives a character and Scan+N an extended key, each with N taken as it is. No wait is
// written, so all six keys fall at time 0.
TEST(KeyScriptTest, NumberedKeysTypeCodesThatHaveNoName) {
  const auto result = host::ParseKeyScript("Code+0 code+127 Code+255 Scan+15 SCAN+1 Scan+255");
  ASSERT_TRUE(result.ok) << result.badToken;
  const std::vector<Key> expected = {{0, Kind::Char, 0},       {0, Kind::Char, 127},   {0, Kind::Char, 255},
                                     {0, Kind::Extended, 15}, {0, Kind::Extended, 1}, {0, Kind::Extended, 255}};
  EXPECT_EQ(result.keys, expected);
}

// Every key the PC's keyboard can hold, at uneven times and with waits longer than
// one "+N" can say, comes back from the written script as it went in.
TEST(KeyScriptTest, FormattedScriptsReadBackAsTheSameKeys) {
  std::vector<Key> keys;
  uint64_t clock = 0;
  for (int code = 0; code < 256; ++code) {
    // The step runs from 0 to 78 ms and is 0 at every seventh code, so the script has to carry
    // keys with and without a wait before them.
    clock += static_cast<uint64_t>(code % 7) * 13;
    keys.push_back({clock, Kind::Char, static_cast<uint8_t>(code)});
    // Extended code 0 is left out because the grammar has no way to write it: Scan+0 is refused.
    if (code > 0) keys.push_back({clock, Kind::Extended, static_cast<uint8_t>(code)});
  }
  keys.push_back({clock + 1, Kind::Break, 3});
  // This time does not fit in 32 bits, so the clock has to stay 64 bits wide on the way out and
  // back.
  keys.push_back({clock + 10'000'000'000ull, Kind::Char, 'x'});
  const std::string script = host::FormatKeyScript(keys, 60);
  const auto result = host::ParseKeyScript(script);
  ASSERT_TRUE(result.ok) << result.badToken;
  EXPECT_EQ(result.keys, keys);
  size_t lineStart = 0;
  for (size_t newline = script.find('\n'); newline != std::string::npos; newline = script.find('\n', lineStart)) {
    EXPECT_LE(newline - lineStart, 60u);
    lineStart = newline + 1;
  }
  // A wait is the difference from the key before and is left out when that is 0: P follows Enter
  // directly, and Up gets 4000 - 500 = 3500.
  EXPECT_EQ(host::FormatKeyScript({{500, Kind::Char, 13}, {500, Kind::Char, 'P'}, {4000, Kind::Extended, 72}}),
            "+500 Enter P +3500 Up");
}

TEST(KeyScriptTest, UnknownTokensAreNamed) {
  // Each token stands between good ones and must come back exactly as written. Several sit just
  // past a limit: Code+256 is over a byte, Alt+F11 is past the last Alt function key, and the euro
  // sign has no CP437 code.
  for (const char* token : {"Escape", "F13", "Alt+F11", "Ctrl+1", "+", "+12x", "++5", "ab", "Ctrl+",
                            "+99999999999", "\xe2\x82\xac", "Code+256", "Scan+0", "Code+", "Code+1x",
                            "Scan+0001"}) {
    const auto result = host::ParseKeyScript(std::string("+5 a ") + token + " b");
    EXPECT_FALSE(result.ok) << token;
    EXPECT_EQ(result.badToken, token);
  }
}

}  // namespace
