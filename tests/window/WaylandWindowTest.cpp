// The window on a Wayland desktop as most people have one now: weston's desktop shell
// (its X11 backend on a virtual X server, read like any window there), its panel along
// the top of a 1366x768 output. The window opens wholly on the output, below the panel,
// with a title bar drawn by libdecor's plugin, since weston draws no frames for its
// clients.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "../terminal/Weston.h"
#include "Spawn.h"
#include "XScreen.h"
#include "XvfbServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using windowtest::RgbImage;

constexpr int OutputWidth = 1366, OutputHeight = 768;

struct Box {
  int left = OutputWidth, top = OutputHeight, right = -1, bottom = -1;
  bool Empty() const { return right < left; }
};

// The desktop's own background, or a window's shadow over it (the green darkened).
bool Background(uint32_t pixel) {
  const int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
  return r < 24 && b < 24 && g > 24;
}

// The rows at the top that the panel takes: the first row that is all background ends it.
int PanelHeight(const RgbImage& desktop) {
  for (int y = 0; y < desktop.height; ++y) {
    bool plain = true;
    for (int x = 0; x < desktop.width && plain; ++x) plain = desktop.At(x, y) == terminal_test::Weston::DesktopBackground;
    if (plain) return y;
  }
  return desktop.height;
}

// What lies on the desktop below the panel that is not its background. Rows and columns
// count only with more such pixels than the pointer has: weston draws its pointer into
// the output, and it may rest anywhere (seen in the bottom right corner).
Box WindowBox(const RgbImage& shown, int panel) {
  constexpr int PointerSize = 32;
  std::vector<int> inRow(static_cast<size_t>(shown.height)), inColumn(static_cast<size_t>(shown.width));
  for (int y = panel; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      if (Background(shown.At(x, y))) continue;
      ++inRow[static_cast<size_t>(y)];
      ++inColumn[static_cast<size_t>(x)];
    }
  }
  Box box;
  for (int y = panel; y < shown.height; ++y) {
    if (inRow[static_cast<size_t>(y)] <= PointerSize) continue;
    box.top = std::min(box.top, y);
    box.bottom = std::max(box.bottom, y);
  }
  for (int x = 0; x < shown.width; ++x) {
    if (inColumn[static_cast<size_t>(x)] <= PointerSize) continue;
    box.left = std::min(box.left, x);
    box.right = std::max(box.right, x);
  }
  return box;
}

TEST(WaylandWindow, OnWestonsDesktopTheWindowOpensWhollyOnTheOutputBelowThePanelWithATitleBar) {
  windowtest::XvfbServer server;
  std::string error;
  ASSERT_TRUE(server.Start(OutputWidth, OutputHeight, error)) << error;
  terminal_test::Weston weston;
  ASSERT_TRUE(weston.Start(server.Name(), OutputWidth, OutputHeight, error, terminal_test::Weston::Shell::Desktop))
      << error;
  windowtest::XScreen screen;
  ASSERT_TRUE(screen.Connect(server.Name(), error)) << error;
  const unsigned long output = screen.FindWindow(terminal_test::Weston::WindowTitle, 10s);
  ASSERT_NE(output, 0u) << "no window of weston's on the X server";
  // The panel is drawn once the shell's client has started.
  int panel = OutputHeight;
  for (auto until = Clock::now() + 10s; Clock::now() < until && (panel == 0 || panel == OutputHeight);) {
    std::this_thread::sleep_for(100ms);
    panel = PanelHeight(screen.Capture(output));
  }
  ASSERT_GT(panel, 0) << "weston's desktop shows no panel";
  ASSERT_LT(panel, 100);

  testsupport::ChildOptions options;
  options.environment = {"PATH=/usr/bin:/bin", "HOME=/tmp", "TERM=dumb", "XDG_RUNTIME_DIR=" + weston.RuntimeDir(),
                         "WAYLAND_DISPLAY=" + weston.Socket()};
  options.sanitizerOptions = true;
  testsupport::Child child({KALEIDROME_EXE, "--display=window", "--verbose", "--driver-dir="}, options);

  // The help screen: black inside the window, once it is drawn and placed.
  Box box;
  RgbImage shown;
  for (auto until = Clock::now() + 15s; Clock::now() < until;) {
    std::this_thread::sleep_for(200ms);
    shown = screen.Capture(output);
    const Box now = WindowBox(shown, panel);
    if (!now.Empty() && now.left == box.left && now.top == box.top && now.right == box.right &&
        now.bottom == box.bottom) {
      break;  // the same twice: placed
    }
    box = now;
  }
  ASSERT_FALSE(box.Empty()) << "no window on weston's desktop; stderr: " << child.ErrSoFar();
  SCOPED_TRACE("the window at " + std::to_string(box.left) + "," + std::to_string(box.top) + " to " +
               std::to_string(box.right) + "," + std::to_string(box.bottom) + ", the panel " +
               std::to_string(panel) + " rows");
  EXPECT_GT(box.left, 0);
  EXPECT_GE(box.top, panel) << "under the panel";
  EXPECT_LT(box.right, OutputWidth - 1);
  EXPECT_LT(box.bottom, OutputHeight - 1) << "its bottom rows off the output";

  // The picture, black around the help screen's text, and above it the title bar.
  int firstBlack = -1, lastBlack = -1;
  const int middle = (box.left + box.right) / 2;
  for (int y = box.top; y <= box.bottom; ++y) {
    if (shown.At(middle, y) == 0 && shown.At(box.left + 4, y) == 0) {
      if (firstBlack < 0) firstBlack = y;
      lastBlack = y;
    }
  }
  ASSERT_GE(firstBlack, 0) << "no picture in the window";
  EXPECT_GE(lastBlack - firstBlack + 1, 400) << "a picture of a useful size";
  EXPECT_GE(firstBlack - box.top, 20) << "a title bar above the picture";
  for (int y = box.top; y < firstBlack; ++y) EXPECT_NE(shown.At(middle, y), 0u) << "the title bar, row " << y;
  EXPECT_EQ(child.ErrSoFar().find("No plugins found"), std::string::npos) << child.ErrSoFar();

  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(5s).status, 128 + SIGTERM) << child.ErrSoFar();
}

}  // namespace
