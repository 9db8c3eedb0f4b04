// The page's query string as the command line's options.
#include <gtest/gtest.h>

#include "host/web/PageOptions.h"

namespace {

using dos::ScriptedKey;
using host::web::ParsePageQuery;

// Checks how the page's query string becomes the options that the command line would give. Each
// test passes a query to ParsePageQuery and reads back either the parsed options or the error
// text. Plain options come first, then key scripts and %-escapes, then refusals. The last tests
// put a whole run file into the replay option, using Escaped to build the address.
TEST(PageOptionsTest, NoQueryGivesTheCommandsDefaults) {
  // Empty pieces between separators are skipped, so "?&&" counts as no option rather than as one
  // without a name.
  for (const char* query : {"", "?", "?&&"}) {
    // The result is held as the command line's type, which has no replay part; the replay tests
    // below keep it as PageOptions instead.
    const host::ParsedOptions parsed = ParsePageQuery(query);
    ASSERT_TRUE(parsed.ok) << query << ": " << parsed.error;
    EXPECT_EQ(parsed.options.adapter, "svga");
    EXPECT_EQ(parsed.options.videoMemoryKb, 1024);
    EXPECT_FALSE(parsed.options.mono);
    EXPECT_EQ(parsed.options.seed, std::nullopt);
    EXPECT_TRUE(parsed.options.keys.empty());
    EXPECT_EQ(parsed.options.stopAfterMs, std::nullopt);
  }
}

// The query mixes options with a value and bare switches such as mono, and gives seed twice to pin
// that 7 is replaced by the later value. That value, 4294967295, is the largest a 32-bit seed can
// hold.
TEST(PageOptionsTest, OptionsTakeTheCommandLinesNamesAndValues) {
  const host::ParsedOptions parsed =
      ParsePageQuery("?adapter=ega&seed=7&mono&video-memory=512&stop-after=90000&seed=4294967295&monitor=green"
                     "&capture-aspect");
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_TRUE(parsed.options.captureAspect);
  EXPECT_EQ(parsed.options.monitor, host::MonitorChoice::Green);
  EXPECT_EQ(parsed.options.adapter, "ega");
  EXPECT_TRUE(parsed.options.mono);
  EXPECT_EQ(parsed.options.videoMemoryKb, 512);
  EXPECT_EQ(parsed.options.stopAfterMs, 90000u);
  EXPECT_EQ(parsed.options.seed, 4294967295u);  // the last one counts, as on the command line
}

// Offsets add up: +500 then +2000 puts P at 2500 ms. A key without an offset shares the time of
// the one before it, so Esc lands at 300 with Down. Form decoding would turn "+" into a blank and
// lose the offsets, so a bare "+" and %2B must both come out as a plus sign.
TEST(PageOptionsTest, KeyScriptsKeepTheirPlusAndDecodeEscapes) {
  struct Case {
    const char* query;
    std::vector<ScriptedKey> keys;
  } cases[] = {
      {"keys=+500,Enter,+2000,P",
       {{500, dos::PcKey::Kind::Char, 13}, {2500, dos::PcKey::Kind::Char, 'P'}}},
      {"?keys=%2B300%20Down%2CEsc",
       {{300, dos::PcKey::Kind::Extended, 80}, {300, dos::PcKey::Kind::Char, 27}}},
      {"?%6Beys=x&adapter=%63ga", {{0, dos::PcKey::Kind::Char, 'x'}}},
  };
  for (const Case& c : cases) {
    const host::ParsedOptions parsed = ParsePageQuery(c.query);
    ASSERT_TRUE(parsed.ok) << c.query << ": " << parsed.error;
    EXPECT_EQ(parsed.options.keys, c.keys) << c.query;
  }
  // The names are decoded as well as the values: %6Beys is keys and %63ga is cga. The table
  // compares only the keys, so the adapter of the same query is checked here.
  EXPECT_EQ(ParsePageQuery("?%6Beys=x&adapter=%63ga").options.adapter, "cga");
}

// Three kinds of refusal are told apart by their wording: options the browser page does not offer,
// options whose value is wrong or missing, which keep the command line's "--name" form, and
// escapes that are cut short or not hexadecimal, in a name or in a value.
TEST(PageOptionsTest, WrongOrUnavailableOptionsAreRefusedByName) {
  struct Case {
    const char* query;
    // Only a part of the message, looked for anywhere in it, so the rest of the wording may change
    // without breaking the test.
    const char* errorPart;
  } cases[] = {
      {"?display=window", "page option 'display' is not available in the browser"},
      {"?clock=virtual", "page option 'clock' is not available"},
      {"?seed=1&screenshot=a.png", "page option 'screenshot' is not available"},
      {"?help", "page option 'help' is not available"},
      {"?adapter=bogus", "--adapter: unknown adapter 'bogus'"},
      {"?seed=abc", "--seed: 'abc' is not a whole number"},
      {"?seed", "--seed needs a value"},
      {"?mono=1", "--mono takes no value"},
      {"?capture-aspect=on", "--capture-aspect takes no value"},
      {"?keys=Enter,Bogus", "--keys: unknown key or token 'Bogus'"},
      {"?video-memory=300", "--video-memory: '300' is not 256, 512, 1024 or 2048"},
      {"?seed=%4", "malformed %-escape in the page option 'seed=%4'"},
      {"?seed=%zz1", "malformed %-escape"},
      {"?%=1", "malformed %-escape"},
  };
  for (const Case& c : cases) {
    const host::ParsedOptions parsed = ParsePageQuery(c.query);
    EXPECT_FALSE(parsed.ok) << c.query;
    EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos) << c.query << " gave: " << parsed.error;
  }
}

