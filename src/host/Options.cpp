// Parsing and checking of the kaleidrome command line. Every option takes its value as
// --name=value or --name value; a wrong option or value is one line of error text.
#include "host/Options.h"

#include <algorithm>
#include <limits>
#include <set>

#include "host/Decimal.h"
#include "host/KeyScript.h"

namespace host {

namespace {

bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& out) {
  if (text.size() > 20) return false;
  const std::optional<uint64_t> value = ParseDecimal(text, max);
  if (value) out = *value;
  return value.has_value();
}

enum class Kind { Flag, Value };

struct OptionSpec {
  const char* name;
  Kind kind;
};

// A symbol selection as chafa takes it: tag names and code points (u2588, 0x2588,
// u2580..u259f) joined by + (add) and - (take away). The terminal display hands it to
// chafa; checking it here keeps a misspelling a command-line error.
bool SymbolSelectionLooksValid(const std::string& value) {
  static const std::vector<std::string> tags = {
      "all",   "none",    "space",   "solid",     "stipple", "block",    "border", "diagonal", "dot",
      "quad",  "half",    "hhalf",   "vhalf",     "inverted", "braille", "technical", "geometric", "ascii",
      "alpha", "digit",   "alnum",   "narrow",    "wide",    "ambiguous", "ugly",  "legacy",   "sextant",
      "wedge", "latin",   "import",  "imported",  "extra",   "bad"};
  if (value.empty()) return false;
  size_t i = 0;
  while (i < value.size()) {
    if (value[i] == '+' || value[i] == '-') ++i;
    const size_t end = value.find_first_of("+-", i);
    const std::string token = value.substr(i, end == std::string::npos ? std::string::npos : end - i);
    if (token.empty()) return false;
    const bool tag = std::find(tags.begin(), tags.end(), token) != tags.end();
    const bool code = (token[0] == 'u' || token.starts_with("0x")) &&
                      token.find_first_not_of("0123456789abcdefABCDEFux.") == std::string::npos;
    if (!tag && !code) return false;
    if (end == std::string::npos) break;
    i = end;
  }
  return true;
}

constexpr OptionSpec Specs[] = {
    {"display", Kind::Value}, {"adapter", Kind::Value},     {"video-memory", Kind::Value},
    {"mono", Kind::Flag},     {"seed", Kind::Value},        {"keys", Kind::Value},
    {"clock", Kind::Value},   {"stop-after", Kind::Value},  {"dump-screen", Kind::Value},
    {"screenshot", Kind::Value}, {"record", Kind::Value},   {"trace", Kind::Value},
    {"scale", Kind::Value},   {"fullscreen", Kind::Flag},   {"help", Kind::Flag},
    {"version", Kind::Flag},  {"save-run", Kind::Value},    {"replay", Kind::Value},
    {"capture-aspect", Kind::Flag}, {"monitor", Kind::Value}, {"window-id", Kind::Value},
    {"root", Kind::Flag},
    {"terminal-graphics", Kind::Value}, {"terminal-colors", Kind::Value},
    {"terminal-symbols", Kind::Value}, {"verbose", Kind::Flag},
    {"driver-dir", Kind::Value},
};

// What a run file sets, so that these cannot be given beside --replay.
constexpr const char* ReplaySets[] = {"adapter", "video-memory", "mono", "seed", "keys"};

// An X window id as xwininfo and xscreensaver write it: decimal or 0x hexadecimal.
bool ParseWindowId(const std::string& text, unsigned long& out) {
  uint64_t value = 0;
  if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X"))) {
    if (text.size() > 10) return false;
    for (char ch : text.substr(2)) {
      const int digit = ch >= '0' && ch <= '9' ? ch - '0'
                        : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                        : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                 : -1;
      if (digit < 0) return false;
      value = value * 16 + static_cast<uint64_t>(digit);
    }
  } else if (!ParseUnsigned(text, 0xFFFFFFFFull, value)) {
    return false;
  }
  if (value == 0) return false;
  out = static_cast<unsigned long>(value);
  return true;
}

}  // namespace

