// The kaleidrome command with --display=window on a virtual X server, as a person uses it:
// the window shows what the PC shows (the help screen's text, a frame of the random
// display), keys steer the demo, Esc and closing the window end it with 0, and without a
// desktop the window display is refused.
//
// What the PC shows is taken from the command itself: SIGUSR1 makes it write a
// screenshot (--screenshot=shot.png gives shot-1.png, shot-2.png, ...) at its next
// synchronisation point, and the window is read right after. The random display draws a
// figure every 125 ms, so a pair can straddle a figure; a few tries are allowed, and a
// real fault fails them all.
#include <gtest/gtest.h>

#include <cstdlib>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "PngFile.h"
#include "Spawn.h"
#include "WindowPicture.h"
#include "XScreen.h"
#include "XvfbServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using windowtest::RgbImage;

constexpr const char* Title = "Kaleidrome Figures Revue";

using testsupport::ReadWholeFile;

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

class WindowCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kfr-window-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    std::string error;
    ASSERT_TRUE(server.Start(1024, 768, error)) << error;
    ASSERT_TRUE(screen.Connect(server.Name(), error)) << error;
  }
  void TearDown() override {
    child.reset();  // a command still running is killed
    if (!::testing::Test::HasFailure()) std::system(("rm -rf " + dir).c_str());
  }

  // Starts kaleidrome in `dir`, standard input from /dev/null, on `display`.
  void Start(std::vector<std::string> args, const std::string& display) {
    testsupport::ChildOptions options;
    options.directory = dir;
    options.environment = {"PATH=/usr/bin:/bin", "HOME=" + dir, "TERM=dumb"};
    if (!display.empty()) options.environment.push_back("DISPLAY=" + display);
    // The sanitizer build's settings reach the command too.
    options.sanitizerOptions = true;
    args.insert(args.begin(), KALEIDROME_EXE);
    child.reset();
    child.emplace(args, options);
  }

  // The exit status, or -1 when the command is still running after `timeout`; it is then
  // ended with SIGTERM, so that its screen dump shows where it stood.
  int Wait(std::chrono::milliseconds timeout) { return child->Wait(timeout).status; }

  // The command's standard error, so far while it runs.
  std::string Err() { return child ? child->ErrSoFar() : ""; }

  void Signal(int signal) { child->Signal(signal); }

  void FindTheWindow() {
    window = screen.FindWindow(Title, 10s);
    ASSERT_NE(window, 0u) << "no window titled " << Title << "; stderr: " << Err();
  }

  void Keys(const std::vector<std::string>& keys) {
    screen.Focus(window);
    std::vector<std::string> args = {"xdotool", "key", "--delay", "30"};
    args.insert(args.end(), keys.begin(), keys.end());
    ASSERT_EQ(windowtest::RunTool(server.Name(), args), 0);
  }

  // Asks for screenshots until one of `width` x `height` matches the window read right
  // after it; the last difference when none did.
  std::string WindowShowsThePcScreen(int width, int height, int tries) {
    std::string difference = "no screenshot of " + std::to_string(width) + "x" + std::to_string(height);
    for (int attempt = 0; attempt < tries; ++attempt) {
      const std::string path = dir + "/shot-" + std::to_string(++shots) + ".png";
      Signal(SIGUSR1);
      const auto until = Clock::now() + 3s;
      while (!Exists(path) && Clock::now() < until) std::this_thread::sleep_for(2ms);
      record::IndexedImage picture;
      std::string error;
      if (!windowtest::ReadIndexedPng(path, picture, error)) {
        difference = error;
        continue;
      }
      if (picture.width != width || picture.height != height) {
        std::this_thread::sleep_for(100ms);
        continue;
      }
      // The screenshot is written just before the window is given the same screen, so
      // the window may lag it by a frame's drawing.
      for (int look = 0; look < 6; ++look) {
        const RgbImage shown = screen.Capture(window);
        difference = windowtest::FirstDifference(shown, windowtest::ExpectedWindow(picture, shown.width, shown.height));
        if (difference.empty()) return {};
        std::this_thread::sleep_for(15ms);
      }
    }
    return difference;
  }

  windowtest::XvfbServer server;
  windowtest::XScreen screen;
  std::string dir;
  std::optional<testsupport::Child> child;
  unsigned long window = 0;
  int shots = 0;
};

