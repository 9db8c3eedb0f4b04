// An option of the kaleidrome command as one row: how it is written, what --help, the
// manual page and the completions say of it, and how its value becomes a typed setting
// of its owner. The command owns the rows of the PC and the run (Options.cpp); each
// display owns its own (FrontendOptionSet, carried by its row of the display table), so
// that a display's options live beside the code that reads them and every text that
// lists the options is made from the same rows.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/Key.h"

namespace host {

// What an option's value is: what the completions offer for it, and whether it has one.
enum class ValueKind {
  Flag,       // no value: --mono
  Text,       // free text: --keys=SCRIPT
  Number,     // a whole number in [low, high]: --scale=N
  Choice,     // one of `values`: --clock=real|virtual
  File,       // a file name: --record=FILE
  Directory,  // a directory name: --driver-dir=DIR
};

// What is said of an option. The manual's text of an option is its --help text followed
// by `more` (ManualText), so the two cannot tell different stories.
struct OptionText {
  std::string name{};        // written --name
  std::string shortName{};   // also written so ("-h"), or empty
  ValueKind kind = ValueKind::Flag;
  std::string placeholder{};  // the value as --help writes it (N, FILE); empty: the values listed
  std::vector<std::string> values{};  // a choice's values; a number's usual ones (offered, not enforced)
  uint64_t low = 0;          // a number's range, said by the zsh completion
  uint64_t high = 0;
  std::string help{};        // --help's text: one paragraph, wrapped when printed, no final stop
  std::string more{};        // the manual's words after `help`, from its separator on (". It ...")
  bool endsCommand = false;  // prints and exits whatever else is given (--help, --version)
};

// "--name=VALUE", "--name=a|b|c" or "--name", with "-h, " before it when there is a
// short name: the option as --help and the manual page head its entry.
std::string OptionHeading(const OptionText& text);
// The manual page's text of the option: the --help text, then what the manual adds.
std::string ManualText(const OptionText& text);
// "a, b, c or d": the values as an error line or a help text lists them.
std::string ListOfValues(const std::vector<std::string>& values);
// An option's whole number: decimal digits only, at most `max`; none when it is not one.
std::optional<uint64_t> OptionNumber(const std::string& text, uint64_t max);

// The error line of a value the option does not take: "--name: 'value' is not WHAT".
std::string NotA(const OptionText& option, const std::string& value, const std::string& what);
// A choice: the value is one of `option.values`; false with the error line listing them.
bool ReadChoice(const OptionText& option, const std::string& value, std::string& error);
// A number from `option.low` to `option.high`; false with the error line saying so.
bool ReadNumber(const OptionText& option, const std::string& value, uint64_t& number, std::string& error);

// An option with how its value is read into `Settings`: `option` is the row's own text,
// `value` empty for a flag. False with the one line of error, which names the option.
template <class Settings>
struct OptionRow {
  using Parse = std::function<bool(const OptionText& option, const std::string& value, Settings& settings,
                                   std::string& error)>;
  OptionText text;
  Parse parse;
};

// What a display's options may ask of the run once every option has been read.
class RunRequests {
 public:
  virtual ~RunRequests() = default;
  // The run has to be shown on this display (`option` is the option that needs it, for
  // the error line): --display=auto becomes this display, and another display named is
  // an error. False with that error.
  virtual bool NeedThisDisplay(const std::string& option, std::string& error) = 0;
  // The key script of the run when --keys gives none.
  virtual void DefaultKeys(std::vector<dos::ScriptedKey> keys) = 0;
};

// A display's own options, listed and parsed the same on every build (a display the
// build lacks keeps its options through its Missing.cpp row). Its settings are held as
// std::any, so that the command handles every display alike; the display's `make`
// takes them back as its own type (SettingsOf).
struct FrontendOptionSet {
  std::vector<OptionRow<std::any>> rows;
  std::any defaults;  // the settings when none of its options is given
  // Once every option has been read: the checks across its options, and what they ask
  // of the run. False with the one line of error.
  std::function<bool(std::any& settings, RunRequests& run, std::string& error)> settle;
  std::string keysHelp;  // --help's paragraph on the display's own keys, or empty
};

// A display's option set from rows over its own settings type.
template <class Settings>
FrontendOptionSet MakeFrontendOptionSet(std::vector<OptionRow<Settings>> rows,
                                      bool (*settle)(Settings& settings, RunRequests& run, std::string& error),
                                      std::string keysHelp = {}) {
  FrontendOptionSet set;
  for (OptionRow<Settings>& row : rows) {
    set.rows.push_back({std::move(row.text),
                        [parse = std::move(row.parse)](const OptionText& option, const std::string& value,
                                                       std::any& settings, std::string& error) {
                          return parse(option, value, std::any_cast<Settings&>(settings), error);
                        }});
  }
  set.defaults = Settings{};
  if (settle) {
    set.settle = [settle](std::any& settings, RunRequests& run, std::string& error) {
      return settle(std::any_cast<Settings&>(settings), run, error);
    };
  }
  set.keysHelp = std::move(keysHelp);
  return set;
}

// A display's settings as its `make` is given them; empty (a test that makes a display
// directly, say): the defaults.
template <class Settings>
Settings SettingsOf(const std::any& settings) {
  return settings.has_value() ? std::any_cast<const Settings&>(settings) : Settings{};
}

}  // namespace host