const std::vector<std::string>& AdapterNames() {
  static const std::vector<std::string> names = {"svga", "vga",    "ega",     "cga",  "mcga",
                                                 "herc", "att",    "pc3270",  "ibm8514", "none"};
  return names;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args, const std::vector<std::string>& displayNames) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  auto fail = [&](std::string message) {
    parsed.ok = false;
    parsed.error = std::move(message);
    return parsed;
  };

  std::set<std::string> given;
  for (size_t i = 0; i < args.size(); ++i) {
    // -h is the one short option, the usual spelling of --help.
    const std::string& arg = args[i] == "-h" ? std::string("--help") : args[i];
    if (!arg.starts_with("--") || arg.size() == 2) {
      return fail("unexpected argument '" + arg + "' (the demo takes no arguments; see --help)");
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const auto spec = std::find_if(std::begin(Specs), std::end(Specs),
                                   [&](const OptionSpec& s) { return name == s.name; });
    if (spec == std::end(Specs)) return fail("unknown option '--" + name + "' (see --help)");
    const std::string option = "--" + name;
    given.insert(name);
    std::string value;
    if (spec->kind == Kind::Flag) {
      if (equals != std::string::npos) return fail(option + " takes no value");
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else {
      if (i + 1 >= args.size()) return fail(option + " needs a value");
      value = args[++i];
    }

    uint64_t number = 0;
    if (name == "display") {
      if (value != "auto" && std::find(displayNames.begin(), displayNames.end(), value) == displayNames.end()) {
        std::string names = "auto";
        for (size_t n = 0; n < displayNames.size(); ++n) {
          names += (n + 1 == displayNames.size() ? " or " : ", ") + displayNames[n];
        }
        return fail(option + ": '" + value + "' is not " + names);
      }
      o.display = value;
    } else if (name == "adapter") {
      const auto& names = AdapterNames();
      if (std::find(names.begin(), names.end(), value) == names.end()) {
        return fail(option + ": unknown adapter '" + value +
                    "' (svga, vga, ega, cga, mcga, herc, att, pc3270, ibm8514, none)");
      }
      o.adapter = value;
    } else if (name == "video-memory") {
      if (!ParseUnsigned(value, 4096, number) ||
          (number != 256 && number != 512 && number != 1024 && number != 2048)) {
        return fail(option + ": '" + value + "' is not 256, 512, 1024 or 2048");
      }
      o.videoMemoryKb = static_cast<int>(number);
    } else if (name == "mono") {
      o.mono = true;
    } else if (name == "seed") {
      if (!ParseUnsigned(value, std::numeric_limits<uint32_t>::max(), number)) {
        return fail(option + ": '" + value + "' is not a whole number from 0 to 4294967295");
      }
      o.seed = static_cast<uint32_t>(number);
    } else if (name == "window-id") {
      if (!ParseWindowId(value, o.windowId)) return fail(option + ": '" + value + "' is not an X window id");
    } else if (name == "root") {
      o.root = true;
    } else if (name == "keys") {
      KeyScriptResult script = ParseKeyScript(value);
      if (!script.ok) return fail(option + ": " + script.Problem());
      o.keys = std::move(script.keys);
    } else if (name == "clock") {
      if (value == "real") o.clock = ClockChoice::Real;
      else if (value == "virtual") o.clock = ClockChoice::Virtual;
      else return fail(option + ": '" + value + "' is not real or virtual");
    } else if (name == "stop-after") {
      if (!ParseUnsigned(value, std::numeric_limits<uint32_t>::max() * 1000ull, number)) {
        return fail(option + ": '" + value + "' is not a whole number of milliseconds");
      }
      o.stopAfterMs = number;
    } else if (name == "dump-screen" || name == "screenshot" || name == "record" || name == "trace" ||
               name == "save-run" || name == "replay") {
      if (value.empty()) return fail(option + " needs a file name");
      (name == "dump-screen" ? o.dumpScreen
       : name == "screenshot" ? o.screenshot
       : name == "record"     ? o.record
       : name == "save-run"   ? o.saveRun
       : name == "replay"     ? o.replay
                              : o.trace) = value;
    } else if (name == "capture-aspect") {
      o.captureAspect = true;
    } else if (name == "monitor") {
      if (value == "color") o.monitor = MonitorChoice::Color;
      else if (value == "white") o.monitor = MonitorChoice::White;
      else if (value == "green") o.monitor = MonitorChoice::Green;
      else if (value == "amber") o.monitor = MonitorChoice::Amber;
      else return fail(option + ": '" + value + "' is not color, white, green or amber");
    } else if (name == "scale") {
      if (!ParseUnsigned(value, 64, number) || number < 1) {
        return fail(option + ": '" + value + "' is not a whole number from 1 to 64");
      }
      o.scale = static_cast<int>(number);
    } else if (name == "fullscreen") {
      o.fullscreen = true;
    } else if (name == "terminal-graphics") {
      if (value != "auto" && value != "kitty" && value != "sixel" && value != "iterm" && value != "symbols") {
        return fail(option + ": '" + value + "' is not auto, kitty, sixel, iterm or symbols");
      }
      o.terminalGraphics = value;
    } else if (name == "terminal-colors") {
      if (value != "auto" && value != "truecolor" && value != "256" && value != "16") {
        return fail(option + ": '" + value + "' is not auto, truecolor, 256 or 16");
      }
      o.terminalColors = value;
    } else if (name == "terminal-symbols") {
      if (!SymbolSelectionLooksValid(value)) {
        return fail(option + ": '" + value + "' is not a symbol selection (e.g. block+sextant, space+u2588)");
      }
      o.terminalSymbols = value;
    } else if (name == "verbose") {
      o.verbose = true;
    } else if (name == "driver-dir") {
      o.driverDir = value;
    } else if (name == "help") {
      o.help = true;
    } else if (name == "version") {
      o.version = true;
    }
  }
  if (!o.replay.empty()) {
    for (const char* set : ReplaySets) {
      if (given.contains(set)) return fail(std::string("--") + set + " cannot be given with --replay: the run file sets it");
    }
    // A replay is watched only when a display is named.
    if (!given.contains("display")) o.display = "headless";
  }
  if (o.windowId != 0 || o.root) {
    // A screensaver: the window display in a window that another program gives.
    if (o.windowId != 0 && o.root) return fail("--window-id and --root: give one of them");
    const char* option = o.root ? "--root" : "--window-id";
    if (o.display == "auto") o.display = "window";
    if (o.display != "window") return fail(std::string(option) + " needs --display=window (or auto)");
    if (o.fullscreen || o.scale != 0) {
      return fail(std::string(option) + ": the window's size is its owner's; no --scale or --fullscreen");
    }
    if (!given.contains("keys")) o.keys = ParseKeyScript(ScreensaverKeys).keys;
  }
  return parsed;
}

std::string UsageText() {
  return R"(Usage: kaleidrome [OPTION]...
Runs the demo "Kaleidrome Figures Revue" on an emulated IBM PC.

The demo's keys: Esc ends it from any screen; P switches the random display to the
polygon display; H shows the help screen again; any other key clears the random display
or leaves the polygon display.

Options (--name=value or --name value):
  --display=auto|window|terminal|headless
                        where the PC's screen is shown (default auto: a window on a
                        graphical desktop, else the terminal, else an error that
                        names --display=headless)
  --adapter=NAME        the video hardware: svga (default), vga, ega, cga, mcga, herc,
                        att, pc3270, ibm8514, none
  --video-memory=KB     video memory of the svga adapter: 256, 512, 1024 (default), 2048
  --mono                the text display is monochrome (video mode 7)
  --seed=N              every seeding of the random generator sets it to N
                        (0 to 4294967295) instead of the time of day
  --keys=SCRIPT         keys typed into the PC: tokens separated by blanks or commas;
                        +N waits N ms; a printable character types itself; named keys:
                        Esc Enter Backspace Tab Space Comma Plus Ctrl+A..Ctrl+Z
                        Ctrl+Break Up Down Left Right Home End PgUp PgDn Ins Del
                        F1..F12 Alt+F1..Alt+F10 Alt+A..Alt+Z; Code+N types
                        character code N (0-255), Scan+N the extended key with
                        scan code N (1-255)
  --clock=real|virtual  real time, or a simulated clock that a delay moves on at once
                        (default: virtual with --display=headless, else real)
  --stop-after=MS       end the run when the PC's clock reaches MS milliseconds
                        (at most 4294967295000, where the PC's clock ends)
  --dump-screen=FILE    when the run ends, write the screen state as JSON
  --screenshot=FILE     when the run ends, write the screen as a PNG; a SIGUSR1
                        writes one at once as FILE-N.png, N the first number not
                        in use (without --screenshot, or beside no regular file:
                        kaleidrome-screenshot-N.png), at most four a second
  --record=FILE         record the whole run as an animated GIF
  --trace=FILE          write every graphics library call as a line of text
  --save-run=FILE       when the run ends, write a file that replays it exactly: the
                        seeds, the adapter, every key with the PC's clock when it
                        reached the keyboard, and how the run ended
  --replay=FILE         run a saved run again, headless on the virtual clock unless a
                        display is named; --adapter, --video-memory, --mono, --seed
                        and --keys come from the file
  --capture-aspect      screenshots and recordings 4:3 as the window shows them
                        (each stored row repeated whole), not the stored pixels
  --monitor=color|white|green|amber
                        the phosphor that two-colour graphics and monochrome text
                        are shown in, in every display and capture (default color)
  --scale=N             window size: N times the 640x480 of the text screen; every
                        mode is fitted into it (default: the largest that fits the
                        desktop, which the window keeps for the whole run)
  --fullscreen          the window takes the whole screen
  --window-id=ID        screensaver: draw into the existing X window ID (decimal or
                        0x hexadecimal) instead of a window of its own; no keys are
                        read from it; unless --keys says otherwise, the help screen
                        shows for 3 s, then the random display runs until SIGTERM
  --root                screensaver: the same in the window named by
                        XSCREENSAVER_WINDOW, else on the root window
  --terminal-graphics=auto|kitty|sixel|iterm|symbols
                        the terminal display's picture: kitty, sixel or iTerm2
                        images, or character symbols (default auto: what the
                        environment and the terminal's answers at start say; in tmux
                        with allow-passthrough on, the outer terminal's too)
  --terminal-colors=auto|truecolor|256|16
                        the terminal's colours (default auto: from COLORTERM and TERM)
  --terminal-symbols=SELECTION
                        the symbols the picture is drawn with, as chafa names them
                        (default: blocks, and sextants in kitty, foot, WezTerm and
                        Ghostty; on the Linux console the glyphs its fonts hold)
  --verbose             say on standard error which output and driver directory
                        were chosen and why
  --driver-dir=DIR      the directory put at the end of the PC's PATH, where the
                        demo finds BGI256.BGI (default: the program's own, drivers/
                        beside a built kaleidrome or lib/kaleidrome/ of an
                        installed one); --driver-dir= puts none there
  -h, --help            print this text and exit
  --version             print the version and exit

The window's own keys, never typed into the PC: Alt+Enter full screen on and off;
Ctrl+Alt+S a screenshot, as a SIGUSR1 takes it; Ctrl+Alt+R starts a GIF recording and
stops it (FILE-N.gif after --record=FILE, else kaleidrome-recording-N.gif, N the first
number not in use).

Exit status: 0 or 1 as the demo ends (1: graphics could not start); 2 a wrong command
line or no display; 3 the machine failed (a display could not be opened or was
lost, an output file could not be written); 124 the run was ended from outside
(--stop-after, or the headless display ran out of scripted keys); 128+N ended by
signal N.

The demo looks for the 256-colour driver BGI256.BGI in the current directory, then
along the PC's PATH: the host's PATH followed by the driver directory, so the driver
that came with the program is found from any directory, while a BGI256.BGI in the
current directory or earlier on PATH comes first. With it the svga adapter shows
1024x768 in 256 colours.
)";
}

}  // namespace host
