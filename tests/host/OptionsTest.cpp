// The command line: both value forms, defaults, and one error line per bad option; the
// rows of the command and of the displays together. Each display's own options are
// tested in FrontendOptionsTest.cpp.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "host/Frontends.h"
#include "host/KeyScript.h"
#include "host/Options.h"

namespace {

// Sends argument lists through host::ParseOptions with the table of displays and checks the
// host::Options that result. Accepted lists are compared field by field; refused ones need only
// mention the right option or token, within a single line. One test goes round the parser and
// reads the option rows themselves through host::OptionGroups, to keep their names apart. The last
// one checks how the display is derived when other options imply it.
host::ParsedOptions Parse(std::vector<std::string> args) { return host::ParseOptions(args, host::FrontendTable()); }

TEST(OptionsTest, DefaultsAndBothValueForms) {
  const auto none = Parse({});
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(none.options.display, "auto");
  EXPECT_EQ(none.options.adapter, "svga");
  EXPECT_EQ(none.options.videoMemoryKb, 1024);
  // Clock and seed stay unset instead of getting a default value, so later code can tell "not
  // given" from a choice. host::SetupFor, for one, lets its caller decide about the virtual clock
  // only while no clock was chosen.
  EXPECT_FALSE(none.options.clock.has_value());
  EXPECT_FALSE(none.options.seed.has_value());

  // Mixes --name=value with --name value on one command line, so a value taken from the next
  // argument must not disturb the option after it. The seed is the largest one accepted,
  // 4294967295.
  const auto all = Parse({"--display=headless", "--adapter", "herc", "--video-memory=512", "--mono",
                          "--seed", "4294967295", "--keys=+500 Enter", "--clock", "virtual",
                          "--stop-after=41625", "--dump-screen", "d.json", "--screenshot=s.png",
                          "--record=r.gif", "--trace", "t.txt"});
  ASSERT_TRUE(all.ok) << all.error;
  const host::Options& o = all.options;
  EXPECT_EQ(o.display, "headless");
  EXPECT_EQ(o.adapter, "herc");
  EXPECT_EQ(o.videoMemoryKb, 512);
  EXPECT_TRUE(o.mono);
  // An unset optional never equals a plain value, so this also proves that the seed was set. The
  // same holds for other optional fields, such as the clock below.
  EXPECT_EQ(o.seed, 4294967295u);
  ASSERT_EQ(o.keys.size(), 1u);
  EXPECT_EQ(o.keys[0].timeMs, 500u);
  EXPECT_EQ(o.clock, host::ClockChoice::Virtual);
  EXPECT_EQ(o.stopAfterMs, 41625u);
  EXPECT_EQ(o.dumpScreen, "d.json");
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_EQ(o.record, "r.gif");
  EXPECT_EQ(o.trace, "t.txt");
}

// Unset: the program's own driver directory; empty: none; a value: that directory.
TEST(OptionsTest, DriverDirectoryAndShortHelp) {
  const struct {
    std::vector<std::string> args;
    // Optional, because not given and given as empty are two different answers. A plain string
    // could not tell the first two rows apart.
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
    EXPECT_EQ(parsed.options.driverDir, c.driverDir) << testing::PrintToString(c.args);
  }
  EXPECT_TRUE(Parse({"-h"}).options.help);
  // An option that needs a value takes the next argument whatever it looks like. Here -h becomes
  // the key script, which fails to parse, and help must stay off.
  const auto keys = Parse({"--keys", "-h"});
  EXPECT_FALSE(keys.ok) << "-h as the value of --keys is a key script, not --help";
  EXPECT_FALSE(keys.options.help);
  // A single dash goes with the exact short form -h only; -help is neither that nor --help.
  EXPECT_FALSE(Parse({"-help"}).ok);
}

TEST(OptionsTest, Verbose) {
  EXPECT_FALSE(Parse({}).options.verbose);
  EXPECT_TRUE(Parse({"--verbose"}).options.verbose);
}

TEST(OptionsTest, RunsAndCaptures) {
  // These options may go along with a replay: saving the run again, tracing, captures and an
  // earlier stop. Those that would change the run itself, such as --seed or --adapter, are refused
  // in the error rows below.
  const auto replay = Parse({"--replay=r.run", "--save-run", "again.run", "--capture-aspect", "--monitor=amber",
                             "--trace=t.txt", "--stop-after=100"});
  ASSERT_TRUE(replay.ok) << replay.error;
  EXPECT_EQ(replay.options.replay, "r.run");
  EXPECT_EQ(replay.options.saveRun, "again.run");
  EXPECT_TRUE(replay.options.captureAspect);
  EXPECT_EQ(replay.options.monitor, host::MonitorChoice::Amber);
  // A replay is headless unless a display is named.
  EXPECT_EQ(replay.options.display, "headless");
  // Here auto was asked for, so it stands. As auto is also the default, the value alone cannot
  // show whether --display was given; the parser has to keep that apart.
  EXPECT_EQ(Parse({"--replay=r.run", "--display=auto"}).options.display, "auto");
  EXPECT_EQ(Parse({}).options.monitor, host::MonitorChoice::Color);
}

TEST(OptionsTest, EveryAdapterNameIsTaken) {
  // Takes the names from the host's own list, so a name added there is tried here without a change
  // to this test.
  for (const std::string& name : host::AdapterNames()) {
    EXPECT_TRUE(Parse({"--adapter=" + name}).ok) << name;
  }
}

TEST(OptionsTest, ErrorsNameTheOffendingOptionOrToken) {
  struct Case {
    std::vector<std::string> args;
    // Text that must occur somewhere in the error, not the whole line. For a bad key script it is
    // the unknown token, Hyper, which helps the user more than the option's name.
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
      {{"--trace="}, "--trace"},
      {{"--dump-screen"}, "--dump-screen"},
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
    // Reads args[0] for the message, so a row added to the table needs at least one argument.
    EXPECT_FALSE(parsed.ok) << c.args[0];
    EXPECT_NE(parsed.error.find(c.mentions), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

// One name for one option: a display's row cannot shadow the command's or another
// display's. The command's options come first, then each display's that has its own.
TEST(OptionsTest, EveryOptionHasANameOfItsOwn) {
  // Lives outside both loops, so a name is compared with those of all groups before it and not
  // just with its own group's.
  std::set<std::string> names;
  std::vector<std::string> groups;
  for (const host::OptionGroup& group : host::OptionGroups(host::FrontendTable())) {
    groups.push_back(group.display);
    for (const host::OptionText& option : group.options) {
      // insert() gives false in second when the name is already in the set, which catches the
      // duplicate at its second appearance.
      EXPECT_TRUE(names.insert(option.name).second) << "--" << option.name << " twice";
      EXPECT_FALSE(option.help.empty()) << option.name;
      EXPECT_FALSE(option.help.ends_with('.')) << option.name << ": the manual adds the stop";
    }
  }
  // The order counts as well as the names. Displays without options of their own, such as
  // headless, add no group.
  EXPECT_EQ(groups, (std::vector<std::string>{"", "window", "terminal"}));
}

// A replay names the display that shows nothing unless a display is named; the display
// of a screensaver window is the window.
TEST(OptionsTest, TheDisplayFollowsFromTheOtherOptions) {
  const struct {
    std::vector<std::string> args;
    const char* display;
  } cases[] = {
      {{}, "auto"},
      {{"--replay=r.run"}, "headless"},
      {{"--replay=r.run", "--display=auto"}, "auto"},
      {{"--replay=r.run", "--display=terminal"}, "terminal"},
      {{"--root"}, "window"},
      {{"--window-id=7", "--display=window"}, "window"},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.display, c.display) << testing::PrintToString(c.args);
  }
}

}  // namespace
