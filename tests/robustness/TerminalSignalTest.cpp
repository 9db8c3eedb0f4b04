// SIGTERM and SIGHUP at random moments of runs on the terminal display, in a real
// terminal (tmux): each run ends with 128 + N, its dump and trace are complete, and the
// terminal is as it was: the same stty modes, the main screen, the cursor shown.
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

}  // namespace
}  // namespace robustness
