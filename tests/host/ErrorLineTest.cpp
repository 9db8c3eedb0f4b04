// The command's error lines stay one line and carry no terminal commands: control
// characters, C1 controls and bytes that are no UTF-8 are shown escaped, and every
// other character as it is.
#include <gtest/gtest.h>

#include <sstream>

#include "host/ErrorLine.h"

namespace {

TEST(ErrorLineTest, ControlsAreEscapedAndTheRestKept) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain 'file.txt'", "plain 'file.txt'"},
      {"a\nb", "a\\nb"},
      {"a\r\tb", "a\\r\\tb"},
      {"\x1b[2J", "\\x1b[2J"},
      {std::string("nul\0here", 8), "nul\\x00here"},
      {"del\x7f", "del\\x7f"},
      {"c1 \xc2\x9b" "31m", "c1 \\u009b31m"},   // U+009B, the one-character CSI
      {"raw \x9b", "raw \\x9b"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"caf\xc3\xa9 \xe2\x94\x8c \xf0\x9f\x99\x82", "caf\xc3\xa9 \xe2\x94\x8c \xf0\x9f\x99\x82"},
  };
  for (const auto& [raw, shown] : cases) EXPECT_EQ(host::EscapeControls(raw), shown) << testing::PrintToString(raw);
}

TEST(ErrorLineTest, OneLineWithTheCommandsName) {
  std::ostringstream err;
  host::WriteErrorLine(err, "--trace: cannot write 'a\nb': No such file or directory");
  EXPECT_EQ(err.str(), "kaleidrome: --trace: cannot write 'a\\nb': No such file or directory\n");
}

}  // namespace
