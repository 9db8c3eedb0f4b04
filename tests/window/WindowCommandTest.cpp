// The kaleidrome command with --display=window on a virtual X server, as a person uses it:
// the window shows what the PC shows (the help screen's text, a frame of the random
// display), keys steer the demo, Esc ends it and the window keeps the exit summary until
// a key, a click or a close, closing the window ends it with 0, and without a desktop
// the window display is refused.
//
// What the PC shows is taken from the command itself: SIGUSR1 makes it write a
// screenshot (--screenshot=shot.png gives shot-1.png, shot-2.png, ...) at its next
// synchronisation point, and the window is read right after. The random display draws a
// figure every 125 ms, so a pair can straddle a figure; a few tries are allowed, and a
// real fault fails them all.
#include <gtest/gtest.h>

#include <cstdlib>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <thread>

#include "../record/RecordTestSupport.h"
#include "PngFile.h"
#include "ScratchDir.h"
#include "Spawn.h"
#include "Weston.h"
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

// The names in `dir`.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

class WindowCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.KeepIfFailed();
    std::string error;
    ASSERT_TRUE(server.Start(1024, 768, error)) << error;
    ASSERT_TRUE(screen.Connect(server.Name(), error)) << error;
  }
  void TearDown() override {
    child.reset();  // a command still running is killed
  }

  // Starts kaleidrome in `dir`, standard input from /dev/null, on `display`, with
  // `environment` ("NAME=value") added.
  void Start(std::vector<std::string> args, const std::string& display, std::vector<std::string> environment = {}) {
    testsupport::ChildOptions options;
    options.directory = dir;
    options.environment = {"PATH=/usr/bin:/bin", "HOME=" + dir, "TERM=dumb"};
    if (!display.empty()) options.environment.push_back("DISPLAY=" + display);
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    // The sanitizer build's settings reach the command too.
    options.sanitizerOptions = true;
    args.insert(args.begin(), {KALEIDROME_EXE, "--driver-dir="});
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
      const std::string path = dir + "/" + shotStem + "-" + std::to_string(++shots) + ".png";
      Signal(SIGUSR1);
      const auto until = Clock::now() + 3s;
      while (!Exists(path) && Clock::now() < until) std::this_thread::sleep_for(2ms);
      host::record::IndexedImage picture;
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

  // Waits for the file at `path`; false when it did not come within `timeout`.
  bool WaitForFile(const std::string& path, std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    while (!Exists(path) && Clock::now() < until) std::this_thread::sleep_for(5ms);
    return Exists(path);
  }

  // After the demo's own end the window keeps the final screen, its title saying so; a
  // key then ends the command. False when the title never said so.
  bool DismissTheFinalScreen() {
    const auto until = Clock::now() + 10s;
    while (screen.Title(window).find("ended") == std::string::npos && Clock::now() < until) {
      std::this_thread::sleep_for(20ms);
    }
    if (screen.Title(window).find("ended") == std::string::npos) return false;
    Keys({"space"});
    return true;
  }

  // The command has not ended (it is not reaped here).
  bool Running() {
    if (!child) return false;
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child->Pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  }

  testsupport::ScratchDir scratch_{"kfr-window"};
  windowtest::XvfbServer server;
  windowtest::XScreen screen;
  std::string dir = scratch_.Path();
  std::optional<testsupport::Child> child;
  unsigned long window = 0;
  int shots = 0;
  std::string shotStem = "shot";  // SIGUSR1's screenshots are shotStem-N.png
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
  const auto escaped = Clock::now();
  // The summary stays for the person to read: well past the demo's one-second pause.
  ASSERT_TRUE(DismissTheFinalScreen()) << Err();
  EXPECT_EQ(Wait(10s), 0) << Err();
  EXPECT_GE(Clock::now() - escaped, 1s);
  const nlohmann::json dump = nlohmann::json::parse(ReadWholeFile(dir + "/dump.json"));
  EXPECT_EQ(dump["ended_by"], "exit");
  EXPECT_EQ(dump["screen"], "text");
}

