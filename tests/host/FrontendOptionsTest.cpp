// Each display's own options, read through the command line as a user gives them: good
// values become the display's settings, bad ones one error line naming the option; the
// screensaver options make the window the display and give it its own key script.
#include <gtest/gtest.h>

#include <any>

#include "host/Frontends.h"
#include "host/KeyScript.h"
#include "host/Options.h"
#include "host/terminal/TerminalSettings.h"
#include "host/window/WindowSettings.h"

namespace {

using host::terminal::TerminalSettings;
using host::window::WindowSettings;

// Feeds argument lists, without a program name, to host::ParseOptions together with the table of
// displays, and checks what comes back. Accepted lists go on to SettingsIn, which takes one
// display's settings out of the parsed options for a field by field comparison. Refused lists are
// compared by their whole error text. The last test follows the screensaver options further, into
// the chosen display and the key script.
host::ParsedOptions Parse(std::vector<std::string> args) { return host::ParseOptions(args, host::FrontendTable()); }

// Looks the settings up under the display's own name, whatever display the options chose. The type
// must be exactly the one stored: any_cast throws std::bad_any_cast for any other, which gtest
// reports as a failure of the test. The result is a copy, so it may outlive the parsed options.
template <class Settings>
Settings SettingsIn(const host::ParsedOptions& parsed, const char* display) {
  return std::any_cast<Settings>(parsed.options.frontendSettings.at(display));
}

// The row without arguments shows that window settings are there even when no window option was
// given. A repeated option is no error: with --scale=1 and then --scale=2 the later value, 2,
// stays.
TEST(FrontendOptionsTest, WindowValuesBecomeItsSettings) {
  struct Case {
    std::vector<std::string> args;
    // 0 means that no scale was asked for. It cannot be mistaken for a given value, since --scale
    // accepts 1 to 64 and refuses 0.
    int scale;
    bool fullscreen;
    // Hexadecimal with 0x or 0X and plain decimal give the same id: 0x2a00007 is 44040199. The
    // largest accepted id is 4294967295, the top of 32 bits, and 0 stands for no window, as
    // --window-id=0 is refused.
    unsigned long windowId;
    bool root;
  } cases[] = {
      {{}, 0, false, 0, false},
      {{"--scale=3"}, 3, false, 0, false},
      {{"--scale", "64"}, 64, false, 0, false},
      {{"--scale=1", "--scale=2"}, 2, false, 0, false},
      {{"--fullscreen"}, 0, true, 0, false},
      {{"--scale=2", "--fullscreen"}, 2, true, 0, false},
      {{"--window-id=0x2a00007"}, 0, false, 0x2a00007, false},
      {{"--window-id=0X2A00007"}, 0, false, 0x2a00007, false},
      {{"--window-id", "44040199"}, 0, false, 44040199, false},
      {{"--window-id=4294967295"}, 0, false, 4294967295ul, false},
      {{"--root"}, 0, false, 0, true},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.args);
    // Must come before SettingsIn, because a refused command line need not hold usable settings. A
    // failed ASSERT leaves the whole test, so the rows after it are not tried; the EXPECT lines
    // below let the other rows run.
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const WindowSettings settings = SettingsIn<WindowSettings>(parsed, "window");
    EXPECT_EQ(settings.scale, c.scale) << testing::PrintToString(c.args);
    EXPECT_EQ(settings.fullscreen, c.fullscreen) << testing::PrintToString(c.args);
    EXPECT_EQ(settings.windowId, c.windowId) << testing::PrintToString(c.args);
    EXPECT_EQ(settings.root, c.root) << testing::PrintToString(c.args);
  }
}

// The values are kept as the words the user typed, so 256 and 16 are compared as text, not as
// numbers. The row with kitty and then auto shows that a later auto takes back an earlier choice.
TEST(FrontendOptionsTest, TerminalValuesBecomeItsSettings) {
  struct Case {
    std::vector<std::string> args;
    const char* graphics;
    const char* colors;
    // A selection is handed on unchanged: names joined by +, single code points and ranges such as
    // 0x2580..0x259f are not expanded or put in order here.
    const char* symbols;
  } cases[] = {
      {{}, "auto", "auto", ""},
      {{"--terminal-graphics=kitty"}, "kitty", "auto", ""},
      {{"--terminal-graphics", "sixel"}, "sixel", "auto", ""},
      {{"--terminal-graphics=iterm"}, "iterm", "auto", ""},
      {{"--terminal-graphics=symbols"}, "symbols", "auto", ""},
      {{"--terminal-graphics=kitty", "--terminal-graphics=auto"}, "auto", "auto", ""},
      {{"--terminal-colors=truecolor"}, "auto", "truecolor", ""},
      {{"--terminal-colors", "256"}, "auto", "256", ""},
      {{"--terminal-colors=16"}, "auto", "16", ""},
      {{"--terminal-symbols=block+sextant"}, "auto", "auto", "block+sextant"},
      {{"--terminal-symbols=space+u2588"}, "auto", "auto", "space+u2588"},
      {{"--terminal-symbols", "all-braille"}, "auto", "auto", "all-braille"},
      {{"--terminal-symbols=ascii+0x2580..0x259f"}, "auto", "auto", "ascii+0x2580..0x259f"},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const TerminalSettings settings = SettingsIn<TerminalSettings>(parsed, "terminal");
    EXPECT_EQ(settings.graphics, c.graphics) << testing::PrintToString(c.args);
    EXPECT_EQ(settings.colors, c.colors) << testing::PrintToString(c.args);
    EXPECT_EQ(settings.symbols, c.symbols) << testing::PrintToString(c.args);
  }
}

