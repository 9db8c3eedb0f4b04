// The terminal display's option rows: what its picture is drawn with, in how many
// colours, and with which symbols. The values are checked here, so that a misspelling
// is a command-line error rather than a surprise when the terminal opens.
#include "host/terminal/TerminalSettings.h"

#include <algorithm>

namespace host::terminal {

namespace {

// A symbol selection as chafa takes it: tag names and code points (u2588, 0x2588,
// u2580..u259f) joined by + (add) and - (take away). The terminal display hands it to
// chafa as it is.
bool SymbolSelectionLooksValid(const std::string& value) {
  // Tokens are compared whole and in lower case, so "Block" or "blocks" is refused. A tag that
  // chafa knows but this list lacks is refused as well, so the two must be kept in step.
  static const std::vector<std::string> tags = {
      "all",   "none",    "space",   "solid",     "stipple", "block",    "border", "diagonal", "dot",
      "quad",  "half",    "hhalf",   "vhalf",     "inverted", "braille", "technical", "geometric", "ascii",
      "alpha", "digit",   "alnum",   "narrow",    "wide",    "ambiguous", "ugly",  "legacy",   "sextant",
      "wedge", "latin",   "import",  "imported",  "extra",   "bad"};
  // Without this test an empty value would skip the loop and pass as valid.
  if (value.empty()) return false;
  size_t i = 0;
  while (i < value.size()) {
    // A sign is optional before the first token, so "-block" is accepted. Later turns start on the
    // sign that ended the token before.
    if (value[i] == '+' || value[i] == '-') ++i;
    const size_t end = value.find_first_of("+-", i);
    // For "block+u2588" the first turn finds end = 5 and takes "block"; the second starts at 5,
    // skips the +, finds no further sign and takes "u2588" to the end. The index is at most the
    // size here, which substr allows.
    const std::string token = value.substr(i, end == std::string::npos ? std::string::npos : end - i);
    // Catches a sign with nothing after it: "block+" leaves an empty token at the end, and
    // "block++half" one between the two signs.
    if (token.empty()) return false;
    const bool tag = std::find(tags.begin(), tags.end(), token) != tags.end();
    // A code point is checked by its prefix and its characters only. The x and the dots are in the
    // set for "0x2580..0x259f"; the number of digits and the order of a range's ends are not
    // looked at.
    const bool code = (token[0] == 'u' || token.starts_with("0x")) &&
                      token.find_first_not_of("0123456789abcdefABCDEFux.") == std::string::npos;
    if (!tag && !code) return false;
    if (end == std::string::npos) break;
    // Left on the sign, not behind it, because the next turn skips it itself.
    i = end;
  }
  return true;
}

// A choice stored as the text it was given in, which the output choice reads.
OptionRow<TerminalSettings>::Parse ChoiceInto(std::string TerminalSettings::*field) {
  // The member pointer is captured by value, since the parser is called after ChoiceInto has
  // returned and a reference to the parameter would dangle by then.
  return [field](const OptionText& option, const std::string& value, TerminalSettings& settings,
                 std::string& error) {
    // The field is written only after the value was accepted, so a refused one leaves the setting
    // as it was.
    if (!ReadChoice(option, value, error)) return false;
    settings.*field = value;
    return true;
  };
}

std::vector<OptionRow<TerminalSettings>> Rows() {
  std::vector<OptionRow<TerminalSettings>> rows;
  rows.push_back({{.name = "terminal-graphics",
                   .kind = ValueKind::Choice,
                   .values = {"auto", "kitty", "sixel", "iterm", "symbols"},
                   .help = "the terminal display's picture: kitty, sixel or iTerm2 images, or character symbols "
                           "(default auto: what the environment and the terminal's answers at start say; in "
                           "tmux with allow-passthrough on, the outer terminal's too)",
                   .more = ". --verbose says which was chosen and why"},
                  ChoiceInto(&TerminalSettings::graphics)});
  rows.push_back({{.name = "terminal-colors",
                   .kind = ValueKind::Choice,
                   .values = {"auto", "truecolor", "256", "16"},
                   .help = "the terminal's colours (default auto: from COLORTERM, TERM and the name the terminal gives itself)",
                   .more = ". In 16 the PC's colours go one to one onto the ANSI colours: black, blue, green, "
                           "cyan, red, magenta, brown and light grey onto ANSI 0, 4, 2, 6, 1, 5, 3 and 7, their "
                           "bright ones likewise onto 8 to 15"},
                  ChoiceInto(&TerminalSettings::colors)});
  rows.push_back(
      {{.name = "terminal-symbols",
        .kind = ValueKind::Text,
        .placeholder = "SELECTION",
        .help = "the symbols the picture is drawn with, as chafa names them (default: blocks, and sextants in "
                "kitty, foot, WezTerm and Ghostty; on the Linux console the glyphs its fonts hold)",
        .more = ". A selection is tag names (block, half, quad, sextant, braille, ascii, all, ...) and code "
                "points (u2588, 0x2580..0x259f) joined by + to add and - to take away: block+sextant, "
                "space+u2588, all-braille"},
       [](const OptionText& option, const std::string& value, TerminalSettings& settings, std::string& error) {
         // Checked before it is stored: a refused selection fills in the error and leaves symbols
         // unchanged.
         if (!SymbolSelectionLooksValid(value)) {
           error = NotA(option, value, "a symbol selection (e.g. block+sextant, space+u2588)");
           return false;
         }
         settings.symbols = value;
         return true;
       }});
  rows.push_back({{.name = "terminal-job-keys",
                   .kind = ValueKind::Choice,
                   .values = {"host", "pc"},
                   .help = "the terminal's interrupt and suspend characters (stty's intr and susp, Ctrl+C and "
                           "Ctrl+Z by default): host (default) ends the run as SIGINT does and suspends it as in "
                           "any terminal program; pc types them into the PC as keys (--keys types Ctrl+C and "
                           "Ctrl+Z either way)",
                   .more = ". With stty -isig, or the characters turned off, there are none to keep"},
                  [](const OptionText& option, const std::string& value, TerminalSettings& settings,
                     std::string& error) {
                    if (!ReadChoice(option, value, error)) return false;
                    // Every accepted value other than "host" gives false, so a third choice added
                    // to the list above would act as "pc" until this line told it apart.
                    settings.jobKeys = value == "host";
                    return true;
                  }});
  return rows;
}

}  // namespace

const FrontendOptionSet& TerminalOptions() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and each later call gets the same set without running Rows() again.
  static const FrontendOptionSet set = MakeFrontendOptionSet<TerminalSettings>(
      Rows(), nullptr,
      "The terminal's own keys, never typed into the PC: its interrupt character (Ctrl+C unless stty says "
      "otherwise) ends the run as SIGINT does (exit 130, every output complete); its suspend character "
      "(Ctrl+Z) suspends the program with the terminal restored, and fg draws it whole again.");
  return set;
}

}  // namespace host::terminal
