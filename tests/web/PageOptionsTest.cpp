// The page's query string as the command line's options.
#include <gtest/gtest.h>

#include "host/web/PageOptions.h"

namespace {

using dos::ScriptedKey;
using web::ParsePageQuery;

TEST(PageOptionsTest, NoQueryGivesTheCommandsDefaults) {
  for (const char* query : {"", "?", "?&&"}) {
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

TEST(PageOptionsTest, OptionsTakeTheCommandLinesNamesAndValues) {
  const host::ParsedOptions parsed =
      ParsePageQuery("?adapter=ega&seed=7&mono&video-memory=512&stop-after=90000&seed=4294967295&monitor=green");
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.options.monitor, host::MonitorChoice::Green);
  EXPECT_EQ(parsed.options.adapter, "ega");
  EXPECT_TRUE(parsed.options.mono);
  EXPECT_EQ(parsed.options.videoMemoryKb, 512);
  EXPECT_EQ(parsed.options.stopAfterMs, 90000u);
  EXPECT_EQ(parsed.options.seed, 4294967295u);  // the last one counts, as on the command line
}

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
  EXPECT_EQ(ParsePageQuery("?%6Beys=x&adapter=%63ga").options.adapter, "cga");
}

TEST(PageOptionsTest, WrongOrUnavailableOptionsAreRefusedByName) {
  struct Case {
    const char* query;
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

}  // namespace
