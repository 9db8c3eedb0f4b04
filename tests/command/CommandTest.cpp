// The kaleidrome command end to end on the headless display: exit statuses, error lines,
// the screen dump, and the ways a run ends from outside (stop-after, the script running
// out, signals), each leaving complete output files.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "CommandFixture.h"

namespace {

using Result = testsupport::SpawnResult;
using testsupport::ReadWholeFile;

class CommandTest : public testsupport::CommandFixture {
 protected:
  // Runs kaleidrome in `dir` with standard input from /dev/null, no desktop, and a PATH
  // without driver files and no driver directory of the program's own (the bare
  // search); `signalAfter` sends `signal` after that long.
  Result Run(std::vector<std::string> args, std::optional<std::chrono::milliseconds> signalAfter = {},
             int signal = SIGTERM) {
    return RunIn(KALEIDROME_EXE, std::move(args), signalAfter, signal);
  }

  // Parsing throws on a cut-off or empty file, which fails the test, so each call also checks that
  // the dump is complete JSON. A test that runs the command twice with the same dump name must
  // read the first dump before the second run.
  nlohmann::json Dump(const std::string& name = "dump.json") {
    return nlohmann::json::parse(ReadWholeFile(dir + "/" + name));
  }
  // Rows count from 1 as on the PC's screen, so row 1 is element 0 of the array. A row is UTF-8
  // text, so offsets into it are bytes, not columns.
  std::string Row(const nlohmann::json& dump, int row) { return dump["text"]["rows"][row - 1]; }
};

// The first newline must also be the last character. Empty text, text without a newline and text
// of two lines all fail.
bool OneLine(const std::string& text) {
  return !text.empty() && text.find('\n') == text.size() - 1;
}

TEST_F(CommandTest, AWrongCommandLineExits2WithOneLineNamingIt) {
  struct Case {
    std::vector<std::string> args;
    // Text the error line must contain: mostly the option, but for a bad key script the key name
    // that was not understood.
    const char* mentions;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--display=headless", "--keys", "+5 Hyper"}, "Hyper"},
      {{"--seed"}, "--seed"},
      {{"--video-memory=100"}, "--video-memory"},
      {{"--terminal-graphics=png"}, "--terminal-graphics"},
      {{"--terminal-colors=8"}, "--terminal-colors"},
      {{"--terminal-symbols=blocks"}, "--terminal-symbols"},
      {{"--terminal-symbols="}, "--terminal-symbols"},
      {{"--verbose=yes"}, "--verbose"},
      {{"stray"}, "stray"},
  };
  for (const Case& c : cases) {
    // Run takes its arguments by value, so c.args is still intact for the messages below.
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_TRUE(OneLine(r.err)) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

TEST_F(CommandTest, VerboseSaysInOneLineWhichDisplayWasChosenAndWhy) {
  const Result r = Run({"--display=headless", "--verbose", "--keys=Esc"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Compared whole, so an extra line on standard error fails as well. The second line is the one
  // an empty --driver-dir= gives in the driver directory test below.
  EXPECT_EQ(r.err, "display: headless (--display=headless)\ndriver directory: none (--driver-dir)\n");
  EXPECT_EQ(Run({"--display=headless", "--keys=Esc"}).err, "") << "silent without --verbose";
}

TEST_F(CommandTest, HelpAndVersionPrintAndExit0) {
  const Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: kaleidrome"), std::string::npos);
  for (const char* option : {"--display", "--adapter", "--video-memory", "--mono", "--seed", "--keys",
                             "--clock", "--stop-after", "--dump-screen", "--screenshot", "--record",
                             "--trace", "--scale", "--fullscreen", "--version", "--terminal-graphics",
                             "--terminal-colors", "--terminal-symbols", "--verbose"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const Result version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("kaleidrome"), std::string::npos);
  const Result shortHelp = Run({"-h"});
  EXPECT_EQ(shortHelp.status, 0) << shortHelp.err;
  EXPECT_EQ(shortHelp.out, help.out) << "-h is --help";
}

// Without --driver-dir the PC's PATH ends in the build's drivers/ beside the executable,
// so a run from any directory finds BGI256.BGI there; the trace names the directory.
TEST_F(CommandTest, TheProgramsOwnDriverDirectoryEndsThePath) {
  const std::string executable = KALEIDROME_EXE;
  // Everything before the last slash is the executable's folder: /b/kaleidrome gives /b/drivers/.
  // The closing slash is kept because the trace shows the path with it.
  const std::string drivers = executable.substr(0, executable.rfind('/')) + "/drivers/";
  // Spawned directly, because Run leaves the program without its own driver directory, the very
  // thing under test here. The PATH given holds no driver files, so BGI256 has to come from
  // drivers/.
  const Result r = testsupport::Spawn(
      {KALEIDROME_EXE, "--display=headless", "--keys=+500 Enter +1000 Esc", "--trace=trace.txt",
       "--dump-screen=dump.json"},
      {"PATH=/usr/bin:/bin", "HOME=" + dir, "TERM=dumb"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string trace = ReadWholeFile(dir + "/trace.txt");
  // Before the arrow stand the driver, mode and path asked for, after it the driver, mode and
  // result that came back.
  EXPECT_NE(trace.find("InitGraph 16 4 \"" + drivers + "\" -> 16 4 0"), std::string::npos) << trace;
  const nlohmann::json dump = Dump();
  EXPECT_NE(Row(dump, 4).find(" Graphic Driver: 16 "), std::string::npos) << Row(dump, 4);
  EXPECT_NE(Row(dump, 6).find(" Resolution: 1024x768x256 "), std::string::npos) << Row(dump, 6);

  // --verbose names the directory and why it was taken.
  const struct {
    std::vector<std::string> args;
    // The path is shown here without its closing slash, unlike in the trace. In the last case the
    // escape byte must come out as the four characters \x1b and the bell as \x07, so no raw
    // control character reaches the terminal.
    std::string line;
  } cases[] = {
      {{}, "driver directory: " + drivers.substr(0, drivers.size() - 1) + " (the program's own, beside the executable)"},
      {{"--driver-dir=/opt/k"}, "driver directory: /opt/k (--driver-dir)"},
      {{"--driver-dir="}, "driver directory: none (--driver-dir)"},
      // A path's control characters are shown escaped, as in the error lines.
      {{"--driver-dir=/opt/\x1b]0;pwn\a"}, "driver directory: /opt/\\x1b]0;pwn\\x07 (--driver-dir)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {KALEIDROME_EXE, "--display=headless", "--verbose", "--keys=Esc"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result verbose = testsupport::Spawn(args, {"PATH=/usr/bin:/bin", "HOME=" + dir, "TERM=dumb"}, dir);
    EXPECT_EQ(verbose.status, 0) << verbose.err;
    // The added newline makes the expected text run to the end of its line, so nothing may follow
    // the reason.
    EXPECT_NE(verbose.err.find(c.line + "\n"), std::string::npos) << verbose.err;
  }
}

TEST_F(CommandTest, NoDisplayToUseExits2NamingHeadless) {
  // With no arguments the program has to choose a display itself and finds none, so its error must
  // point to the option that works without one.
  const Result automatic = Run({});
  EXPECT_EQ(automatic.status, 2);
  EXPECT_TRUE(OneLine(automatic.err)) << automatic.err;
  EXPECT_NE(automatic.err.find("--display=headless"), std::string::npos) << automatic.err;
  const Result terminal = Run({"--display=terminal"});
  EXPECT_EQ(terminal.status, 2);
  EXPECT_TRUE(OneLine(terminal.err)) << terminal.err;
}

TEST_F(CommandTest, AnOutputThatCannotBeWrittenExits3BeforeTheDemoStarts) {
  // The folder `missing` is never created, so opening any of these files fails. Status 3 keeps
  // this apart from a wrong command line, which gives 2.
  for (const char* option : {"--dump-screen=missing/d.json", "--screenshot=missing/s.png",
                             "--trace=missing/t.txt", "--record=missing/r.gif"}) {
    const Result r = Run({"--display=headless", "--keys=Esc", option});
    EXPECT_EQ(r.status, 3) << option;
    EXPECT_TRUE(OneLine(r.err)) << r.err;
  }
}

TEST_F(CommandTest, EscOnTheFirstHelpScreenEndsWithTheBannerAndExit0) {
  const Result r = Run({"--display=headless", "--seed=7", "--keys=+500 Esc", "--dump-screen=dump.json"});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto dump = Dump();
  EXPECT_EQ(dump["exit"], 0);
  EXPECT_EQ(dump["ended_by"], "exit");
  EXPECT_EQ(dump["clock_ms"], 1500);  // the key at 500 ms, then the one-second pause
  EXPECT_EQ(dump["screen"], "text");
  EXPECT_TRUE(dump["graphics"].is_null());
  // The corner character takes three bytes in UTF-8 and the ten blanks before it one each, so byte
  // offset 10 is column 11 and the length is 3.
  EXPECT_EQ(Row(dump, 2).substr(10, 3), "\u250C");  // column 11, after 10 blanks
  EXPECT_NE(Row(dump, 3).find("Kaleidrome Figures Revue"), std::string::npos);
  EXPECT_EQ(dump["text"]["cursor"]["row"], 6);
  EXPECT_EQ(dump["text"]["cursor"]["column"], 1);
  EXPECT_EQ(dump["text"]["cursor"]["visible"], true);
  EXPECT_EQ(dump["text"]["attribute"], "07");
}

// The stop time must be hit to the millisecond, and both output files must be complete although
// the run was cut off in the middle of a display.
TEST_F(CommandTest, StopAfterEndsAtExactlyItsTimeWith124) {
  const Result r = Run({"--display=headless", "--seed=7", "--keys=+100 Enter", "--stop-after=41625",
                        "--dump-screen=dump.json", "--trace=trace.txt"});
  EXPECT_EQ(r.status, 124) << r.err;
  const auto dump = Dump();
  EXPECT_EQ(dump["ended_by"], "stop-after");
  EXPECT_EQ(dump["clock_ms"], 41625);
  EXPECT_EQ(dump["screen"], "graphics");
  EXPECT_EQ(dump["graphics"]["width"], 640);
  const std::string trace = ReadWholeFile(dir + "/trace.txt");
  // Driver 0 asks for detection; 9 and 2 are BGI's VGA driver in its 640x480 mode, which agrees
  // with the width checked above.
  EXPECT_NE(trace.find("InitGraph 0 0 \"\" -> 9 2 0\n"), std::string::npos);
  EXPECT_EQ(trace.back(), '\n');
}

// Two ways to run out of keys. A display that only pauses never asks for a key, so the limit of an
// hour past the last scripted key ends it: 250 + 3,600,000 ms. The help screen blocks on a key
// read, which ends the run at once with the clock still at 0.
TEST_F(CommandTest, AScriptThatRunsOutEndsWith124KeysEnded) {
  const Result waiting = Run({"--display=headless", "--keys=+250 x", "--dump-screen=dump.json"});
  EXPECT_EQ(waiting.status, 124);
  auto dump = Dump();
  EXPECT_EQ(dump["ended_by"], "keys-ended");
  EXPECT_EQ(dump["screen"], "graphics");  // the random display runs on...
  EXPECT_EQ(dump["clock_ms"], 250 + 3'600'000);  // ...until an hour past the last key

  const Result help = Run({"--display=headless", "--dump-screen=dump.json"});
  EXPECT_EQ(help.status, 124);
  dump = Dump();
  EXPECT_EQ(dump["ended_by"], "keys-ended");
  EXPECT_EQ(dump["clock_ms"], 0);  // the help screen waits for a key that never comes
  EXPECT_NE(Row(dump, 3).find("Help"), std::string::npos);
}

TEST_F(CommandTest, SameSeedAndKeysGiveTheSameRun) {
  const std::vector<std::string> args = {"--display=headless", "--seed=42", "--keys=+10 x +20000 P +6000 Esc",
                                         "--trace=trace.txt", "--dump-screen=dump.json"};
  ASSERT_EQ(Run(args).status, 0);
  // Read before the second run, which writes to the same file name.
  const std::string first = ReadWholeFile(dir + "/trace.txt");
  ASSERT_EQ(Run(args).status, 0);
  EXPECT_EQ(ReadWholeFile(dir + "/trace.txt"), first);
  // Guards against a hollow pass, since two empty traces would be equal too.
  EXPECT_GT(first.size(), 1000u);
}

TEST_F(CommandTest, ASignalEndsTheRunWith128PlusNAndCompleteOutputs) {
  for (int signal : {SIGTERM, SIGHUP}) {
    // The real clock is needed because the signal arrives after 600 ms of real time; on the
    // virtual clock pauses take no time and the run could be over by then. The key at 50 ms gets
    // the demo past the help screen well before that.
    const Result r = Run({"--display=headless", "--clock=real", "--seed=3", "--keys=+50 x",
                          "--dump-screen=dump.json", "--trace=trace.txt"},
                         std::chrono::milliseconds(600), signal);
    EXPECT_EQ(r.status, 128 + signal) << r.err;
    const auto dump = Dump();
    EXPECT_EQ(dump["ended_by"], "signal");
    // Also tells the two runs apart: a dump left over from SIGTERM would hold 143, while SIGHUP
    // must give 129.
    EXPECT_EQ(dump["exit"], 128 + signal);
    const std::string trace = ReadWholeFile(dir + "/trace.txt");
    // Has to stop the test, because back() on an empty string is undefined.
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), '\n');
  }
}

TEST_F(CommandTest, GraphicsStartUpFailuresExit1WithTheirMessage) {
  const Result none = Run({"--display=headless", "--adapter=none", "--dump-screen=dump.json"});
  EXPECT_EQ(none.status, 1);
  // The message is 51 characters long; the cut drops the rest of the screen row.
  EXPECT_EQ(Row(Dump(), 1).substr(0, 51), "Graphics init error: Graphics hardware not detected");
  // This adapter is detected but its driver has to come from a file, and Run offers no directory
  // that holds one, so the message names the file it looked for.
  const Result ibm = Run({"--display=headless", "--adapter=ibm8514", "--dump-screen=dump.json"});
  EXPECT_EQ(ibm.status, 1);
  const std::string expected = "Graphics init error: Device driver file not found (IBM8514.BGI)";
  EXPECT_EQ(Row(Dump(), 1).substr(0, expected.size()), expected);
}

}  // namespace
