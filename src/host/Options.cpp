// The command's own option rows (the PC's and the run's), and the reading of a command
// line: every option takes its value as --name=value or --name value, the command's
// rows and each display's are looked up alike, and a wrong option or value is one line
// of error text.
#include "host/Options.h"

#include <algorithm>
#include <limits>
#include <set>

#include "host/Frontends.h"
#include "host/KeyScript.h"

namespace host {

namespace {

// What a run file sets, so that these cannot be given beside --replay.
constexpr const char* ReplaySets[] = {"adapter", "video-memory", "mono", "seed", "keys"};

using Row = OptionRow<Options>;

// A file that the run writes or reads: an empty name is refused.
Row FileRow(OptionText text, std::string Options::*field) {
  // The kind and the placeholder are the same for every file option, so they are set here and the
  // rows give only name and texts. The lambda keeps a pointer to the member, not to an object: it
  // writes into whichever Options the parse is handed.
  text.kind = ValueKind::File;
  text.placeholder = "FILE";
  return {std::move(text), [field](const OptionText& option, const std::string& value, Options& o, std::string& error) {
            // "--replay=" arrives here as an empty value. An empty name in Options stands for an
            // option that was not given (ParseOptions tests `o.replay` that way), so accepting one
            // would silently drop the request.
            if (value.empty()) {
              error = "--" + option.name + " needs a file name";
              return false;
            }
            o.*field = value;
            return true;
          }};
}

// The row keeps the default kind, Flag, so ParseOptions refuses a value before this parser runs
// and the value parameter can be ignored. A flag can only be switched on; giving it twice changes
// nothing.
Row FlagRow(OptionText text, bool Options::*field) {
  return {std::move(text), [field](const OptionText&, const std::string&, Options& o, std::string&) {
            o.*field = true;
            return true;
          }};
}

// The display of a run that nobody watches: a replay's when it names none.
const char* UnattendedDisplay(std::span<const FrontendEntry> displays) {
  // The first marked entry in table order wins. With none marked, or an empty table, the result is
  // null, which the caller has to test before assigning it to a string.
  for (const FrontendEntry& entry : displays) {
    if (entry.unattended) return entry.name;
  }
  return nullptr;
}

// What the display's options ask of the run, made of the options read so far.
class CommandRequests final : public RunRequests {
 public:
  // Options and the set of given names are held by reference, so an object of this class must not
  // outlive the ParseOptions call that owns them. The display's name is copied.
  CommandRequests(Options& options, const std::set<std::string>& given, const char* display)
      : options_(options), given_(given), display_(display) {}

  bool NeedThisDisplay(const std::string& option, std::string& error) override {
    // "auto" is claimed before the comparison, and the claim is written to the shared options. If
    // two displays both ask for themselves under "auto", the first in table order gets it, and the
    // second then finds another display named and fails with the error below.
    if (options_.display == "auto") options_.display = display_;
    if (options_.display == display_) return true;
    error = option + " needs --display=" + display_ + " (or auto)";
    return false;
  }
  void DefaultKeys(std::vector<dos::ScriptedKey> keys) override {
    // The test is on the option's name having been given, not on `keys` being empty, so a --keys
    // script that yields no keys still keeps the display's default out.
    if (!given_.contains("keys")) options_.keys = std::move(keys);
  }

