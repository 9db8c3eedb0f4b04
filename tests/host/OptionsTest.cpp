// The command line: both value forms, defaults, and one error line per bad option.
#include <gtest/gtest.h>

#include <optional>

#include "host/KeyScript.h"
#include "host/Options.h"

namespace {

// Feeds argument lists to ParseOptions and checks the options or the single error that comes back.
// Parse fixes the available displays to window, terminal and headless, so the results do not
// depend on what the build offers. Arguments start with the first option, without a program name.
// The tests go from defaults and plain values to options that change one another: a replay and a
// screensaver window each choose a display, and each refuses certain other options. Each failing
// case checks that the message names what was wrong.
host::ParsedOptions Parse(std::vector<std::string> args) {
  return host::ParseOptions(args, {"window", "terminal", "headless"});
}

TEST(OptionsTest, DefaultsAndBothValueForms) {
  const auto none = Parse({});
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(none.options.display, "auto");
  EXPECT_EQ(none.options.adapter, "svga");
  EXPECT_EQ(none.options.videoMemoryKb, 1024);
  // Clock and seed are optionals, so "not given" stays distinct from every value a user could
  // pass, a seed of 0 included.
  EXPECT_FALSE(none.options.clock.has_value());
  EXPECT_FALSE(none.options.seed.has_value());

  // The two value forms are mixed on purpose, which shows that a value in the next argument is
  // consumed and not read as an option. The key script is one argument even though it contains a
  // blank.
  const auto all = Parse({"--display=headless", "--adapter", "herc", "--video-memory=512", "--mono",
                          "--seed", "4294967295", "--keys=+500 Enter", "--clock", "virtual",
                          "--stop-after=41625", "--dump-screen", "d.json", "--screenshot=s.png",
                          "--record=r.gif", "--trace", "t.txt", "--scale=3", "--fullscreen"});
  ASSERT_TRUE(all.ok) << all.error;
  const host::Options& o = all.options;
  EXPECT_EQ(o.display, "headless");
  EXPECT_EQ(o.adapter, "herc");
  EXPECT_EQ(o.videoMemoryKb, 512);
  EXPECT_TRUE(o.mono);
  // This is the largest 32-bit value; one more, 4294967296, is among the refused cases further
  // down.
  EXPECT_EQ(o.seed, 4294967295u);
  ASSERT_EQ(o.keys.size(), 1u);
  EXPECT_EQ(o.keys[0].timeMs, 500u);
  EXPECT_EQ(o.clock, host::ClockChoice::Virtual);
  EXPECT_EQ(o.stopAfterMs, 41625u);
  EXPECT_EQ(o.dumpScreen, "d.json");
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_EQ(o.record, "r.gif");
  EXPECT_EQ(o.trace, "t.txt");
  EXPECT_EQ(o.scale, 3);
  EXPECT_TRUE(o.fullscreen);
}

// Unset: the program's own driver directory; empty: none; a value: that directory.
TEST(OptionsTest, DriverDirectoryAndShortHelp) {
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> driverDir;
  } cases[] = {
      {{}, std::nullopt},
      {{"--driver-dir="}, ""},
      {{"--driver-dir", "/opt/drivers"}, "/opt/drivers"},
      {{"--driver-dir=/a", "--driver-dir=/b"}, "/b"},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    // Comparing the optionals whole keeps the unset case apart from an empty directory. When the
    // option is repeated the last one wins, so /a and then /b gives /b.
    EXPECT_EQ(parsed.options.driverDir, c.driverDir) << testing::PrintToString(c.args);
  }
  EXPECT_TRUE(Parse({"-h"}).options.help);
  const auto keys = Parse({"--keys", "-h"});
  EXPECT_FALSE(keys.ok) << "-h as the value of --keys is a key script, not --help";
  EXPECT_FALSE(keys.options.help);
  // The short form is -h alone: a single dash before the whole word is not taken as --help.
  EXPECT_FALSE(Parse({"-help"}).ok);
}

