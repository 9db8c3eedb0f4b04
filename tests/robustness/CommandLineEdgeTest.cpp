// Values that would break the command's one error line or reach the terminal as
// commands (a newline in a path, an escape sequence in a key script), byte sequences
// that are no UTF-8 (an overlong "/", a surrogate half, a value past U+10FFFF), and a
// help or version that cannot be written (a full device, standard output closed), and
// waits that add up past the PC's clock.
// Each row: the exit status and the exact line, nothing written beside it.
#include <gtest/gtest.h>

#include <optional>

#include "Command.h"

namespace robustness {
namespace {

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct EdgeCase {
  const char* name;
  std::vector<std::string> args;
  std::optional<std::string> stdoutPath;  // "" closes standard output
  int status;
  std::string errorLine;
};

const EdgeCase Cases[] = {
    {"AnEscapeSequenceInTheKeysIsShownEscaped", {"--keys=a \x1b[2J"}, {}, 2,
     "kaleidrome: --keys: unknown key or token '\\x1b[2J'\n"},
    {"ANewlineInAPathStaysOnTheOneLine", {"--trace=missing/a\nb.txt"}, {}, 3,
     "kaleidrome: --trace: cannot write 'missing/a\\nb.txt': No such file or directory\n"},
    {"AnOverlongSlashIsNoKey", {"--keys=\xc0\xaf"}, {}, 2, "kaleidrome: --keys: unknown key or token '\\xc0\\xaf'\n"},
    {"ASurrogateHalfIsNoKey", {"--keys=\xed\xa0\x80"}, {}, 2,
     "kaleidrome: --keys: unknown key or token '\\xed\\xa0\\x80'\n"},
    {"AValuePastU10FFFFIsNoKey", {"--keys=\xf4\x90\x80\x80"}, {}, 2,
     "kaleidrome: --keys: unknown key or token '\\xf4\\x90\\x80\\x80'\n"},
    // The PC's clock ends at 4294967295000 ms, where --stop-after's range does: the
    // 1001st longest wait passes it (2148 of them overflowed the host's clock once).
    {"WaitsAddingUpPastThePcsClock", {"--keys=" + Repeated("+4294967295 ", 1001) + "x"}, {}, 2,
     "kaleidrome: --keys: '+4294967295' takes the script's clock past 4294967295000 ms, the end of the PC's clock\n"},
    {"HelpOntoAFullDevice", {"--help"}, "/dev/full", 3,
     "kaleidrome: --help: cannot write to standard output: No space left on device\n"},
    {"HelpWithStandardOutputClosed", {"--help"}, "", 3,
     "kaleidrome: --help: cannot write to standard output: Bad file descriptor\n"},
    {"VersionOntoAFullDevice", {"--version"}, "/dev/full", 3,
     "kaleidrome: --version: cannot write to standard output: No space left on device\n"},
};

class CommandLineEdgeTest : public testing::TestWithParam<EdgeCase> {};

TEST_P(CommandLineEdgeTest, ExitStatusAndTheExactLine) {
  const EdgeCase& c = GetParam();
  ScratchDirectory dir;
  std::vector<std::string> args = {"--display=headless"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const Outcome outcome = RunKaleidrome(args, {.directory = dir.Path(), .stdoutPath = c.stdoutPath});
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.err, c.errorLine);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(CommandLine, CommandLineEdgeTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace robustness
