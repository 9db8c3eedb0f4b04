// The --help text: what the command is, the demo's keys, every option from its row (the
// command's, then each display's under its own heading), each display's own keys, the
// exit statuses and where the driver is found.
#include <string_view>

#include "host/Options.h"

namespace host {

namespace {

constexpr size_t LineWidth = 80;  // a terminal of the usual width shows every line whole
constexpr size_t TextColumn = 24;

// Appends `text` filled into lines of at most LineWidth, the first starting at `column`
// of a line already begun, the others indented to `indent`.
void Fill(std::string& out, std::string_view text, size_t column, size_t indent) {
  bool lineEmpty = true;
  while (!text.empty()) {
    const size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
    if (word.empty()) continue;
    if (!lineEmpty && column + 1 + word.size() > LineWidth) {
      out += '\n' + std::string(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineEmpty = false;
  }
  out += '\n';
}

void Paragraph(std::string& out, std::string_view text) {
  out += '\n';
  Fill(out, text, 0, 0);
}

// "  --name=VALUE        its help", the help beside the heading when there is room,
// else on the lines below it.
void OptionLines(std::string& out, const OptionText& option) {
  const std::string heading = "  " + OptionHeading(option);
  out += heading;
  if (heading.size() + 2 <= TextColumn) {
    out += std::string(TextColumn - heading.size(), ' ');
  } else {
    out += '\n' + std::string(TextColumn, ' ');
  }
  Fill(out, option.help, TextColumn, TextColumn);
}

}  // namespace

std::string UsageText(std::span<const FrontendEntry> displays) {
  std::string out = "Usage: kaleidrome [OPTION]...\n";
  Fill(out, "Runs the demo \"Kaleidrome Figures Revue\" on an emulated IBM PC.", 0, 0);
  Paragraph(out,
            "The demo's keys: Esc ends it from any screen; P switches the random display to the polygon "
            "display; H shows the help screen again; any other key clears the random display or leaves the "
            "polygon display.");
  const std::vector<OptionGroup> groups = OptionGroups(displays);
  for (const OptionGroup& group : groups) {
    out += group.display.empty() ? "\nOptions (--name=value or --name value):\n"
                                 : "\nOptions of the " + group.display + " display:\n";
    for (const OptionText& option : group.options) OptionLines(out, option);
  }
  for (const OptionGroup& group : groups) {
    if (!group.keysHelp.empty()) Paragraph(out, group.keysHelp);
  }
  Paragraph(out,
            "Exit status: 0 or 1 as the demo ends (1: graphics could not start); 2 a wrong command line or no "
            "display; 3 the machine failed (a display could not be opened or was lost, an output file could "
            "not be written); 124 the run was ended from outside (--stop-after, or the headless display ran "
            "out of scripted keys); 128+N ended by signal N.");
  Paragraph(out,
            "The demo looks for the 256-colour driver BGI256.BGI in the current directory, then along the "
            "PC's PATH: the host's PATH followed by the driver directory, so the driver that came with the "
            "program is found from any directory, while a BGI256.BGI in the current directory or earlier on "
            "PATH comes first. With it the svga adapter shows 1024x768 in 256 colours.");
  return out;
}

}  // namespace host