TEST(OptionsTest, TerminalOutputChoices) {
  const auto none = Parse({});
  EXPECT_EQ(none.options.terminalGraphics, "auto");
  EXPECT_EQ(none.options.terminalColors, "auto");
  EXPECT_EQ(none.options.terminalSymbols, "");
  EXPECT_FALSE(none.options.verbose);
  for (const char* graphics : {"auto", "kitty", "sixel", "iterm", "symbols"}) {
    EXPECT_EQ(Parse({std::string("--terminal-graphics=") + graphics}).options.terminalGraphics, graphics);
  }
  for (const char* colors : {"auto", "truecolor", "256", "16"}) {
    EXPECT_EQ(Parse({"--terminal-colors", colors}).options.terminalColors, colors);
  }
  // A valid symbol list is kept as the text it was given in, be it class names, single code points
  // or ranges. Broken lists such as "block++" are refused at parse time.
  for (const char* symbols : {"block+sextant", "space+u2588", "all-braille", "ascii+0x2580..0x259f"}) {
    const auto parsed = Parse({std::string("--terminal-symbols=") + symbols});
    EXPECT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.terminalSymbols, symbols);
  }
  EXPECT_TRUE(Parse({"--verbose"}).options.verbose);
}

TEST(OptionsTest, RunsAndCaptures) {
  const auto replay = Parse({"--replay=r.run", "--save-run", "again.run", "--capture-aspect", "--monitor=amber",
                             "--trace=t.txt", "--stop-after=100"});
  ASSERT_TRUE(replay.ok) << replay.error;
  EXPECT_EQ(replay.options.replay, "r.run");
  EXPECT_EQ(replay.options.saveRun, "again.run");
  EXPECT_TRUE(replay.options.captureAspect);
  EXPECT_EQ(replay.options.monitor, host::MonitorChoice::Amber);
  // A replay is headless unless a display is named.
  EXPECT_EQ(replay.options.display, "headless");
  // An explicit "auto" must survive here although it equals the default, so the parser has to know
  // whether --display was given and not just compare its value.
  EXPECT_EQ(Parse({"--replay=r.run", "--display=auto"}).options.display, "auto");
  EXPECT_EQ(Parse({}).options.monitor, host::MonitorChoice::Color);
}

TEST(OptionsTest, EveryAdapterNameIsTaken) {
  // The names come from the program's own list, so an adapter added there is covered here without
  // a change to this test.
  for (const std::string& name : host::AdapterNames()) {
    EXPECT_TRUE(Parse({"--adapter=" + name}).ok) << name;
  }
}