 private:
  Options& options_;
  const std::set<std::string>& given_;
  std::string display_;
};

}  // namespace

const std::vector<std::string>& AdapterNames() {
  // Built once, on the first call, and alive until the program ends, so callers may keep the
  // reference. The --adapter row copies the list, and its parser accepts exactly these names.
  static const std::vector<std::string> names = {"svga", "vga",    "ega",     "cga",  "mcga",
                                                 "herc", "att",    "pc3270",  "ibm8514", "none"};
  return names;
}

// Each call builds fresh rows that own their texts and values. A caller that keeps pointers into
// the result, as ParseOptions does, has to keep the vector alive as long.
std::vector<OptionRow<Options>> CommandOptionRows(const std::vector<std::string>& displayNames) {
  std::vector<std::string> displays = {"auto"};
  displays.insert(displays.end(), displayNames.begin(), displayNames.end());
  std::vector<Row> rows;
  // Each row is an OptionText followed by its parser. The designated initializers have to follow
  // the order of OptionText's members; those left out keep their defaults, such as an empty short
  // name or a range of 0 to 0.
  rows.push_back(
      {{.name = "display",
        .kind = ValueKind::Choice,
        .values = displays,
        .help = "where the PC's screen is shown (default auto: a window on a graphical desktop, else the "
                "terminal, else an error that names --display=headless)",
        .more = "; DISPLAYS says what each one shows, and the options of each display follow"},
       [](const OptionText& option, const std::string& value, Options& o, std::string& error) {
         // The list checked is the row's own, "auto" and the names passed in, so what is accepted
         // and what the error line lists cannot differ.
         if (!ReadChoice(option, value, error)) return false;
         o.display = value;
         return true;
       }});
  rows.push_back(
      {{.name = "adapter",
        .kind = ValueKind::Choice,
        .placeholder = "NAME",
        .values = AdapterNames(),
        .help = "the video hardware: svga (default), vga, ega, cga, mcga, herc, att, pc3270, ibm8514, none",
        .more = "; ADAPTERS says what each one shows"},
       [](const OptionText& option, const std::string& value, Options& o, std::string& error) {
         // The check is that of ReadChoice, made here because the error is worded otherwise:
         // "--adapter: unknown adapter 'x' (svga, vga, ...)", with plain commas and no "or".
         if (std::find(option.values.begin(), option.values.end(), value) == option.values.end()) {
           std::string names;
           for (const std::string& name : option.values) names += (names.empty() ? "" : ", ") + name;
           error = "--adapter: unknown adapter '" + value + "' (" + names + ")";
           return false;
         }
         o.adapter = value;
         return true;
       }});
  rows.push_back(
      {{.name = "video-memory",
        .kind = ValueKind::Number,
        .placeholder = "KB",
        .values = {"256", "512", "1024", "2048"},
        .low = 256,
        .high = 2048,
        .help = "video memory of the svga adapter: 256, 512, 1024 (default), 2048",
        .more = " kilobytes. The 256-colour driver takes the largest of its modes that fits: 1024x768 with "
                "1024 or 2048, 800x600 with 512, 640x400 with 256"},
       [](const OptionText& option, const std::string& value, Options& o, std::string& error) {
         // Here the listed sizes are enforced, not only offered. The value is read as a number and
         // then looked up by its decimal text: 512 is found, while 300 lies between `low` and
         // `high` but is refused with "'300' is not 256, 512, 1024 or 2048".
         const std::optional<uint64_t> kb = OptionNumber(value, 4096);
         if (!kb || std::find(option.values.begin(), option.values.end(), std::to_string(*kb)) == option.values.end()) {
           error = NotA(option, value, ListOfValues(option.values));
           return false;
         }
         o.videoMemoryKb = static_cast<int>(*kb);
         return true;
       }});
  rows.push_back(FlagRow({.name = "mono",
                          .help = "the text display is monochrome (video mode 7)",
                          .more = ", whatever the adapter"},
                         &Options::mono));
  rows.push_back(
      {{.name = "seed",
        .kind = ValueKind::Number,
        .placeholder = "N",
        .low = 0,
        .high = std::numeric_limits<uint32_t>::max(),
        .help = "every seeding of the random generator sets it to N (0 to 4294967295) instead of the time of "
                "day",
        .more = "; the same seed and keys give the same run"},
       [](const OptionText& option, const std::string& value, Options& o, std::string& error) {
         // The row's range ends at the largest 32-bit number, so the cast below loses nothing:
         // 4294967295 is taken and 4294967296 refused. Since `seed` is optional, --seed=0 sets a
         // seed of 0, which differs from giving none.
         uint64_t seed = 0;
         if (!ReadNumber(option, value, seed, error)) return false;
         o.seed = static_cast<uint32_t>(seed);
         return true;
       }});
  rows.push_back(
      {{.name = "keys",
        .kind = ValueKind::Text,
        .placeholder = "SCRIPT",
        .help = "keys typed into the PC: tokens separated by blanks or commas; +N waits N ms; a printable "
                "character types itself; named keys: Esc Enter Backspace Tab Space Comma Plus Ctrl+A..Ctrl+Z "
                "Ctrl+Break Up Down Left Right Home End PgUp PgDn Ins Del F1..F12 Alt+F1..Alt+F10 "
                "Alt+A..Alt+Z; Code+N types character code N (0-255), Scan+N the extended key with scan code "
                "N (1-255)",
        .more = ". Key names are case-insensitive. The script has its own clock, which starts at 0 when the "
                "demo starts; a key is waiting once the PC's clock has reached its time. In the window and "
                "the terminal the script types its keys besides the person's; headless it is the only "
                "keyboard, and a run that neither ends nor has --stop-after ends an hour of the PC's time "
                "after the script's last key (exit status 124)"},
       [](const OptionText&, const std::string& value, Options& o, std::string& error) {
         // The whole script is parsed before anything is stored, so a faulty one leaves `keys`
         // untouched. A second --keys replaces the first script; the two are not joined.
         KeyScriptResult script = ParseKeyScript(value);
         if (!script.ok) {
           error = "--keys: " + script.Problem();
           return false;
         }
         o.keys = std::move(script.keys);
         return true;
       }});
  rows.push_back(
      {{.name = "clock",
        .kind = ValueKind::Choice,
        .values = {"real", "virtual"},
        .help = "real time, or a simulated clock that a delay moves on at once (default: virtual with "
                "--display=headless, else real)",
        .more = ". On the virtual clock a run of minutes takes milliseconds, and a key read with nothing "
                "waiting moves the clock on to the next scripted key"},
       [](const OptionText& option, const std::string& value, Options& o, std::string& error) {
         if (!ReadChoice(option, value, error)) return false;
         // ReadChoice has let only "real" and "virtual" through, so whatever is not "real" is
         // virtual. Without the option `clock` stays empty, which leaves the choice to the
         // display. A value added to the row needs its own case here.
         o.clock = value == "real" ? ClockChoice::Real : ClockChoice::Virtual;
         return true;
       }});
  rows.push_back(
      {{.name = "stop-after",
        .kind = ValueKind::Number,
        .placeholder = "MS",
        .low = 0,
        .high = std::numeric_limits<uint32_t>::max() * 1000ull,
        .help = "end the run when the PC's clock reaches MS milliseconds (at most 4294967295000, where the "
                "PC's clock ends)",
        .more = ". The run ends with exit status 124; a delay that would pass MS ends there, so the screen "
                "dump's clock_ms is exactly MS. The PC's clock ends after about 136 years: a larger MS, or a "
                "--keys script or saved run whose waits add up past it, is refused (exit status 2)"},
       [](const OptionText& option, const std::string& value, Options& o, std::string& error) {
         // With a lower limit of 0 there is nothing to check but the maximum, so ReadNumber is not
         // needed and the error can speak of milliseconds. The maximum is 4294967295 * 1000 =
         // 4294967295000; the `ull` in the row makes that product 64 bits wide, where 32 bits
         // would wrap.
         const std::optional<uint64_t> ms = OptionNumber(value, option.high);
         if (!ms) {
           error = NotA(option, value, "a whole number of milliseconds");
           return false;
         }
         o.stopAfterMs = *ms;
         return true;
       }});
  // The file rows from here to --replay differ only in their texts and in the member they fill.
  // Parsing stores the name and opens nothing, so a file name that cannot be used is not noticed
  // at this point.
  rows.push_back(FileRow({.name = "dump-screen",
                          .help = "when the run ends, write the screen state as JSON",
                          .more = ": the exit status, how the run ended, the PC's clock, the text screen's "
                                  "characters and attributes, the cursor, and the graphics mode when one is "
                                  "set"},
                         &Options::dumpScreen));
  rows.push_back(FileRow({.name = "screenshot",
                          .help = "when the run ends, write the screen as a PNG; a SIGUSR1 writes one at once "
                                  "as FILE-N.png, N the first number not in use (without --screenshot, or "
                                  "beside no regular file: kaleidrome-screenshot-N.png), at most four a second",
                          .more = ". Graphics are stored at the mode's own resolution with its palette, the "
                                  "text screen as 640x400 in the PC's font. No earlier screenshot is replaced; "
                                  "beside no regular file (such as /dev/stdout) they are written in the current "
                                  "directory, and one that cannot be written is skipped with a line on standard "
                                  "error while the run goes on. The window's Ctrl+Alt+S takes one as SIGUSR1 "
                                  "does"},
                         &Options::screenshot));
  rows.push_back(FileRow({.name = "record",
                          .help = "record the whole run as an animated GIF",
                          .more = ", with the PC's time between frames; changes that come closer than 20 ms "
                                  "are merged into one frame"},
                         &Options::record));
  rows.push_back(FileRow({.name = "trace",
                          .help = "write every graphics library call as a line of text",
                          .more = ": the PC's clock, the call's name, its arguments, and its results after "
                                  "->"},
                         &Options::trace));
  rows.push_back(FileRow({.name = "save-run",
                          .help = "when the run ends, write a file that replays it exactly: the seeds, the "
                                  "adapter, every key with the PC's clock when it reached the keyboard, and "
                                  "how the run ended",
                          .more = ". The file is text, the keys in the grammar of --keys"},
                         &Options::saveRun));
  // Only the name is stored here. The clash with options that the file sets is checked in
  // ParseOptions after the whole line has been read, so it is found whichever side of --replay
  // they stand on.
  rows.push_back(FileRow({.name = "replay",
                          .help = "run a saved run again, headless on the virtual clock unless a display is "
                                  "named; --adapter, --video-memory, --mono, --seed and --keys come from the "
                                  "file",
                          .more = ", and cannot be given beside it. The replay has the same trace and final "
                                  "screen as the run that saved it; a replay that ends otherwise than the file's "
                                  "end line says is told in a line on standard error. No output may name the "
                                  "replayed file (exit status 2)"},
                         &Options::replay));
  rows.push_back(FlagRow({.name = "capture-aspect",
                          .help = "screenshots and recordings 4:3 as the window shows them (the rows through "
                                  "the displays' scaler, area-averaged), not the stored pixels",
                          .more = "; the on-demand screenshots and the window's recordings too. The blends "
                                  "the scaling makes follow the mode's own colours in the palette; a screenshot "
                                  "of more colours than a palette holds is a true-colour PNG"},
                         &Options::captureAspect));
  rows.push_back(
      {{.name = "monitor",
        .kind = ValueKind::Choice,
        .values = {"color", "white", "green", "amber"},
        .help = "the phosphor that two-colour graphics and monochrome text are shown in, in every display "
                "and capture (default color)",
        .more = "; the PC's palette and the screen dump are unchanged"},
       [](const OptionText& option, const std::string& value, Options& o, std::string& error) {
         if (!ReadChoice(option, value, error)) return false;
         // "color" has no test of its own and falls through to the last case. A new value added to
         // the row without a case here would be accepted and shown as color.
         o.monitor = value == "white"   ? MonitorChoice::White
                     : value == "green" ? MonitorChoice::Green
                     : value == "amber" ? MonitorChoice::Amber
                                        : MonitorChoice::Color;
         return true;
       }});
  rows.push_back(FlagRow({.name = "verbose",
                          .help = "say on standard error which output and driver directory were chosen and "
                                  "why",
                          .more = ": one line for each choice (the display, the terminal's graphics and "
                                  "colours, the driver directory)"},
                         &Options::verbose));
  rows.push_back(
      {{.name = "driver-dir",
        .kind = ValueKind::Directory,
        .placeholder = "DIR",
        .help = "the directory put at the end of the PC's PATH, where the demo finds BGI256.BGI (default: the "
                "program's own, drivers/ beside a built kaleidrome or lib/kaleidrome/ of an installed one); "
                "--driver-dir= puts none there",
        .more = ", so that the demo searches only the current directory and the host's PATH (see FILES)"},
       [](const OptionText&, const std::string& value, Options& o, std::string&) {
         // An empty value is stored on purpose, which is why this is not a FileRow:
         // "--driver-dir=" gives an optional that holds an empty text and puts no directory on the
         // PATH, while an optional left unset means the program's own directory.
         o.driverDir = value;
         return true;
       }});
  // The short name is stored with its dash because ParseOptions compares it with the whole
  // argument.
  rows.push_back(FlagRow({.name = "help", .shortName = "-h", .help = "print the usage text and exit", .endsCommand = true},
                         &Options::help));
  rows.push_back(FlagRow({.name = "version", .help = "print the version and exit", .endsCommand = true},
                         &Options::version));
  return rows;
}

std::vector<OptionGroup> OptionGroups(std::span<const FrontendEntry> displays) {
  std::vector<std::string> names;
  for (const FrontendEntry& entry : displays) names.push_back(entry.name);
  // The command's group is made first and keeps an empty display name, so groups[0] exists even
  // when the table is empty.
  std::vector<OptionGroup> groups(1);
  for (const Row& row : CommandOptionRows(names)) groups[0].options.push_back(row.text);
  for (const FrontendEntry& entry : displays) {
    // A display without an option set gets no group, so positions in the result do not match
    // positions in the table; use the group's `display` to tell whose it is.
    if (!entry.options) continue;
    OptionGroup group{entry.name, {}, entry.options->keysHelp};
    for (const OptionRow<std::any>& row : entry.options->rows) group.options.push_back(row.text);
    groups.push_back(std::move(group));
  }
  return groups;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args, std::span<const FrontendEntry> displays) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  // Returns a copy of the result as it stands, with the options read before the error still in it.
  // Callers therefore have to look at `ok` before using `options`.
  auto fail = [&](std::string message) {
    parsed.ok = false;
    parsed.error = std::move(message);
    return parsed;
  };