// After the demo's own end on the person's Esc, the exit summary stays in the window
// (the demo's own pause is a second) until a key, a click or closing the window; a
// signal still ends the run at once. The exit status and the dump are the run's.
TEST_F(WindowCommandTest, AfterEscTheWindowKeepsTheSummaryUntilAKeyAClickOrAClose) {
  enum class Dismissal { Key, Click, Close, Sigterm };
  struct Case {
    const char* name;
    Dismissal how;
    int status;
  } cases[] = {{"a key", Dismissal::Key, 0},
               {"a click", Dismissal::Click, 0},
               {"closing the window", Dismissal::Close, 0},
               {"SIGTERM", Dismissal::Sigterm, 128 + SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove((dir + "/dump.json").c_str());
    Start({"--display=window", "--scale=1", "--keys=+300 Enter", "--dump-screen=dump.json"}, server.Name());
    FindTheWindow();
    std::this_thread::sleep_for(1500ms);
    Keys({"Escape"});
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(Running()) << "ended without the person: " << Err();
    EXPECT_NE(screen.Title(window).find("ended: a key, a click or closing the window quits"), std::string::npos)
        << screen.Title(window);
    EXPECT_FALSE(Exists(dir + "/dump.json")) << "the outputs are written as the command ends";
    switch (c.how) {
      case Dismissal::Key: Keys({"q"}); break;
      case Dismissal::Click:
        ASSERT_EQ(windowtest::RunTool(server.Name(), {"xdotool", "mousemove", "--window", std::to_string(window), "100",
                                                      "100", "click", "1"}),
                  0);
        break;
      case Dismissal::Close: screen.Close(window); break;
      case Dismissal::Sigterm: Signal(SIGTERM); break;
    }
    const auto dismissed = Clock::now();
    EXPECT_EQ(Wait(5s), c.status) << Err();
    EXPECT_LT(Clock::now() - dismissed, 1s);
    const nlohmann::json dump = nlohmann::json::parse(ReadWholeFile(dir + "/dump.json"));
    EXPECT_EQ(dump["ended_by"], "exit") << "the demo's own end";
    EXPECT_EQ(dump["exit"], c.status);
    EXPECT_NE(dump["text"]["rows"].dump().find("Graphic Driver"), std::string::npos) << "the summary";
  }
}

// The final screen is kept only for a person: not when the key script typed the end,
// nor when the run was ended from outside.
TEST_F(WindowCommandTest, ARunEndedByItsScriptOrFromOutsideDoesNotWait) {
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {{{"--keys=+300 Enter +1000 Esc"}, 0}, {{"--stop-after=1500"}, 124}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = {"--display=window", "--scale=1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Start(args, server.Name());
    EXPECT_EQ(Wait(8s), c.status) << Err();
  }
}

TEST_F(WindowCommandTest, AModeOfAnotherShapeIsStretchedAsAMonitorShowedIt) {
  // EGA's 640x350 is shown 640x480, like the VGA modes.
  Start({"--display=window", "--scale=1", "--adapter=ega", "--seed=3", "--screenshot=shot.png"}, server.Name());
  FindTheWindow();
  EXPECT_EQ(WindowShowsThePcScreen(640, 400, 50), "");
  Keys({"Return"});
  EXPECT_EQ(WindowShowsThePcScreen(640, 350, 20), "");
  Keys({"Escape"});
  ASSERT_TRUE(DismissTheFinalScreen()) << Err();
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

// A run watched in the window, on the real clock with keys typed at uneven times, saved
// and replayed headless on the virtual clock: the same trace, PC times included, and the
// same final dump, whether it ended by closing the window (an Esc to the demo) or by a
// signal.
TEST_F(WindowCommandTest, ALiveRunSavedInTheWindowReplaysExactly) {
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "ended by SIGTERM" : "ended by closing the window");
    Start({"--display=window", "--save-run=saved.run", "--trace=live.trace", "--dump-screen=live.json"}, server.Name());
    FindTheWindow();
    std::this_thread::sleep_for(410ms);
    Keys({"Return"});  // the random display
    std::this_thread::sleep_for(1270ms);
    Keys({"x"});  // a clear, during a figure's pause
    std::this_thread::sleep_for(530ms);
    Keys({"p"});  // the polygon display, then keys during its 1 ms pauses
    std::this_thread::sleep_for(1150ms);
    Keys({"h"});
    std::this_thread::sleep_for(640ms);
    Keys({"Return"});
    std::this_thread::sleep_for(880ms);
    if (bySignal) {
      Signal(SIGTERM);
      EXPECT_EQ(Wait(10s), 128 + SIGTERM) << Err();
    } else {
      screen.Close(window);
      EXPECT_EQ(Wait(10s), 0) << Err();
    }
    testsupport::ChildOptions options;
    options.directory = dir;
    options.environment = {"PATH=/usr/bin:/bin", "HOME=" + dir};
    options.sanitizerOptions = true;
    // The same bare driver search as the live run (Start).
    testsupport::Child replay({KALEIDROME_EXE, "--driver-dir=", "--replay=saved.run", "--trace=replay.trace",
                               "--dump-screen=replay.json"},
                              options);
    const testsupport::SpawnResult replayed = replay.Wait(30s);
    EXPECT_EQ(replayed.status, bySignal ? 128 + SIGTERM : 0) << replayed.err;
    const std::string live = ReadWholeFile(dir + "/live.trace");
    EXPECT_GT(live.size(), 1000u);
    EXPECT_EQ(ReadWholeFile(dir + "/replay.trace"), live) << ReadWholeFile(dir + "/saved.run");
    EXPECT_EQ(ReadWholeFile(dir + "/replay.json"), ReadWholeFile(dir + "/live.json"));
  }
}

// --monitor colours the window's picture of a two-colour mode: Hercules in green is the
// PC's green screenshot through the scaler, black, the green phosphor and, where its 348
// rows are averaged onto the window's 540, blends of the two only (red and blue a fifth
// of green, as in the phosphor's colour).
TEST_F(WindowCommandTest, TheMonitorColoursTheWindowsHerculesPicture) {
  Start({"--display=window", "--scale=1", "--adapter=herc", "--monitor=green", "--seed=4", "--keys=+300 Enter",
         "--screenshot=shot.png"},
        server.Name());
  FindTheWindow();
  // The graphics come once the help screen is left, and their figures one by one.
  std::set<uint32_t> colours;
  for (int look = 0; look < 50 && !(colours.count(0x33FF33) && colours.size() > 2); ++look) {
    std::this_thread::sleep_for(100ms);
    const RgbImage shown = screen.Capture(window);
    colours = std::set<uint32_t>(shown.pixels.begin(), shown.pixels.end());
  }
  EXPECT_EQ(WindowShowsThePcScreen(720, 348, 20), "");
  for (const uint32_t colour : colours) {
    const int red = static_cast<int>(colour >> 16 & 0xFF), green = static_cast<int>(colour >> 8 & 0xFF);
    const int blue = static_cast<int>(colour & 0xFF);
    EXPECT_TRUE(red == blue && std::abs(red - (green * 0x33 + 127) / 255) <= 1)
        << std::hex << colour << " is not black, the phosphor or a blend of the two";
  }
  EXPECT_EQ(colours.count(0x000000), 1u);
  EXPECT_EQ(colours.count(0x33FF33), 1u);
  EXPECT_GT(colours.size(), 2u) << "the rows averaged onto the window's";
  Signal(SIGTERM);
  EXPECT_EQ(Wait(10s), 128 + SIGTERM) << Err();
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

// A Wayland compositor without a seat (weston's headless backend), where SDL's Wayland
// start crashes: it is passed over for the X server with one line, or, without one, for
// the next display of --display=auto, or refused with 3 when the window is named.
struct SeatlessCase {
  const char* name;
  const char* display;  // --display
  bool withX;           // DISPLAY names the test's X server too
  int status;
  std::vector<std::string> lines;  // a part of each line of standard error, in order
};

void PrintTo(const SeatlessCase& c, std::ostream* out) { *out << c.name; }

class SeatlessWaylandTest : public WindowCommandTest, public ::testing::WithParamInterface<SeatlessCase> {};

constexpr const char* NoSeat = "the Wayland display \"wayland-kfr\" offers no seat (no keyboard or pointer)";

INSTANTIATE_TEST_SUITE_P(
    Seats, SeatlessWaylandTest,
    ::testing::Values(SeatlessCase{"TheWindowGoesToX11", "--display=window", true, 124, {"is used instead"}},
                      SeatlessCase{"AutoGoesToX11", "--display=auto", true, 124, {"is used instead"}},
                      SeatlessCase{"TheWindowWithoutX11Is3", "--display=window", false, 3, {"--display=window: "}},
                      SeatlessCase{"AutoWithoutX11LooksElsewhere", "--display=auto", false, 2,
                                   {"another display is looked for", "use --display=headless"}}),
    [](const ::testing::TestParamInfo<SeatlessCase>& info) { return std::string(info.param.name); });

TEST_P(SeatlessWaylandTest, IsPassedOverWithOneLine) {
  const SeatlessCase& c = GetParam();
  terminal_test::Weston weston;
  std::string error;
  ASSERT_TRUE(weston.Start("", 640, 480, error)) << error;
  Start({c.display, "--stop-after=1000", "--dump-screen=dump.json"}, c.withX ? server.Name() : "",
        {"WAYLAND_DISPLAY=" + weston.Socket(), "XDG_RUNTIME_DIR=" + weston.RuntimeDir()});
  EXPECT_EQ(Wait(15s), c.status) << Err();
  const std::string err = Err();
  EXPECT_EQ(static_cast<size_t>(std::count(err.begin(), err.end(), '\n')), c.lines.size()) << err;
  EXPECT_NE(err.find(NoSeat), std::string::npos) << err;
  size_t at = 0;
  for (const std::string& line : c.lines) {
    at = err.find(line, at);
    EXPECT_NE(at, std::string::npos) << line << " in " << err;
  }
  if (c.withX) {
    const nlohmann::json dump = nlohmann::json::parse(testsupport::ReadWholeFile(dir + "/dump.json"));
    EXPECT_EQ(dump["ended_by"], "stop-after");
  }
}

// ---- the window's own keys ----

TEST_F(WindowCommandTest, CtrlAltSWritesTheScreenshotThatSigusr1WritesAndIsNotTyped) {
  Start({"--display=window", "--scale=1", "--screenshot=shot.png"}, server.Name());
  FindTheWindow();
  ASSERT_EQ(WindowShowsThePcScreen(640, 400, 50), "");  // the help screen, which any PC key would leave
  const std::string byKey = dir + "/shot-" + std::to_string(++shots) + ".png";
  Keys({"ctrl+alt+s"});
  ASSERT_TRUE(WaitForFile(byKey, 3s)) << Err();
  EXPECT_NE(screen.Title(window).find("screenshot"), std::string::npos) << screen.Title(window);
  std::this_thread::sleep_for(300ms);  // time enough for the demo to leave the help screen, had it seen a key
  const std::string bySignal = dir + "/shot-" + std::to_string(++shots) + ".png";
  Signal(SIGUSR1);
  ASSERT_TRUE(WaitForFile(bySignal, 3s)) << Err();
  host::record::IndexedImage keyShot, signalShot;
  std::string error;
  ASSERT_TRUE(windowtest::ReadIndexedPng(byKey, keyShot, error)) << error;
  ASSERT_TRUE(windowtest::ReadIndexedPng(bySignal, signalShot, error)) << error;
  EXPECT_EQ(keyShot.width, 640);
  EXPECT_EQ(keyShot.height, 400);
  EXPECT_EQ(signalShot.width, 640) << "the key reached the PC";
  EXPECT_EQ(signalShot.height, 400) << "the key reached the PC";
  EXPECT_TRUE(keyShot.pixels == signalShot.pixels && keyShot.palette == signalShot.palette);
  Keys({"Escape"});
  ASSERT_TRUE(DismissTheFinalScreen()) << Err();
  EXPECT_EQ(Wait(10s), 0) << Err();
}

TEST_F(WindowCommandTest, CtrlAltRRecordsAGifWhoseFramesAreThePcs) {
  // The whole run goes to full.gif as well: the key's recording is a stretch of it.
  Start({"--display=window", "--scale=1", "--adapter=vga", "--seed=7", "--record=full.gif", "--keys=+100 Enter"},
        server.Name());
  FindTheWindow();
  std::this_thread::sleep_for(700ms);  // the random display draws a figure every 125 ms
  Keys({"ctrl+alt+r"});
  std::this_thread::sleep_for(1000ms);
  Keys({"ctrl+alt+r"});
  ASSERT_TRUE(WaitForFile(dir + "/full-1.gif", 3s)) << Err();
  EXPECT_NE(screen.Title(window).find("full-1.gif"), std::string::npos) << screen.Title(window);
  Keys({"Escape"});
  ASSERT_TRUE(DismissTheFinalScreen()) << Err();
  EXPECT_EQ(Wait(10s), 0) << Err();

  recordtest::PlayedGif part, whole;
  std::string why;
  ASSERT_TRUE(recordtest::PlayGif(dir + "/full-1.gif", part, why)) << why;
  ASSERT_TRUE(recordtest::PlayGif(dir + "/full.gif", whole, why)) << why;
  EXPECT_EQ(part.width, 640);
  EXPECT_EQ(part.height, 480);
  EXPECT_GE(part.frames.size(), 5u) << "a second of figures";
  EXPECT_LT(part.frames.size(), whole.frames.size());
  // Every frame of the key's recording is one of the PC's, in order.
  size_t next = 0;
  for (size_t i = 0; i < part.frames.size(); ++i) {
    while (next < whole.frames.size() && whole.frames[next].shown != part.frames[i].shown) ++next;
    ASSERT_LT(next, whole.frames.size()) << "frame " << i << " of the key's recording is no frame of the run's";
    ++next;
  }
}

// ---- screensaver ----

struct SaverCase {
  const char* name;
  const char* option;
  bool ownersWindow;    // drawn in the test's own window, else on the root window
  bool windowInEnvironment;  // the window named by XSCREENSAVER_WINDOW
  const char* verbose;       // what --verbose says of the display, before the window's id
};

void PrintTo(const SaverCase& c, std::ostream* out) { *out << c.name; }

class WindowScreensaverTest : public WindowCommandTest, public ::testing::WithParamInterface<SaverCase> {};

INSTANTIATE_TEST_SUITE_P(Windows, WindowScreensaverTest,
                         ::testing::Values(SaverCase{"WindowId", "--window-id", true, false,
                                                     "display: a screensaver drawn into the X window "},
                                           SaverCase{"RootInXscreensaverWindow", "--root", true, true,
                                                     "display: a screensaver drawn into the X window "},
                                           SaverCase{"Root", "--root", false, false,
                                                     "display: a screensaver drawn into the root window "}),
                         [](const ::testing::TestParamInfo<SaverCase>& info) { return std::string(info.param.name); });

TEST_P(WindowScreensaverTest, ShowsThePcInTheGivenWindowReadsNoKeysAndEndsAtOnceOnSigterm) {
  const SaverCase& c = GetParam();
  window = c.ownersWindow ? screen.MakeWindow(800, 600) : screen.Root();
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", window);
  // No --screenshot: SIGUSR1's shots are kaleidrome-screenshot-N.png, and the end of the
  // run writes nothing, so that its time is the signal's alone.
  shotStem = "kaleidrome-screenshot";
  std::vector<std::string> args = {c.option, "--seed=3"};
  if (!c.windowInEnvironment && c.ownersWindow) args[0] += std::string("=") + id;
  Start(args, server.Name(), c.windowInEnvironment ? std::vector<std::string>{std::string("XSCREENSAVER_WINDOW=") + id}
                                                   : std::vector<std::string>{});
  // Drawn on once the command runs (and takes SIGUSR1): the picture's black bars cover
  // the window's own background (the root window's is a weave of black and white).
  const auto until = Clock::now() + 10s;
  auto cornerBlack = [&] {
    const RgbImage shown = screen.Capture(window);
    if (shown.width < 8 || shown.height < 8) return false;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        if (shown.At(x, y) != 0) return false;
      }
    }
    return true;
  };
  while (!cornerBlack() && Clock::now() < until) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(cornerBlack()) << "nothing drawn in the window; stderr: " << Err();
  EXPECT_EQ(WindowShowsThePcScreen(640, 400, 50), "") << Err();  // the help screen, in the given window
  if (c.ownersWindow && !c.windowInEnvironment) {
    // Keys pressed in it do not reach the PC: Esc would end the run.
    screen.Focus(window);
    ASSERT_EQ(windowtest::RunTool(server.Name(), {"xdotool", "key", "Escape"}), 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(Running()) << "a key from the screensaver's window ended the run";
    // The random display starts by itself once the help screen has been shown.
    EXPECT_EQ(WindowShowsThePcScreen(640, 480, 60), "");
  }
  ASSERT_TRUE(Running()) << Err();
  const auto sent = Clock::now();
  Signal(SIGTERM);
  EXPECT_EQ(Wait(5s), 128 + SIGTERM) << Err();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
  EXPECT_LE(took.count(), 100) << "SIGTERM took " << took.count() << " ms";
  EXPECT_EQ(Err(), "");
}

// --verbose names the window drawn into, and how it was found, not only "window".
TEST_P(WindowScreensaverTest, VerboseSaysWhichWindowIsDrawnInto) {
  const SaverCase& c = GetParam();
  window = c.ownersWindow ? screen.MakeWindow(800, 600) : screen.Root();
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", window);
  std::vector<std::string> args = {c.option, "--verbose", "--stop-after=300"};
  if (!c.windowInEnvironment && c.ownersWindow) args[0] += std::string("=") + id;
  Start(args, server.Name(), c.windowInEnvironment ? std::vector<std::string>{std::string("XSCREENSAVER_WINDOW=") + id}
                                                   : std::vector<std::string>{});
  EXPECT_EQ(Wait(10s), 124) << Err();
  const std::string err = Err();
  const size_t at = err.find("display: ");
  ASSERT_NE(at, std::string::npos) << err;
  const std::string line = err.substr(at, err.find('\n', at) - at);
  EXPECT_EQ(line.rfind(c.verbose + std::string(id), 0), 0u) << err;
  EXPECT_NE(line.find(c.windowInEnvironment ? "XSCREENSAVER_WINDOW" : c.option), std::string::npos) << err;
  EXPECT_EQ(err.find("display: window"), std::string::npos) << err;
}

TEST_F(WindowCommandTest, AScreensaverWindowThatIsNotThereIsExit3WithOneLine) {
  struct Case {
    const char* option;
    const char* environment;
    const char* says;
  } cases[] = {
      {"--window-id=0x1ffffe", "", "no X window 0x1ffffe"},
      {"--root", "XSCREENSAVER_WINDOW=0x1ffffe", "no X window 0x1ffffe"},
      {"--root", "XSCREENSAVER_WINDOW=window", "XSCREENSAVER_WINDOW"},
  };
  for (const Case& c : cases) {
    Start({c.option, "--dump-screen=dump.json"}, server.Name(),
          *c.environment ? std::vector<std::string>{c.environment} : std::vector<std::string>{});
    EXPECT_EQ(Wait(10s), 3) << c.option << " " << c.environment << ": " << Err();
    EXPECT_TRUE(OneLine(Err())) << Err();
    EXPECT_NE(Err().find(c.says), std::string::npos) << Err();
    EXPECT_FALSE(Exists(dir + "/dump.json")) << "the demo ran";
  }
}

// ---- the desktop goes away or never answers ----

// The desktop lost under a run: the X server ends, or the window drawn into is destroyed
// (the screensaver's owner lets its window go, a "close" that destroys it as xdotool's
// windowclose does). Each ends the run with 3 and one line, every output complete.
struct LossCase {
  const char* name;
  bool foreignWindow;  // drawn into a window of the test's own (--window-id)
  enum class Loss { ServerEnds, WindowDestroyed } loss;
  const char* says;    // a part of the one line
};

void PrintTo(const LossCase& c, std::ostream* out) { *out << c.name; }

class WindowLossTest : public WindowCommandTest, public ::testing::WithParamInterface<LossCase> {};

INSTANTIATE_TEST_SUITE_P(
    Losses, WindowLossTest,
    ::testing::Values(LossCase{"TheXServerEnds", false, LossCase::Loss::ServerEnds, "the connection to the X display"},
                      LossCase{"TheOwnWindowIsDestroyed", false, LossCase::Loss::WindowDestroyed, " is gone"},
                      LossCase{"TheForeignWindowIsDestroyed", true, LossCase::Loss::WindowDestroyed, " is gone"}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

TEST_P(WindowLossTest, EndsWith3OneLineAndEveryOutputComplete) {
  const LossCase& c = GetParam();
  std::vector<std::string> args = {"--adapter=vga", "--dump-screen=dump.json", "--record=run.gif",
                                   "--screenshot=shot.png", "--trace=trace.txt", "--keys=+100 Enter"};
  char id[32] = "";
  if (c.foreignWindow) {
    window = screen.MakeWindow(800, 600);
    std::snprintf(id, sizeof id, "0x%lx", window);
    args.push_back(std::string("--window-id=") + id);
  } else {
    args.insert(args.end(), {"--display=window", "--scale=1"});
  }
  Start(args, server.Name());
  if (!c.foreignWindow) FindTheWindow();
  std::this_thread::sleep_for(600ms);
  ASSERT_TRUE(Running()) << Err();
  if (c.loss == LossCase::Loss::ServerEnds) {
    screen.Forget();  // the test's own connection goes with the server
    server.Stop();
  } else {
    std::snprintf(id, sizeof id, "0x%lx", window);
    ASSERT_EQ(windowtest::RunTool(server.Name(), {"xdotool", "windowclose", id}), 0);
  }
  EXPECT_EQ(Wait(10s), 3) << Err();
  EXPECT_TRUE(OneLine(Err())) << Err();
  EXPECT_NE(Err().find(c.says), std::string::npos) << Err();
  if (c.loss == LossCase::Loss::WindowDestroyed) {
    EXPECT_NE(Err().find(id), std::string::npos) << Err();
  }
  const nlohmann::json dump = nlohmann::json::parse(testsupport::ReadWholeFile(dir + "/dump.json"));
  EXPECT_EQ(dump["exit"], 3);
  EXPECT_EQ(dump["screen"], "graphics");
  recordtest::PlayedGif gif;
  std::string why;
  EXPECT_TRUE(recordtest::PlayGif(dir + "/run.gif", gif, why)) << why;
  EXPECT_GE(gif.frames.size(), 2u);
  host::record::IndexedImage shot;
  EXPECT_TRUE(windowtest::ReadIndexedPng(dir + "/shot.png", shot, why)) << why;
  EXPECT_NE(testsupport::ReadWholeFile(dir + "/trace.txt").find("InitGraph"), std::string::npos);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"dump.json", "run.gif", "shot.png", "trace.txt"}))
      << "temporary files left";
}