TEST(OptionsTest, ErrorsNameTheOffendingOptionOrToken) {
  // Where two options clash, the expected text shows which side the message must name. With --root
  // and --display=terminal it is the display that would be accepted, --display=window; with --root
  // and --scale=2 it is the option that has to go. The nine-digit window id needs more than 32
  // bits and is refused for that, though it is well-formed hexadecimal.
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"--colour"}, "--colour"},
      {{"extra"}, "extra"},
      {{"-x"}, "-x"},
      {{"--display=tv"}, "--display"},
      {{"--adapter=vesa"}, "--adapter"},
      {{"--video-memory=300"}, "--video-memory"},
      {{"--video-memory"}, "--video-memory"},
      {{"--seed=-1"}, "--seed"},
      {{"--seed=4294967296"}, "--seed"},
      {{"--seed=12a"}, "--seed"},
      {{"--keys=+5 Hyper"}, "Hyper"},
      {{"--clock=fast"}, "--clock"},
      {{"--stop-after="}, "--stop-after"},
      {{"--stop-after=1.5"}, "--stop-after"},
      {{"--mono=yes"}, "--mono"},
      {{"--scale=0"}, "--scale"},
      {{"--terminal-graphics=auto2"}, "--terminal-graphics"},
      {{"--terminal-colors=24"}, "--terminal-colors"},
      {{"--terminal-symbols=block++"}, "--terminal-symbols"},
      {{"--terminal-symbols=sextants"}, "--terminal-symbols"},
      {{"--trace="}, "--trace"},
      {{"--dump-screen"}, "--dump-screen"},
      {{"--window-id=0"}, "--window-id"},
      {{"--window-id=0x"}, "--window-id"},
      {{"--window-id=0x1g"}, "--window-id"},
      {{"--window-id=0x123456789"}, "--window-id"},
      {{"--window-id=-5"}, "--window-id"},
      {{"--root=yes"}, "--root"},
      {{"--root", "--window-id=7"}, "--root"},
      {{"--root", "--display=terminal"}, "--display=window"},
      {{"--window-id=7", "--display=headless"}, "--display=window"},
      {{"--root", "--scale=2"}, "--scale"},
      {{"--window-id=7", "--fullscreen"}, "--fullscreen"},
      {{"--save-run="}, "--save-run"},
      {{"--replay"}, "--replay"},
      {{"--monitor=blue"}, "--monitor"},
      {{"--capture-aspect=1"}, "--capture-aspect"},
      {{"--replay=r.run", "--seed=5"}, "--seed cannot be given with --replay"},
      {{"--keys=x", "--replay=r.run"}, "--keys cannot be given with --replay"},
      {{"--replay=r.run", "--adapter=herc"}, "--adapter"},
      {{"--replay=r.run", "--mono"}, "--mono"},
      {{"--replay=r.run", "--video-memory=512"}, "--video-memory"},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.args);
    EXPECT_FALSE(parsed.ok) << c.args[0];
    EXPECT_NE(parsed.error.find(c.mentions), std::string::npos) << parsed.error;
    // The message must fit on one line, since it is meant to be shown as a single error line.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

TEST(OptionsTest, AScreensaverWindowMeansTheWindowDisplayAndItsOwnKeyScript) {
  // The hexadecimal and decimal ids are the same number, 0x2a00007 = 44040199, so both notations
  // are shown to agree. With --root the id stays 0 and the flag alone selects the root window.
  struct Case {
    std::vector<std::string> args;
    unsigned long windowId;
    bool root;
  } cases[] = {
      {{"--window-id=0x2a00007"}, 0x2a00007, false},
      {{"--window-id", "44040199"}, 44040199, false},
      {{"--root"}, 0, true},
      {{"--root", "--display=window"}, 0, true},
  };
  const auto saverKeys = host::ParseKeyScript(host::ScreensaverKeys).keys;
  // An empty built-in script would make the size comparison below pass with no keys at all.
  ASSERT_FALSE(saverKeys.empty());
  for (const Case& c : cases) {
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.windowId, c.windowId) << c.args[0];
    EXPECT_EQ(parsed.options.root, c.root) << c.args[0];
    EXPECT_EQ(parsed.options.display, "window") << c.args[0];
    // The size is asserted before the first key is looked at, so a missing script ends the test
    // here instead of indexing an empty vector.
    ASSERT_EQ(parsed.options.keys.size(), saverKeys.size()) << c.args[0];
    EXPECT_EQ(parsed.options.keys[0].timeMs, 3000u);
  }
  // Keys given on the command line are the script instead; without a screensaver
  // window there is none.
  const auto ownKeys = Parse({"--root", "--keys=+10 P"});
  // The single key at 10 ms shows that the given script replaces the built-in one, whose first key
  // comes at 3000 ms, and is not added to it.
  ASSERT_TRUE(ownKeys.ok);
  ASSERT_EQ(ownKeys.options.keys.size(), 1u);
  EXPECT_EQ(ownKeys.options.keys[0].timeMs, 10u);
  EXPECT_TRUE(Parse({"--display=window"}).options.keys.empty());
}

}  // namespace
