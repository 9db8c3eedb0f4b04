// Which demo screen the page names, from the screens and waits of real runs of the demo
// (headless, through a watching host) and from the rules' edges: a resumed wait, the
// blank graphics screen of the start-up, the end of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/Main.h"
#include "host/KeyScript.h"
#include "host/PcRun.h"
#include "host/web/ScreenGuide.h"
#include "platform/dos/Video.h"

namespace {

using host::web::DemoScreen;
using host::web::ScreenGuide;

// Checks which demo screen the guide names from what is on the screen and how long the program
// waits there. The first tests feed a ScreenGuide hand-made screens and wait lengths, built by the
// two helpers. The last runs the real demo from key scripts on GuidedDisplay, which passes every
// wait after the first presented screen to its own guide and collects the names. Order matters
// throughout, since the name can depend on the screen before.
dos::Video GraphicsScreen() {
  dos::Video video;
  dos::GraphicsModeInfo mode;
  mode.width = 640;
  mode.height = 480;
  mode.palette.assign(16, dos::Rgb{});
  video.SetGraphicsMode(mode);
  return video;
}

// Writes each text from column 10 of its row and changes only the characters, leaving the
// attributes alone. The new Video is used without setting a mode.
dos::Video TextScreen(const std::vector<std::pair<int, std::string>>& rows) {
  dos::Video video;
  for (const auto& [row, text] : rows) {
    for (size_t i = 0; i < text.size(); ++i) video.Cell(static_cast<int>(i) + 10, row).ch = static_cast<uint8_t>(text[i]);
  }
  return video;
}

// Both help screens share a title and differ in the line about the key; the summary carries the
// same title without "Help". The graphics screen is identical in all its rows, so there only the
// wait's length, the resumed flag and the screen before can decide.
TEST(ScreenGuideTest, ScreensAreNamedFromTheirTextAndWaits) {
  const dos::Video startHelp = TextScreen({{3, "Kaleidrome Figures Revue: Help"}, {18, "  Press <ANY KEY> to start"}});
  const dos::Video returnHelp = TextScreen({{3, "Kaleidrome Figures Revue: Help"}, {18, "Press <ANY KEY> to Continue"}});
  const dos::Video summary = TextScreen({{4, "Graphic Driver: 9"}, {12, "Kaleidrome Figures Revue"}});
  const dos::Video graphics = GraphicsScreen();
  struct Case {
    const char* what;
    // A reference, so the screens above must be locals that outlive the table.
    const dos::Video& video;
    // The wait's length in milliseconds; empty means a wait without a deadline, until a key comes.
    std::optional<double> spanMs;
    // Marks the rest of an interrupted wait. Without it the 3 ms left of a figure's pause would
    // look like one of the polygons' short waits; with it the name stays RandomDisplay.
    bool resumed;
    std::optional<DemoScreen> before;
    DemoScreen expected;
  } cases[] = {
      {"the first help screen waits for a key", startHelp, std::nullopt, false, std::nullopt, DemoScreen::StartHelp},
      {"a replay's help screen waits for its next key", startHelp, 400.0, false, std::nullopt, DemoScreen::StartHelp},
      {"a figure's pause", graphics, 124.0, false, DemoScreen::StartHelp, DemoScreen::RandomDisplay},
      {"a coalesced millisecond", graphics, 9.0, false, DemoScreen::RandomDisplay, DemoScreen::PolygonDisplay},
      {"a figure's pause after the polygons", graphics, 125.0, false, DemoScreen::PolygonDisplay, DemoScreen::RandomDisplay},
      {"the rest of a figure's pause after a key", graphics, 3.0, true, DemoScreen::RandomDisplay, DemoScreen::RandomDisplay},
      {"help from a display", returnHelp, std::nullopt, false, DemoScreen::PolygonDisplay, DemoScreen::ReturnHelp},
      {"the summary's second", summary, 1000.0, false, DemoScreen::RandomDisplay, DemoScreen::ExitScreen},
      {"the banner after Esc on the help screen", summary, 1000.0, false, DemoScreen::StartHelp, DemoScreen::ExitScreen},
  };
  for (const Case& c : cases) {
    // A new guide for each row, so nothing carries over from the row before.
    ScreenGuide guide;
    // The screen before, set by a wait of its own.
    if (c.before == DemoScreen::StartHelp) guide.Waits(startHelp, std::nullopt, false);
    if (c.before == DemoScreen::RandomDisplay) guide.Waits(graphics, 125.0, false);
    if (c.before == DemoScreen::PolygonDisplay) guide.Waits(graphics, 10.0, false);
    // Confirms the starting point first, so a failure in the preparation is not mistaken for one
    // in the wait under test. Rows without a screen before expect no name yet.
    ASSERT_EQ(guide.Current(), c.before) << c.what;
    guide.Waits(c.video, c.spanMs, c.resumed);
    EXPECT_EQ(guide.Current(), c.expected) << c.what;
  }
}

// Ending names the exit screen even when no wait came before it, and a later graphics wait of 125
// ms, otherwise a random display, no longer changes that.
TEST(ScreenGuideTest, NothingIsNamedBeforeTheFirstWaitAndNothingFollowsTheEnd) {
  ScreenGuide guide;
  EXPECT_EQ(guide.Current(), std::nullopt);
  guide.Ended();
  guide.Waits(GraphicsScreen(), 125.0, false);
  EXPECT_EQ(guide.Current(), DemoScreen::ExitScreen);
}

// The demo itself on a host that keeps its own clock, moved to each deadline at once as
// the virtual clock is, and shows the guide every wait as the web display does.
class GuidedDisplay final : public host::Frontend {
 public:
  bool Open(std::string&) override { return true; }
  void Close(const dos::Video&, const host::RunOutcome&) override { Note(std::nullopt, true); }
  TimePoint Now() override { return now_; }
  void WaitInput(std::optional<TimePoint> deadline, dos::Keyboard&) override {
    std::optional<double> span;
    // Measured before now_ moves below: at 0 with a deadline of 125 ms the span is 125, while
    // afterwards it would be 0.
    if (deadline) span = std::chrono::duration<double, std::milli>(*deadline - now_).count();
    // The same deadline twice in a row is taken as one wait going on. Two waits without a deadline
    // do not count as resumed.
    Note(span, false, deadline && deadline == last_);
    last_ = deadline;
    // The maximum keeps the clock from running backwards when a deadline has already passed.
    if (deadline) now_ = std::max(now_, *deadline);
  }
  void PollInput(dos::Keyboard&) override {}
  bool HasKeyboard() const override { return false; }
  // Keeps only the address, so the Video must stay alive for the waits that read it later.
  void Present(const dos::Video& video, uint64_t) override { video_ = &video; }

