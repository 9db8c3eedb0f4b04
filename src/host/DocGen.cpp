// kfr_docgen: writes an installed file that lists the options, from its template in
// dist/ and the option rows of the command and its display table, so that the manual
// page and the completions say what --help says.
//
//   kfr_docgen manual|bash|zsh TEMPLATE OUTPUT VERSION
//
// The template's @NAME@ marks: @PROJECT_VERSION@ in each; the manual's
// @OPTION_ENTRIES@; bash's @VALUE_CASES@ and @OPTION_WORDS@; zsh's @ARGUMENT_SPECS@.
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/Frontends.h"
#include "host/OptionDocs.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: kfr_docgen manual|bash|zsh TEMPLATE OUTPUT VERSION\n";
    return 2;
  }
  const std::string kind = argv[1];
  const std::vector<host::OptionGroup> groups = host::OptionGroups(host::FrontendTable());
  std::map<std::string, std::string> values = {{"PROJECT_VERSION", argv[4]}};
  if (kind == "manual") {
    values["OPTION_ENTRIES"] = host::docs::ManualOptionEntries(groups);
  } else if (kind == "bash") {
    values["VALUE_CASES"] = host::docs::BashValueCases(groups);
    values["OPTION_WORDS"] = host::docs::BashOptionWords(groups);
  } else if (kind == "zsh") {
    values["ARGUMENT_SPECS"] = host::docs::ZshArgumentSpecs(groups);
  } else {
    std::cerr << "kfr_docgen: unknown kind '" << kind << "'\n";
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  if (!in) {
    std::cerr << "kfr_docgen: cannot read " << argv[2] << "\n";
    return 1;
  }
  std::string text = read.str();
  std::string error;
  if (!host::docs::FillTemplate(text, values, error)) {
    std::cerr << "kfr_docgen: " << argv[2] << ": " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "kfr_docgen: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