  std::vector<std::string> displayNames;
  for (const FrontendEntry& entry : displays) displayNames.push_back(entry.name);
  // `known` below points into these rows, so the vector is const and stays in scope until the last
  // argument is read.
  const std::vector<Row> commandRows = CommandOptionRows(displayNames);
  // Every option the line may hold: the command's row, or a display's row with the
  // settings it reads into.
  struct Known {
    const OptionText* text;
    const Row* command = nullptr;
    const OptionRow<std::any>* display = nullptr;
    std::any* settings = nullptr;
  };
  std::vector<Known> known;
  // The command's rows go in first and the search takes the first match, so a display's option
  // with the same name as one of the command's would never be reached.
  for (const Row& row : commandRows) known.push_back({&row.text, &row});
  for (const FrontendEntry& entry : displays) {
    if (!entry.options) continue;
    // Each display with options starts from a copy of its defaults, whether or not the line names
    // one. The pointer kept in `known` stays good while later displays are added, because
    // inserting into a std::map does not move its elements; a vector here would leave it dangling.
    std::any& settings = o.frontendSettings[entry.name] = entry.options->defaults;
    for (const OptionRow<std::any>& row : entry.options->rows) known.push_back({&row.text, nullptr, &row, &settings});
  }

  std::set<std::string> given;
  std::string error;
  // Arguments are read from left to right, and the first error ends the reading. An option given
  // twice is parsed twice, so for the command's own options the later value stands.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A short name (-h, the usual spelling of --help) stands alone, without a value.
    auto row = std::find_if(known.begin(), known.end(),
                            [&](const Known& k) { return !k.text->shortName.empty() && arg == k.text->shortName; });
    const bool shortForm = row != known.end();
    // This refuses plain words, a bare "--", and single-dash forms that are not exactly a short
    // name: "-h=1" does not equal "-h" and does not start with "--".
    if (!shortForm && (!arg.starts_with("--") || arg.size() == 2)) {
      return fail("unexpected argument '" + arg + "' (the demo takes no arguments; see --help)");
    }
    // Only the first '=' separates, so a value may contain more of them: "--keys=a=b" has the
    // value "a=b". A short name is marked as having none, which lets it pass the flag check below.
    const size_t equals = shortForm ? std::string::npos : arg.find('=');
    if (!shortForm) {
      // The name lies between the dashes and the '='. In "--seed=7" the '=' is at index 6, so 6 -
      // 2 = 4 characters are taken from index 2: "seed".
      const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      row = std::find_if(known.begin(), known.end(), [&](const Known& k) { return name == k.text->name; });
      if (row == known.end()) return fail("unknown option '--" + name + "' (see --help)");
    }
    const OptionText& text = *row->text;
    const std::string option = "--" + text.name;
    // The long name is recorded even when the short one was typed, so later checks need to know
    // only one spelling.
    given.insert(text.name);
    std::string value;
    if (text.kind == ValueKind::Flag) {
      if (equals != std::string::npos) return fail(option + " takes no value");
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else {
      if (i + 1 >= args.size()) return fail(option + " needs a value");
      // The next argument is taken as the value whatever it looks like, and the loop then skips
      // it: "--record --mono" records to a file named "--mono" and does not set the flag.
      value = args[++i];
    }
    // Exactly one of `command` and `display` is set in each entry. A command row writes into the
    // options themselves, a display's row into that display's own std::any.
    const bool read = row->command ? row->command->parse(text, value, o, error)
                                   : row->display->parse(text, value, *row->settings, error);
    if (!read) return fail(error);
  }
  if (!o.replay.empty()) {
    for (const char* set : ReplaySets) {
      // What counts is that the option was given, not its value: "--adapter=svga" is refused
      // beside --replay although svga is the default.
      if (given.contains(set)) return fail(std::string("--") + set + " cannot be given with --replay: the run file sets it");
    }
    // A replay is watched only when a display is named.
    const char* unattended = UnattendedDisplay(displays);
    // This has to come before the displays settle. NeedThisDisplay replaces only "auto", so once
    // the unattended display is set, an option that needs another display is an error instead of
    // quietly choosing that display. With no unattended display in the table, "auto" stays.
    if (!given.contains("display") && unattended) o.display = unattended;
  }
  for (const FrontendEntry& entry : displays) {
    // Every display with a settle function is asked, not only the one chosen, because a display's
    // options may be what decides the choice. The loop runs after all arguments, so the result
    // does not depend on their order.
    if (!entry.options || !entry.options->settle) continue;
    CommandRequests requests(o, given, entry.name);
    // The settings are passed by reference, so settle may still adjust them, and what it leaves is
    // what the caller receives.
    if (!entry.options->settle(o.frontendSettings[entry.name], requests, error)) return fail(error);
  }
  return parsed;
}

}  // namespace host
