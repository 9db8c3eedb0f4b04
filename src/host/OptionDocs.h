// The option texts of the installed files, made from the option rows (Options.h) at
// build time: the manual page's OPTIONS entries, and the parts of the bash and zsh
// completions that list the options and complete their values. dist/ holds the
// hand-written rest of each file as a template with @NAME@ marks (FillTemplate);
// kfr_docgen (DocGen.cpp) puts the two together.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/Options.h"

namespace host::docs {

// Plain text as roff input: escaped, option names in bold, `placeholder` (the value an
// option's text speaks of, "FILE") in italics, filled into source lines that roff cannot
// take for requests.
std::string RoffText(std::string_view text, std::string_view placeholder = {});
// One .TP entry per option, its tag the option's heading and its text ManualText; the
// options of each display under a subsection of their own. Like the completions' parts,
// it leaves the last line for the template to end.
std::string ManualOptionEntries(const std::vector<OptionGroup>& groups);

// bash: the arms of `case $prev in` that complete an option's value (a choice's
// values, file or directory names, nothing for free text).
std::string BashValueCases(const std::vector<OptionGroup>& groups);
// bash: every option as the completion offers it ("--seed=" for one with a value).
std::string BashOptionWords(const std::vector<OptionGroup>& groups);
// zsh: the option specs of `_arguments`, one a line, continued with " \".
std::string ZshArgumentSpecs(const std::vector<OptionGroup>& groups);
// What a completion menu says of an option: its --help text up to the first clause
// that explains rather than names it.
std::string ShortHelp(const OptionText& option);

// Replaces each @NAME@ of `text` by `values[NAME]`; false, naming it, when a mark has no
// value (a template and the generator that disagree).
bool FillTemplate(std::string& text, const std::map<std::string, std::string>& values, std::string& error);

}  // namespace host::docs
