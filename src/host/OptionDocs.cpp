// The option texts of the manual page and the completions, from the option rows.
#include "host/OptionDocs.h"

#include <cctype>

namespace host::docs {

namespace {

constexpr size_t RoffLineWidth = 80;
constexpr size_t ShellLineWidth = 88;

bool WordChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

// A character as roff input: a backslash is roff's escape, and a hyphen-minus is
// written \- so that what a reader copies (an option, a key script) is typed as shown.
void AppendEscaped(std::string& out, char ch) {
  if (ch == '\\') {
    out += "\\e";
  } else if (ch == '-') {
    out += "\\-";
  } else {
    out += ch;
  }
}

// The words of roff text, each already marked up; none holds a blank.
std::vector<std::string> RoffWords(std::string_view text, std::string_view placeholder) {
  std::vector<std::string> words(1);
  size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    if (ch == ' ') {
      if (!words.back().empty()) words.emplace_back();
      ++i;
      continue;
    }
    const bool wordStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '(';
    // An option named in the text, with the value it is given there: --display=headless.
    if (wordStart && text.substr(i).starts_with("--") && i + 2 < text.size() &&
        std::islower(static_cast<unsigned char>(text[i + 2]))) {
      size_t end = i + 2;
      while (end < text.size() && (std::islower(static_cast<unsigned char>(text[end])) || text[end] == '-')) ++end;
      if (end < text.size() && text[end] == '=') {
        ++end;
        while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != ';' && text[end] != ')') {
          ++end;
        }
      }
      // A stop after it ends the sentence, not the option.
      while (end > i + 2 && text[end - 1] == '.') --end;
      words.back() += "\\fB";
      for (char c : text.substr(i, end - i)) AppendEscaped(words.back(), c);
      words.back() += "\\fR";
      i = end;
      continue;
    }
    const bool placeholderHere = !placeholder.empty() && text.substr(i).starts_with(placeholder) &&
                                 (i == 0 || !WordChar(text[i - 1])) &&
                                 (i + placeholder.size() == text.size() || !WordChar(text[i + placeholder.size()]));
    if (placeholderHere) {
      words.back() += "\\fI" + std::string(placeholder) + "\\fR";
      i += placeholder.size();
      continue;
    }
    AppendEscaped(words.back(), ch);
    ++i;
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// The option's heading as a roff tag: names bold, values italic.
std::string RoffHeading(const OptionText& option) {
  std::string tag;
  auto bold = [&](std::string_view name) {
    tag += "\\fB";
    for (char c : name) AppendEscaped(tag, c);
    tag += "\\fR";
  };
  if (!option.shortName.empty()) {
    bold(option.shortName);
    tag += ", ";
  }
  bold("--" + option.name);
  if (option.kind == ValueKind::Flag) return tag;
  tag += "=";
  const std::vector<std::string> values =
      option.placeholder.empty() ? option.values : std::vector<std::string>{option.placeholder};
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) tag += "|";
    tag += "\\fI";
    for (char c : values[i]) AppendEscaped(tag, c);
    tag += "\\fR";
  }
  return tag;
}

// `word` in single quotes as the shell reads it back.
std::string ShellQuoted(std::string_view word) {
  std::string quoted = "'";
  for (char ch : word) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

// Words joined by blanks into lines of at most ShellLineWidth, the lines after the first
// indented by `indent` blanks.
std::string FillWords(const std::vector<std::string>& words, size_t firstColumn, size_t indent) {
  std::string out;
  size_t column = firstColumn;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0 && column + 1 + words[i].size() > ShellLineWidth) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (i > 0) {
      out += ' ';
      ++column;
    }
    out += words[i];
    column += words[i].size();
  }
  return out;
}

std::vector<const OptionText*> AllOptions(const std::vector<OptionGroup>& groups) {
  std::vector<const OptionText*> all;
  for (const OptionGroup& group : groups) {
    for (const OptionText& option : group.options) all.push_back(&option);
  }
  return all;
}

// "    --a | --b) ACTION" for every option of `kind` without listed values, or nothing.
std::string BashArm(const std::vector<const OptionText*>& options, ValueKind kind, const std::string& action) {
  std::vector<std::string> names;
  for (const OptionText* option : options) {
    if (option->kind == kind && option->values.empty()) names.push_back("--" + option->name);
  }
  if (names.empty()) return {};
  std::string pattern;
  for (const std::string& name : names) pattern += (pattern.empty() ? "" : " | ") + name;
  return "    " + pattern + ")\n      " + action + "\n";
}

}  // namespace

std::string RoffText(std::string_view text, std::string_view placeholder) {
  std::string out;
  size_t column = 0;
  for (const std::string& word : RoffWords(text, placeholder)) {
    if (column > 0 && column + 1 + word.size() > RoffLineWidth) {
      out += '\n';
      column = 0;
    } else if (column > 0) {
      out += ' ';
      ++column;
    }
    // A line that starts with a dot or an apostrophe would be a request.
    if (column == 0 && (word[0] == '.' || word[0] == '\'')) {
      out += "\\&";
      column += 2;
    }
    out += word;
    column += word.size();
  }
  return out + "\n";
}

