// The --keys grammar: timing, printable characters, named keys and their codes, errors.
#include <gtest/gtest.h>

#include "host/KeyScript.h"

namespace {

using Kind = dos::PcKey::Kind;
using Key = dos::ScriptedKey;

TEST(KeyScriptTest, DelaysAccumulateAndSeparatorsAreBlanksOrCommas) {
  const auto result = host::ParseKeyScript("+500 Enter +40000 P,+5000,,Esc  x");
  ASSERT_TRUE(result.ok);
  const std::vector<Key> expected = {
      {500, Kind::Char, 13}, {40500, Kind::Char, 'P'}, {45500, Kind::Char, 27}, {45500, Kind::Char, 'x'}};
  EXPECT_EQ(result.keys, expected);
  EXPECT_TRUE(host::ParseKeyScript("").keys.empty());
  EXPECT_TRUE(host::ParseKeyScript(" , ").ok);
}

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

TEST(KeyScriptTest, UnknownTokensAreNamed) {
  for (const char* token : {"Escape", "F13", "Alt+F11", "Ctrl+1", "+", "+12x", "++5", "ab", "Ctrl+",
                            "+99999999999", "\xe2\x82\xac"}) {
    const auto result = host::ParseKeyScript(std::string("+5 a ") + token + " b");
    EXPECT_FALSE(result.ok) << token;
    EXPECT_EQ(result.badToken, token);
  }
}

}  // namespace
