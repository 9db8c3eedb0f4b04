// A build without the window and the terminal displays (their Missing.cpp rows, which
// this test is built with) takes, lists and checks their options as the full build's
// kaleidrome does: the same --help, the same error line for a wrong value, and the same
// settings and choices from good ones.
#include <gtest/gtest.h>

#include <any>
#include <sstream>

#include "Spawn.h"
#include "host/Frontends.h"
#include "host/ErrorLine.h"
#include "host/KeyScript.h"
#include "host/Options.h"
#include "host/terminal/TerminalSettings.h"
#include "host/window/WindowSettings.h"

namespace {

testsupport::SpawnResult RunKaleidrome(std::vector<std::string> args) {
  args.insert(args.begin(), KALEIDROME_EXE);
  return testsupport::Spawn(args, {"PATH=/usr/bin:/bin", "TERM=dumb"}, ".");
}

TEST(MissingFrontendsTest, TheTableLacksTheDisplaysButNotTheirOptions) {
  for (const char* name : {"window", "terminal"}) {
    const host::FrontendEntry* entry = host::FindFrontend(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_NE(entry->missing, nullptr) << name << " is built into this test";
    ASSERT_NE(entry->options, nullptr) << name;
    EXPECT_FALSE(entry->options->rows.empty()) << name;
  }
}

TEST(MissingFrontendsTest, HelpIsTheFullBuildsHelp) {
  const testsupport::SpawnResult help = RunKaleidrome({"--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  EXPECT_EQ(host::UsageText(host::FrontendTable()), help.out);
}

TEST(MissingFrontendsTest, AWrongValueIsTheSameErrorLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"--scale=0"},
      {"--scale"},
      {"--fullscreen=1"},
      {"--window-id=0x1g"},
      {"--root", "--window-id=7"},
      {"--root", "--display=terminal"},
      {"--window-id=7", "--fullscreen"},
      {"--root", "--replay=r.run"},
      {"--terminal-graphics=png"},
      {"--terminal-colors=24"},
      {"--terminal-symbols=block++"},
      {"--terminal-symbols"},
  };
  for (const auto& args : cases) {
    const host::ParsedOptions parsed = host::ParseOptions(args, host::FrontendTable());
    ASSERT_FALSE(parsed.ok) << testing::PrintToString(args);
    std::ostringstream line;
    host::WriteErrorLine(line, parsed.error);
    const testsupport::SpawnResult full = RunKaleidrome(args);
    EXPECT_EQ(full.status, 2) << testing::PrintToString(args);
    EXPECT_EQ(full.err, line.str()) << testing::PrintToString(args);
  }
}

TEST(MissingFrontendsTest, GoodValuesMakeTheSameSettingsAndChoices) {
  const auto parsed = host::ParseOptions({"--scale=3", "--terminal-graphics=kitty", "--terminal-colors=16"},
                                         host::FrontendTable());
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(std::any_cast<host::window::WindowSettings>(parsed.options.frontendSettings.at("window")).scale, 3);
  const auto terminal = std::any_cast<host::terminal::TerminalSettings>(parsed.options.frontendSettings.at("terminal"));
  EXPECT_EQ(terminal.graphics, "kitty");
  EXPECT_EQ(terminal.colors, "16");

  // A screensaver still names the window, which the command then refuses as missing.
  const auto saver = host::ParseOptions({"--root"}, host::FrontendTable());
  ASSERT_TRUE(saver.ok) << saver.error;
  EXPECT_EQ(saver.options.display, "window");
  EXPECT_EQ(saver.options.keys.size(), host::ParseKeyScript(host::window::ScreensaverKeys).keys.size());
}

}  // namespace