// A run file in the address, %-escaped as the page's share link has it.
std::string Escaped(std::string_view text) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // Unsigned, because a plain char may be negative above 127 and the shift below would then
    // index before the start of Hex.
    const auto byte = static_cast<unsigned char>(ch);
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-') {
      out += ch;
    } else {
      // High half first: "+" is 0x2B and becomes %2B, a line feed is 0x0A and becomes %0A.
      out += {'%', Hex[byte >> 4], Hex[byte & 15]};
    }
  }
  return out;
}

constexpr const char* SavedVga =
    "kaleidrome-run 1\nseed 4521230 4521876\nadapter vga\nvideo-memory 512\nmono on\n"
    "end 3000 stop-after 124\nkeys +512 Enter +437 P\n";

TEST(PageOptionsTest, AReplayTakesTheRunFilesSettingsAndKeys) {
  // stop-after may accompany a replay, unlike seed and keys: the replay here is to stop at 2500 ms
  // although the recorded run ended at 3000.
  const host::web::PageOptions parsed = ParsePageQuery("?replay=" + Escaped(SavedVga) + "&stop-after=2500");
  ASSERT_TRUE(parsed.ok) << parsed.error;
  ASSERT_TRUE(parsed.replay);
  EXPECT_EQ(parsed.replay->seeds, (std::vector<uint32_t>{4521230, 4521876}));
  EXPECT_EQ(parsed.replay->end, (host::RunEnd{3000, dos::EndReason::StopAfter, 124}));
  EXPECT_EQ(parsed.options.adapter, "vga");
  EXPECT_EQ(parsed.options.videoMemoryKb, 512);
  EXPECT_TRUE(parsed.options.mono);
  // The seeds stay in the replay record, which can hold several, and the single seed option is
  // left unset.
  EXPECT_EQ(parsed.options.seed, std::nullopt);
  EXPECT_EQ(parsed.options.keys,
            (std::vector<ScriptedKey>{{512, dos::PcKey::Kind::Char, 13}, {949, dos::PcKey::Kind::Char, 'P'}}));
  EXPECT_EQ(parsed.options.stopAfterMs, 2500u);
  EXPECT_EQ(parsed.options.replay, "") << "a page has no files: the text is not kept as a path";
  // A run file written by hand in the address: "+" stands for itself, blanks as %20.
  const host::web::PageOptions typed =
      ParsePageQuery("?replay=kaleidrome-run%201%0Aseed%209%0Aadapter%20cga%0Avideo-memory%201024%0Amono%20off%0A"
                     "keys%20+300%20Enter");
  ASSERT_TRUE(typed.ok) << typed.error;
  EXPECT_EQ(typed.options.adapter, "cga");
  EXPECT_EQ(typed.options.keys, (std::vector<ScriptedKey>{{300, dos::PcKey::Kind::Char, 13}}));
  EXPECT_EQ(ParsePageQuery("?seed=3").replay, std::nullopt);
}

// The rows cover faults in the file itself, with the line number where there is one, an empty or
// oversized value, and options that clash with the replay whether they stand before or after it.
TEST(PageOptionsTest, ABadRunFileIsRefusedWithItsOneLine) {
  struct Case {
    std::string query;
    const char* error;
  } cases[] = {
      {"?replay=" + Escaped("kaleidrome-run 2\nseed 1\n"),
       "--replay: line 1: run file version 2 is newer than this kaleidrome reads (1)"},
      {"?replay=" + Escaped("kaleidrome-run 1\nseed 1\nadapter vga\n"),
       "--replay: the run file has no 'video-memory' line: it is cut short or not complete"},
      {"?replay=" + Escaped(std::string(SavedVga) + "colour green\n"), "--replay: line 8: unknown directive 'colour'"},
      {"?replay=" + Escaped("kaleidrome-run 1\nseed 1\nadapter vga\nvideo-memory 1024\nmono off\nkeys +5 Bogus\n"),
       "--replay: line 6: keys: unknown key or token 'Bogus'"},
      {"?replay=hello", "--replay: line 1: not a kaleidrome run file"},
      {"?replay=", "--replay needs the run file"},
      {"?replay=%zz", "malformed %-escape"},
      {"?seed=4&replay=" + Escaped(SavedVga), "--seed cannot be given with --replay: the run file sets it"},
      {"?replay=" + Escaped(SavedVga) + "&keys=Esc", "--keys cannot be given with --replay: the run file sets it"},
      {"?replay=" + std::string(host::RunFileMaxBytes + 1, 'x'), "--replay: larger than a run file can be (16 MB)"},
  };
  for (const Case& c : cases) {
    const host::web::PageOptions parsed = ParsePageQuery(c.query);
    // Cut to 200 characters because one query is longer than the 16 MB limit and would flood the
    // failure output.
    EXPECT_FALSE(parsed.ok) << c.query.substr(0, 200);
    // Compares the start of the message, stricter than the search used for plain options: nothing
    // may come before the expected text.
    EXPECT_EQ(parsed.error.substr(0, std::string_view(c.error).size()), c.error) << "gave: " << parsed.error;
    // A refused query must not leave a half-read run behind for a caller to replay.
    EXPECT_EQ(parsed.replay, std::nullopt);
  }
}

}  // namespace