  std::vector<std::string> named;

 private:
  void Note(std::optional<double> span, bool ended, bool resumed = false) {
    if (ended) {
      guide_.Ended();
    } else if (video_) {
      // Reached only after something has been presented; earlier waits are dropped, as there is no
      // screen to judge.
      guide_.Waits(*video_, span, resumed);
    }
    if (!guide_.Current()) return;
    const std::string name(host::web::DemoScreenName(*guide_.Current()));
    // Repeats are folded, so a display with hundreds of pauses adds one name, while coming back to
    // it after help adds it again.
    if (named.empty() || named.back() != name) named.push_back(name);
  }

  TimePoint now_{};
  std::optional<TimePoint> last_;
  const dos::Video* video_ = nullptr;
  ScreenGuide guide_;
};

TEST(ScreenGuideTest, RunsOfTheDemoAreNamedScreenByScreen) {
  struct Case {
    const char* adapter;
    const char* keys;
    std::vector<std::string> expected;
  } cases[] = {
      {"vga", "+500 Enter +2000 P +4100 H +500 Enter +3000 x +1000 Esc",
       {"start-help", "random", "polygon", "help", "polygon", "random", "exit"}},
      {"herc", "+300 x +1000 H +700 Esc", {"start-help", "random", "help", "exit"}},
      {"svga", "+300 Esc", {"start-help", "exit"}},
  };
  for (const Case& c : cases) {
    host::Options options;
    options.adapter = c.adapter;
    // A fixed seed makes the run the same each time, so the list of screens can be compared
    // exactly.
    options.seed = 3;
    const host::KeyScriptResult script = host::ParseKeyScript(c.keys);
    ASSERT_TRUE(script.ok) << c.keys;
    options.keys = script.keys;
    host::PcSetup setup;
    std::string error;
    ASSERT_TRUE(host::SetupFor(options, false, setup, error)) << error;
    // Makes the PC take its time from the display, whose WaitInput has to see the waits and move
    // the clock.
    setup.virtualClock = false;
    GuidedDisplay display;
    {
      // The inner block destroys the run before the names are read, and the display, declared
      // outside it, outlives the run that uses it.
      host::PcRun run(setup, display);
      std::string internal;
      run.Run(Main, internal);
      ASSERT_EQ(internal, "");
    }
    // Joined into one string so that a failure prints both whole sequences side by side.
    std::string seen;
    for (const std::string& name : display.named) seen += name + " ";
    std::string expected;
    for (const std::string& name : c.expected) expected += name + " ";
    EXPECT_EQ(seen, expected) << c.adapter << ", " << c.keys;
  }
}

}  // namespace