// The whole error line: scripts and tests match these.
TEST(FrontendOptionsTest, BadValuesAreOneLineNamingTheOption) {
  // The first rows hold one bad value each; the later ones combine options that are fine alone but
  // contradict each other. A replay without --display runs headless, so --root with --replay gets
  // the same line as --root with another display. The line for --root and --window-id names the
  // two in a fixed order, not in the order given.
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--scale=0"}, "--scale: '0' is not a whole number from 1 to 64"},
      {{"--scale=65"}, "--scale: '65' is not a whole number from 1 to 64"},
      {{"--scale=2x"}, "--scale: '2x' is not a whole number from 1 to 64"},
      {{"--scale="}, "--scale: '' is not a whole number from 1 to 64"},
      {{"--scale"}, "--scale needs a value"},
      {{"--fullscreen=yes"}, "--fullscreen takes no value"},
      {{"--window-id=0"}, "--window-id: '0' is not an X window id"},
      {{"--window-id=0x"}, "--window-id: '0x' is not an X window id"},
      {{"--window-id=0x1g"}, "--window-id: '0x1g' is not an X window id"},
      {{"--window-id=0x123456789"}, "--window-id: '0x123456789' is not an X window id"},
      {{"--window-id=4294967296"}, "--window-id: '4294967296' is not an X window id"},
      {{"--window-id=-5"}, "--window-id: '-5' is not an X window id"},
      {{"--root=yes"}, "--root takes no value"},
      {{"--root", "--window-id=7"}, "--window-id and --root: give one of them"},
      {{"--root", "--display=terminal"}, "--root needs --display=window (or auto)"},
      {{"--window-id=7", "--display=headless"}, "--window-id needs --display=window (or auto)"},
      {{"--root", "--replay=r.run"}, "--root needs --display=window (or auto)"},
      {{"--root", "--scale=2"}, "--root: the window's size is its owner's; no --scale or --fullscreen"},
      {{"--window-id=7", "--fullscreen"},
       "--window-id: the window's size is its owner's; no --scale or --fullscreen"},
      {{"--terminal-graphics=auto2"}, "--terminal-graphics: 'auto2' is not auto, kitty, sixel, iterm or symbols"},
      {{"--terminal-graphics=png"}, "--terminal-graphics: 'png' is not auto, kitty, sixel, iterm or symbols"},
      {{"--terminal-colors=24"}, "--terminal-colors: '24' is not auto, truecolor, 256 or 16"},
      {{"--terminal-symbols=block++"},
       "--terminal-symbols: 'block++' is not a symbol selection (e.g. block+sextant, space+u2588)"},
      {{"--terminal-symbols=sextants"},
       "--terminal-symbols: 'sextants' is not a symbol selection (e.g. block+sextant, space+u2588)"},
      {{"--terminal-symbols="}, "--terminal-symbols: '' is not a symbol selection (e.g. block+sextant, space+u2588)"},
  };
  // Two rows sit at the edge of a 32-bit window id: 4294967296 is one more than the largest id,
  // and 0x123456789 has nine hexadecimal digits where eight are the most that fit. Both must be
  // refused, not cut down to some other window's id.
  for (const Case& c : cases) {
    const auto parsed = Parse(c.args);
    EXPECT_FALSE(parsed.ok) << testing::PrintToString(c.args);
    EXPECT_EQ(parsed.error, c.error) << testing::PrintToString(c.args);
  }
}

TEST(FrontendOptionsTest, AScreensaverWindowMeansTheWindowDisplayAndItsOwnKeyScript) {
  // The expected keys come from parsing the same script constant, so a change to the script needs
  // no change here apart from the first key's time below.
  const auto saverKeys = host::ParseKeyScript(host::window::ScreensaverKeys).keys;
  // Without this an empty script would let the size comparison below pass as 0 against 0 and prove
  // nothing.
  ASSERT_FALSE(saverKeys.empty());
  // The window display follows from the option alone, and also when --display says window or auto.
  // The error rows above show that another display is refused instead of being overruled.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--window-id=0x2a00007"}, {"--root"}, {"--root", "--display=window"}, {"--display", "auto", "--root"}}) {
    const auto parsed = Parse(args);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.display, "window") << testing::PrintToString(args);
    // An ASSERT, because the next line reads the first key and would run past the end of an empty
    // list.
    ASSERT_EQ(parsed.options.keys.size(), saverKeys.size()) << testing::PrintToString(args);
    EXPECT_EQ(parsed.options.keys[0].timeMs, 3000u);
  }
  // Keys given on the command line are the script instead, wherever they stand; without
  // a screensaver window there is none.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--root", "--keys=+10 P"}, {"--keys=+10 P", "--window-id=9"}}) {
    // Both orders are tried because the screensaver's script may only fill in when the whole
    // command line has no --keys. Filling it in as soon as --root is met would go wrong in one of
    // them.
    const auto ownKeys = Parse(args);
    ASSERT_TRUE(ownKeys.ok) << ownKeys.error;
    // In "+10 P" the +10 is a wait and not a key, so one key at 10 ms is left. A larger count
    // would mean that the two scripts had been joined.
    ASSERT_EQ(ownKeys.options.keys.size(), 1u);
    EXPECT_EQ(ownKeys.options.keys[0].timeMs, 10u);
  }
  // Naming the window display, or setting one of its other options, is not enough to bring in the
  // screensaver's keys.
  EXPECT_TRUE(Parse({"--display=window"}).options.keys.empty());
  EXPECT_TRUE(Parse({"--scale=2"}).options.keys.empty());
}

}  // namespace
