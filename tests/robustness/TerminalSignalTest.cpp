// SIGTERM and SIGHUP at random moments of runs on the terminal display, in a real
// terminal (tmux): each run ends with 128 + N, its dump and trace are complete, and the
// terminal is as it was: the same stty modes, the main screen, the cursor shown. The
// same for the other signals: one whose default action ends the process ends the run
// so (SIGUSR2), one that dumps core has the terminal restored first (SIGQUIT), and a
// stop that cannot happen (SIGTSTP in an orphaned process group, as under setsid or as
// a tmux pane's own command) gives the terminal back to the run at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "Command.h"
#include "Tmux.h"

namespace robustness {
namespace {

using terminal_test::Tmux;

bool CatchesSignal(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) return (std::strtoull(line.c_str() + 7, nullptr, 16) >> (signal - 1)) & 1;
  }
  return false;
}

TEST(TerminalSignalTest, AtRandomMomentsTheTerminalComesBack) {
  const uint32_t testSeed = std::random_device{}();
  std::mt19937 random(testSeed);
  Tmux tmux(80, 25);
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  for (int run = 0; run < 8; ++run) {
    const int signal = run % 2 == 0 ? SIGTERM : SIGHUP;
    const auto after = std::chrono::milliseconds(random() % 2500);
    SCOPED_TRACE("run " + std::to_string(run) + " of seed " + std::to_string(testSeed) + ": signal " +
                 std::to_string(signal) + " after " + std::to_string(after.count()) + " ms");
    ScratchDirectory dir;
    const std::string done = "DONE-" + std::to_string(run) + "=";
    // Typed as DONE-N''= so that the typed line itself never reads as the marker.
    const std::string typedDone = "DONE-" + std::to_string(run) + "''=";
    // The shell writes its pid and becomes kaleidrome, so that the pid is kaleidrome's.
    tmux.Run("cd " + dir.Path() + " && stty -g > before && sh -c 'echo $$ > pid; exec " KALEIDROME_EXE
             " --display=terminal --seed=" + std::to_string(random() % 1000) +
             " --keys=\"+300 Enter +1500 P\" --trace=trace.txt --dump-screen=dump.json'; echo " + typedDone +
             "$?; stty -g > after");
    pid_t pid = 0;
    for (int i = 0; i < 400 && pid == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      pid = static_cast<pid_t>(std::atoi(ReadFile(dir / "pid").c_str()));
    }
    ASSERT_GT(pid, 0) << tmux.Capture();
    for (int i = 0; i < 2000 && !CatchesSignal(pid, signal); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(after);
    ::kill(pid, signal);
    ASSERT_TRUE(tmux.WaitFor(done, std::chrono::seconds(20))) << tmux.Capture();
    for (int i = 0; i < 100 && ReadFile(dir / "after").empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(tmux.Capture().find(done + std::to_string(128 + signal)), std::string::npos) << tmux.Capture();
    EXPECT_EQ(ReadFile(dir / "after"), ReadFile(dir / "before")) << "the terminal's modes were not restored";
    EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
    EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
    const nlohmann::json dump = nlohmann::json::parse(ReadFile(dir / "dump.json"), nullptr, false);
    ASSERT_TRUE(dump.is_object()) << "the dump is no JSON";
    EXPECT_EQ(dump["exit"], 128 + signal);
    EXPECT_EQ(dump["ended_by"], "signal");
    const std::string trace = ReadFile(dir / "trace.txt");
    EXPECT_TRUE(trace.empty() || trace.back() == '\n');
    tmux.Run("clear");
  }
}

struct TerminalSignalCase {
  const char* name;
  const char* wrapper;  // what the shell puts before `sh -c '...'`
  int signal;
  // After the signal, with the run still going: what the test does and checks.
  void (*afterwards)(Tmux& tmux);
  int status;           // as the shell reports it
  const char* endedBy;  // the dump's ended_by; nullptr: no dump is written
};

void TakenBackAndEscEnds(Tmux& tmux) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "1") << "the terminal was not taken back";
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "0");
  tmux.Keys({"Escape"});
}

const TerminalSignalCase SignalCases[] = {
    {"Sigusr2EndsTheRunInOrder", "", SIGUSR2, nullptr, 128 + SIGUSR2, "signal"},
    {"SigquitRestoresTheTerminalAndDumpsCore", "ulimit -c 0;", SIGQUIT, nullptr, 128 + SIGQUIT, nullptr},
    {"SigtstpInAnOrphanedGroupTakesTheTerminalBack", "setsid -w", SIGTSTP, TakenBackAndEscEnds, 0, "exit"},
};

class TerminalSignalTableTest : public testing::TestWithParam<TerminalSignalCase> {};

TEST_P(TerminalSignalTableTest, TheTerminalIsAsItWas) {
  const TerminalSignalCase& c = GetParam();
  Tmux tmux(80, 25);
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  ScratchDirectory dir;
  tmux.Run("cd " + dir.Path() + " && stty -g > before && " + c.wrapper + " sh -c 'echo $$ > pid; exec " KALEIDROME_EXE
           " --display=terminal --seed=7 --keys=\"+300 Enter\" --trace=trace.txt --dump-screen=dump.json'; echo DONE''=$?;"
           " stty -g > after");
  pid_t pid = 0;
  for (int i = 0; i < 400 && pid == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    pid = static_cast<pid_t>(std::atoi(ReadFile(dir / "pid").c_str()));
  }
  ASSERT_GT(pid, 0) << tmux.Capture();
  // Caught once the terminal display is in its modes (SIGTSTP is its own handler's).
  for (int i = 0; i < 2000 && !(CatchesSignal(pid, c.signal) && CatchesSignal(pid, SIGTSTP)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  ::kill(pid, c.signal);
  if (c.afterwards) c.afterwards(tmux);
  ASSERT_TRUE(tmux.WaitFor("DONE=", std::chrono::seconds(10))) << tmux.Capture();
  for (int i = 0; i < 100 && ReadFile(dir / "after").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(tmux.Capture().find("DONE=" + std::to_string(c.status)), std::string::npos) << tmux.Capture();
  EXPECT_EQ(ReadFile(dir / "after"), ReadFile(dir / "before")) << "the terminal's modes were not restored";
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
  const nlohmann::json dump = nlohmann::json::parse(ReadFile(dir / "dump.json"), nullptr, false);
  if (c.endedBy) {
    ASSERT_TRUE(dump.is_object()) << "the dump is no JSON";
    EXPECT_EQ(dump["exit"], c.status);
    EXPECT_EQ(dump["ended_by"], c.endedBy);
  } else {
    EXPECT_FALSE(dump.is_object()) << "a dump was written";
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignalTableTest, testing::ValuesIn(SignalCases),
                         [](const testing::TestParamInfo<TerminalSignalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace robustness