TEST_F(WindowCommandTest, TheWindowShowsTheHelpScreenAndTheRandomDisplayAndEscEndsWith0) {
  Start({"--display=window", "--scale=1", "--seed=11", "--screenshot=shot.png", "--dump-screen=dump.json"},
        server.Name());
  FindTheWindow();
  int width = 0, height = 0;
  screen.WindowSize(window, width, height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  // The help screen: text mode, 640x400, stretched to the window's 480 rows.
  EXPECT_EQ(WindowShowsThePcScreen(640, 400, 50), "");
  Keys({"Return"});
  EXPECT_EQ(WindowShowsThePcScreen(640, 480, 20), "");  // the random display, VGA 640x480
  Keys({"Escape"});
  EXPECT_EQ(Wait(10s), 0) << Err();
  const nlohmann::json dump = nlohmann::json::parse(ReadWholeFile(dir + "/dump.json"));
  EXPECT_EQ(dump["ended_by"], "exit");
  EXPECT_EQ(dump["screen"], "text");
}

TEST_F(WindowCommandTest, AModeOfAnotherShapeIsStretchedAsAMonitorShowedIt) {
  // EGA's 640x350 is shown 640x480, like the VGA modes.
  Start({"--display=window", "--scale=1", "--adapter=ega", "--seed=3", "--screenshot=shot.png"}, server.Name());
  FindTheWindow();
  EXPECT_EQ(WindowShowsThePcScreen(640, 400, 50), "");
  Keys({"Return"});
  EXPECT_EQ(WindowShowsThePcScreen(640, 350, 20), "");
  Keys({"Escape"});
  EXPECT_EQ(Wait(10s), 0) << Err();
}

TEST_F(WindowCommandTest, ClosingTheWindowEndsTheDemoItsOwnWayWith0) {
  Start({"--display=window", "--dump-screen=dump.json"}, server.Name());
  FindTheWindow();
  std::this_thread::sleep_for(500ms);
  const auto closed = Clock::now();
  screen.Close(window);
  EXPECT_EQ(Wait(10s), 0) << Err();
  // The closing screen (from the help screen: the banner alone) and its one-second
  // pause came first.
  EXPECT_GE(Clock::now() - closed, 1s);
  const nlohmann::json dump = nlohmann::json::parse(ReadWholeFile(dir + "/dump.json"));
  EXPECT_EQ(dump["ended_by"], "exit");
  EXPECT_EQ(dump["screen"], "text");
  const std::string rows = dump["text"]["rows"].dump();
  EXPECT_NE(rows.find("Kaleidrome Figures Revue"), std::string::npos) << rows;
}

TEST_F(WindowCommandTest, ASecondCloseWhileTheDemoEndsQuitsAtOnce) {
  Start({"--display=window", "--dump-screen=dump.json"}, server.Name());
  FindTheWindow();
  std::this_thread::sleep_for(500ms);
  const auto closed = Clock::now();
  screen.Close(window);
  std::this_thread::sleep_for(100ms);
  screen.Close(window);
  EXPECT_EQ(Wait(10s), 0) << Err();
  // The first close's Esc starts a pause of a whole second; the run ended inside it.
  EXPECT_LT(Clock::now() - closed, 1000ms) << "the one-second pause was not cut short";
  EXPECT_TRUE(Exists(dir + "/dump.json"));
}

TEST_F(WindowCommandTest, ASignalEndsTheRunPromptlyWithItsStatus) {
  // The window waits for its events in slices, so that the PC sees the signal's flag soon.
  Start({"--display=window", "--dump-screen=dump.json"}, server.Name());
  FindTheWindow();
  std::this_thread::sleep_for(300ms);
  const auto sent = Clock::now();
  Signal(SIGTERM);
  EXPECT_EQ(Wait(10s), 128 + SIGTERM) << Err();
  EXPECT_LT(Clock::now() - sent, 1s);
  const nlohmann::json dump = nlohmann::json::parse(ReadWholeFile(dir + "/dump.json"));
  EXPECT_EQ(dump["ended_by"], "signal");
}

TEST_F(WindowCommandTest, WithoutADesktopTheWindowIsRefusedWith3AndAutoLooksElsewhere) {
  for (const std::string display : {"", ":65000"}) {
    Start({"--display=window"}, display);
    EXPECT_EQ(Wait(10s), 3) << "DISPLAY=" << display;
    EXPECT_TRUE(OneLine(Err())) << Err();
  }
  // A desktop that is named but not there is no desktop for --display=auto either: with
  // no terminal as well, it asks for the headless display.
  Start({}, ":65000");
  EXPECT_EQ(Wait(10s), 2);
  EXPECT_NE(Err().find("--display=headless"), std::string::npos) << Err();
}

}  // namespace