// A server that takes connections and never answers (a stale forwarded display): a TCP
// port that listens and never accepts, as DISPLAY=127.0.0.1:N.
class SilentXServer {
 public:
  SilentXServer() {
    for (int number = 150; number < 250 && display_.empty(); ++number) {
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(6000 + number));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 8) == 0) {
        fd_ = fd;
        display_ = "127.0.0.1:" + std::to_string(number);
      } else {
        close(fd);
      }
    }
  }
  ~SilentXServer() {
    if (fd_ >= 0) close(fd_);
  }
  const std::string& Display() const { return display_; }

 private:
  int fd_ = -1;
  std::string display_;
};

TEST_F(WindowCommandTest, AnXServerThatNeverAnswersIsGivenUpAfterTwoSeconds) {
  SilentXServer silent;
  ASSERT_FALSE(silent.Display().empty()) << "no free port for a silent server";
  struct Case {
    const char* display;
    int status;
    const char* says;
  } cases[] = {
      {"--display=window", 3, "does not answer"},
      // auto goes on to the terminal; without one it asks for the headless display.
      {"--display=auto", 2, "--display=headless"},
  };
  for (const Case& c : cases) {
    const auto started = Clock::now();
    Start({c.display}, silent.Display());
    EXPECT_EQ(Wait(10s), c.status) << c.display << ": " << Err();
    const auto took = Clock::now() - started;
    EXPECT_GE(took, 1500ms) << c.display;
    EXPECT_LT(took, 5s) << c.display;
    EXPECT_TRUE(OneLine(Err())) << Err();
    EXPECT_NE(Err().find(c.says), std::string::npos) << Err();
  }

  // In a terminal, auto shows the PC there: the terminal display's alternate screen.
  testsupport::ChildOptions options;
  options.directory = dir;
  options.environment =
      testsupport::TestEnvironment({"DISPLAY=" + silent.Display(), "TERM=xterm-256color"}, {"WAYLAND_DISPLAY"});
  options.pty = testsupport::PtyOptions{};
  options.errorsToOutput = true;
  testsupport::Child terminal({KALEIDROME_EXE, "--display=auto", "--stop-after=300"}, options);
  std::string output;
  std::optional<testsupport::SpawnResult> end;
  const auto until = Clock::now() + 10s;
  while (!(end = terminal.Poll()) && Clock::now() < until) {
    pollfd p{terminal.Pty(), POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      char buffer[4096];
      const ssize_t n = read(terminal.Pty(), buffer, sizeof buffer);
      if (n > 0) output.append(buffer, static_cast<size_t>(n));
    }
  }
  // One still running is killed when `terminal` goes.
  EXPECT_TRUE(end && end->status == 124) << "status " << (end ? end->status : -1);
  EXPECT_NE(output.find("\x1b[?1049h"), std::string::npos) << "the terminal display did not start";
}

}  // namespace
