// The option texts of the manual page and the completions: roff that shows what it was
// given (no text taken for a request, options bold, the value's name italic), the
// completion menu's short help, and templates whose marks all get a value.
#include <gtest/gtest.h>

#include "host/OptionDocs.h"

namespace {

using host::docs::FillTemplate;
using host::docs::RoffText;
using host::docs::ShortHelp;

TEST(OptionDocsTest, RoffTextMarksUpAndEscapes) {
  const struct {
    const char* text;
    const char* placeholder;
    const char* roff;
  } cases[] = {
      {"plain words", "", "plain words\n"},
      {"a back\\slash and a-hyphen", "", "a back\\eslash and a\\-hyphen\n"},
      {"see --keys.", "", "see \\fB\\-\\-keys\\fR.\n"},
      {"(--stop-after, or", "", "(\\fB\\-\\-stop\\-after\\fR, or\n"},
      {"names --display=headless)", "", "names \\fB\\-\\-display=headless\\fR)\n"},
      {"--driver-dir= puts none", "", "\\fB\\-\\-driver\\-dir=\\fR puts none\n"},
      {"not an option: a--b", "", "not an option: a\\-\\-b\n"},
      {"sets it to N (0 to 9)", "N", "sets it to \\fIN\\fR (0 to 9)\n"},
      {"as FILE-1.png, NAMES, aN", "FILE", "as \\fIFILE\\fR\\-1.png, NAMES, aN\n"},
      {"  spaced   out  ", "", "spaced out\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(RoffText(c.text, c.placeholder), c.roff) << c.text;
}

// A filled line that starts with a dot or an apostrophe would be read as a request and
// vanish from the page.
TEST(OptionDocsTest, NoFilledLineStartsARequest) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "word ... 'quoted' ";
  const std::string roff = RoffText(text);
  size_t lines = 0;
  for (size_t start = 0; start < roff.size(); start = roff.find('\n', start) + 1) {
    ++lines;
    EXPECT_NE(roff[start], '.') << roff.substr(start, 20);
    EXPECT_NE(roff[start], '\'') << roff.substr(start, 20);
    EXPECT_LE(roff.find('\n', start) - start, 80u);
  }
  EXPECT_GT(lines, 5u);
}

TEST(OptionDocsTest, ShortHelpEndsBeforeTheExplanation) {
  const struct {
    const char* help;
    const char* brief;
  } cases[] = {
      {"where the PC's screen is shown (default auto: a window)", "where the PC's screen is shown"},
      {"the video hardware: svga (default), vga", "the video hardware"},
      {"keys typed into the PC: tokens; +N waits", "keys typed into the PC"},
      {"screensaver: draw into the window ID (decimal)", "screensaver: draw into the window ID"},
      {"screensaver: the same in the window", "screensaver: the same in the window"},
      {"record the whole run as an animated GIF", "record the whole run as an animated GIF"},
  };
  for (const auto& c : cases) {
    host::OptionText option;
    option.help = c.help;
    EXPECT_EQ(ShortHelp(option), c.brief) << c.help;
  }
}

TEST(OptionDocsTest, EveryMarkOfATemplateGetsItsValue) {
  const std::map<std::string, std::string> values = {{"PROJECT_VERSION", "2.0.0"}, {"OPTION_ENTRIES", ".TP\nx"}};
  const struct {
    const char* text;
    bool ok;
    const char* result;  // the filled text, or the error
  } cases[] = {
      {"v@PROJECT_VERSION@ @OPTION_ENTRIES@\n", true, "v2.0.0 .TP\nx\n"},
      {"mail@example.org, @ alone, @lower@, @@", true, "mail@example.org, @ alone, @lower@, @@"},
      {"@PROJECT_VERSION@@PROJECT_VERSION@", true, "2.0.02.0.0"},
      {"ends in @PROJECT", true, "ends in @PROJECT"},
      {"@VALUE_CASES@", false, "the template's @VALUE_CASES@ has no value"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    std::string error;
    EXPECT_EQ(FillTemplate(text, values, error), c.ok) << c.text;
    EXPECT_EQ(c.ok ? text : error, c.result) << c.text;
  }
}

}  // namespace