std::string ManualOptionEntries(const std::vector<OptionGroup>& groups) {
  std::string out;
  for (const OptionGroup& group : groups) {
    if (!group.display.empty()) out += ".SS Options of the " + group.display + " display\n";
    for (const OptionText& option : group.options) {
      out += ".TP\n" + RoffHeading(option) + "\n" + RoffText(ManualText(option), option.placeholder);
    }
  }
  if (!out.empty()) out.pop_back();  // the template ends the line
  return out;
}

std::string BashValueCases(const std::vector<OptionGroup>& groups) {
  const std::vector<const OptionText*> options = AllOptions(groups);
  std::string out;
  for (const OptionText* option : options) {
    if (option->kind == ValueKind::Flag || option->values.empty()) continue;
    std::string values;
    for (const std::string& value : option->values) values += (values.empty() ? "" : " ") + value;
    out += "    --" + option->name + ") COMPREPLY=($(compgen -W " + ShellQuoted(values) +
           " -- \"$cur\")); return ;;\n";
  }
  out += BashArm(options, ValueKind::File, "COMPREPLY=($(compgen -f -- \"$cur\")); return ;;");
  out += BashArm(options, ValueKind::Directory, "COMPREPLY=($(compgen -d -- \"$cur\")); return ;;");
  // Free text and numbers: nothing to offer, and no option names either.
  std::string free;
  for (const OptionText* option : options) {
    if ((option->kind == ValueKind::Text || option->kind == ValueKind::Number) && option->values.empty()) {
      free += (free.empty() ? "" : " | ") + ("--" + option->name);
    }
  }
  if (!free.empty()) out += "    " + free + ") return ;;\n";
  if (!out.empty()) out.pop_back();  // the template ends the line
  return out;
}

std::string BashOptionWords(const std::vector<OptionGroup>& groups) {
  std::vector<std::string> words;
  for (const OptionText* option : AllOptions(groups)) {
    if (!option->shortName.empty()) words.push_back(option->shortName);
    words.push_back("--" + option->name + (option->kind == ValueKind::Flag ? "" : "="));
  }
  return FillWords(words, 17, 4);
}

std::string ShortHelp(const OptionText& option) {
  const std::string& help = option.help;
  size_t end = help.size();
  for (std::string_view mark : {" (", "; ", ": "}) {
    size_t at = help.find(mark);
    // "screensaver: draw into ...": a one-word label before a colon is part of the name.
    while (mark == ": " && at != std::string::npos && help.substr(0, at).find(' ') == std::string::npos) {
      at = help.find(mark, at + 1);
    }
    if (at != std::string::npos && at < end) end = at;
  }
  return help.substr(0, end);
}

std::string ZshArgumentSpecs(const std::vector<OptionGroup>& groups) {
  std::vector<std::string> specs;
  for (const OptionText* option : AllOptions(groups)) {
    std::string description;
    for (char ch : ShortHelp(*option)) {
      if (ch == '[' || ch == ']' || ch == '\\') description += '\\';
      description += ch;
    }
    const std::string exclusive = option->endsCommand ? "(- *)" : "";
    std::string names = "--" + option->name;
    if (option->kind != ValueKind::Flag) names += "=";
    std::string spec = "[" + description + "]";
    if (option->kind != ValueKind::Flag) {
      std::string message = option->placeholder.empty() ? option->name : option->placeholder;
      if (option->kind == ValueKind::Number && option->values.empty()) {
        message += " (" + std::to_string(option->low) + " to " + std::to_string(option->high) + ")";
      }
      std::string action;
      if (!option->values.empty()) {
        for (const std::string& value : option->values) action += (action.empty() ? "(" : " ") + value;
        action += ")";
      } else if (option->kind == ValueKind::File) {
        action = "_files";
      } else if (option->kind == ValueKind::Directory) {
        action = "_files -/";
      }
      spec += ":" + message + ":" + action;
    }
    if (!option->shortName.empty()) {
      // Both names with one description: zsh's brace expansion makes two specs of it.
      specs.push_back((exclusive.empty() ? "" : ShellQuoted(exclusive)) + "{" + option->shortName + "," + names + "}" +
                      ShellQuoted(spec));
    } else {
      specs.push_back(ShellQuoted(exclusive + names + spec));
    }
  }
  std::string out;
  for (size_t i = 0; i < specs.size(); ++i) out += "  " + specs[i] + (i + 1 < specs.size() ? " \\\n" : "");
  return out;
}

bool FillTemplate(std::string& text, const std::map<std::string, std::string>& values, std::string& error) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t at = text.find('@', i);
    if (at == std::string::npos) break;
    size_t end = at + 1;
    while (end < text.size() && (std::isupper(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
    if (end == at + 1 || end >= text.size() || text[end] != '@') {
      out += text.substr(i, at + 1 - i);
      i = at + 1;
      continue;
    }
    const std::string name = text.substr(at + 1, end - at - 1);
    const auto value = values.find(name);
    if (value == values.end()) {
      error = "the template's @" + name + "@ has no value";
      return false;
    }
    out += text.substr(i, at - i) + value->second;
    i = end + 1;
  }
  text = out + text.substr(std::min(i, text.size()));
  return true;
}

}  // namespace host::docs
