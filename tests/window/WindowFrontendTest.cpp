// The window display on a virtual X server that each test starts and stops: what the
// window shows for graphics and text screens, after changes to part of the screen,
// resizes and being covered, through each of its two outputs (the window's surface,
// SDL's renderer); keys typed into it; closing it; and failing to open without a desktop.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "WindowPicture.h"
#include "PngFile.h"
#include "XScreen.h"
#include "XvfbServer.h"
#include "platform/dos/Machine.h"
#include "host/Frontends.h"
#include "host/RunHost.h"
#include "host/record/Picture.h"
#include "host/stage/Scaler.h"
#include "host/window/ViewGeometry.h"
#include "host/window/WindowSettings.h"

namespace {

using namespace std::chrono_literals;
using windowtest::ExpectedWindow;
using windowtest::FirstDifference;
using windowtest::RgbImage;

constexpr const char* Title = "Kaleidrome Figures Revue";

host::window::WindowSettings Scaled(int scale, bool fullscreen = false) { return {.scale = scale, .fullscreen = fullscreen}; }
constexpr int ScreenWidth = 1600;
constexpr int ScreenHeight = 1200;

class WindowFrontendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server.Start(desktop.width, desktop.height, error)) << error;
    setenv("DISPLAY", server.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("LANG", "C.UTF-8", 1);  // as a desktop session sets it: the input method types é
    unsetenv("LC_ALL");
    ASSERT_TRUE(screen.Connect(server.Name(), error)) << error;
  }
  void TearDown() override { CloseWindow(); }

  void CloseWindow() {
    if (display && machine) display->Close(machine->GetVideo(), {});
    machine.reset();
    runHost.reset();
    display.reset();
  }

  // The window as a run has it: behind the run's host, which feeds the stage that the
  // window takes its pictures from.
  void OpenWindow(host::window::WindowSettings settings = {}) {
    display = host::WindowFrontendEntry().make({}, settings);
    runHost = std::make_unique<host::RunHost>(*display, false);
    std::string error;
    ASSERT_TRUE(display->Open(error)) << error;
    dos::MachineConfig config;
    config.stopAfterMs = 20'000;  // a test that waits for a key that never comes ends
    machine = std::make_unique<dos::Machine>(config, *runHost);
    window = screen.FindWindow(Title, 5s);
    ASSERT_NE(window, 0u) << "no window titled " << Title;
  }

  // Lets the window handle its events for a while, as the PC does while it waits.
  void Pump(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
      screen.ServeFullscreenRequests();
      display->WaitInput(std::chrono::steady_clock::now() + 10ms, machine->GetKeyboard());
    }
  }

  // Waits until the window shows `picture` by the scaling rule (or `otherPhase`, when
  // given); the last difference from `picture` if not.
  std::string WaitForPicture(const host::record::IndexedImage& picture, std::chrono::milliseconds timeout = 3s,
                             const host::record::IndexedImage* otherPhase = nullptr) {
    std::string difference;
    const auto until = std::chrono::steady_clock::now() + timeout;
    do {
      Pump(20ms);
      const RgbImage shown = screen.Capture(window);
      difference = FirstDifference(shown, ExpectedWindow(picture, shown.width, shown.height));
      if (!difference.empty() && otherPhase &&
          FirstDifference(shown, ExpectedWindow(*otherPhase, shown.width, shown.height)).empty()) {
        difference.clear();
      }
    } while (!difference.empty() && std::chrono::steady_clock::now() < until);
    return difference;
  }

  // Waits until the window shows the PC's screen in either phase of the text cursor's
  // blink: a slow capture can keep meeting the same phase, so waiting for the one with
  // the cursor shown may never end. In graphics the two phases are the same picture.
  std::string WaitForScreen(const dos::Video& video) {
    const host::record::IndexedImage off = host::record::RenderScreen(video, false);
    return WaitForPicture(host::record::RenderScreen(video, true), 3s, &off);
  }

  void WaitForWindowSize(int width, int height) {
    const auto until = std::chrono::steady_clock::now() + 3s;
    int w = 0, h = 0;
    do {
      Pump(20ms);
      screen.WindowSize(window, w, h);
    } while ((w != width || h != height) && std::chrono::steady_clock::now() < until);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
  }

  // Enters a graphics mode and paints an asymmetric pattern of all its colours.
  void ShowGraphics(int width, int height, int colors) {
    dos::GraphicsModeInfo mode;
    mode.width = width;
    mode.height = height;
    mode.colors = colors;
    for (int i = 0; i < colors; ++i) {
      const auto& standard = dos::StandardColors();
      mode.palette.push_back(i < 16 ? standard[static_cast<size_t>(i)]
                                    : dos::Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 77});
    }
    if (colors == 2) mode.palette = {{0, 0, 0}, {255, 255, 255}};
    dos::Video& video = machine->GetVideo();
    video.SetGraphicsMode(mode);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        video.Pixels()[y * width + x] = static_cast<uint8_t>((x / 3 + (y / 2) * 5 + (x * y) % 7) % colors);
      }
    }
    video.Changed();
    machine->Sync();
  }

  void WriteText() {
    machine->consoleAttr = 0x1E;
    machine->MoveCursor(3, 2);
    machine->WriteText("Kaleidrome \x03 Figures");
    machine->consoleAttr = 0x4F;
    machine->MoveCursor(70, 25);
    machine->WriteText("Revue");
    machine->MoveCursor(12, 7);
    machine->GetVideo().Changed();
    machine->Sync();
  }

  // Enters a graphics mode as ShowGraphics does, its outermost pixels white, so that the
  // picture's place shows in the window.
  void ShowFramedGraphics(int width, int height, int colors) {
    ShowGraphics(width, height, colors);
    dos::Video& video = machine->GetVideo();
    const uint8_t white = colors == 2 ? 1 : 15;
    for (int x = 0; x < width; ++x) video.Pixels()[x] = video.Pixels()[(height - 1) * width + x] = white;
    for (int y = 0; y < height; ++y) video.Pixels()[y * width] = video.Pixels()[y * width + width - 1] = white;
    video.Changed();
    machine->Sync();
  }

  host::window::Size desktop{ScreenWidth, ScreenHeight};
  windowtest::XvfbServer server;
  windowtest::XScreen screen;
  std::unique_ptr<host::Frontend> display;
  std::unique_ptr<host::RunHost> runHost;
  std::unique_ptr<dos::Machine> machine;
  unsigned long window = 0;
};

// The window's two ways of drawing, chosen through SDL's framebuffer setting.
struct Output {
  const char* name;
  const char* framebufferAcceleration;
};

void PrintTo(const Output& output, std::ostream* out) { *out << output.name; }

class WindowOutputTest : public WindowFrontendTest, public ::testing::WithParamInterface<Output> {
 protected:
  void SetUp() override {
    WindowFrontendTest::SetUp();
    setenv("SDL_FRAMEBUFFER_ACCELERATION", GetParam().framebufferAcceleration, 1);
  }
  void TearDown() override {
    WindowFrontendTest::TearDown();
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
  }
};

INSTANTIATE_TEST_SUITE_P(Outputs, WindowOutputTest,
                         ::testing::Values(Output{"Surface", "0"}, Output{"Renderer", "1"}),
                         [](const ::testing::TestParamInfo<Output>& info) { return std::string(info.param.name); });

TEST_P(WindowOutputTest, GraphicsModesAreStretchedTo4By3AtTheChosenScale) {
  OpenWindow(Scaled(2));
  WaitForWindowSize(1280, 960);
  struct Mode {
    int width, height, colors;
  } modes[] = {{640, 350, 16}, {640, 200, 2}, {720, 348, 2}, {320, 200, 256}, {640, 480, 16}};
  for (const Mode& m : modes) {
    ShowGraphics(m.width, m.height, m.colors);
    // The window keeps its size; 720x540 does not fit twice in it and is shown once.
    WaitForWindowSize(1280, 960);
    EXPECT_EQ(WaitForScreen(machine->GetVideo()), "") << m.width << "x" << m.height;
  }
}

TEST_P(WindowOutputTest, TextScreenIsDrawnWithThePcFontAndTheCursorBlinks) {
  OpenWindow(Scaled(1));
  WriteText();
  const host::record::IndexedImage on = host::record::RenderScreen(machine->GetVideo(), true);
  const host::record::IndexedImage off = host::record::RenderScreen(machine->GetVideo(), false);
  ASSERT_NE(on.pixels, off.pixels);
  // The PC waits for a key, calling the display back to back; another connection
  // watches the window meanwhile. Every picture is one of the two phases, and the phase
  // changes about every 114 ms (10 times or so in 1.2 s).
  std::atomic<bool> watching = true;
  int changes = 0;
  std::string wrongPicture;
  std::thread watcher([&] {
    windowtest::XScreen eyes;
    std::string error;
    if (!eyes.Connect(server.Name(), error)) {
      wrongPicture = error;
      return;
    }
    int seen = -1;
    while (watching) {
      const RgbImage shown = eyes.Capture(window);
      const bool isOn = FirstDifference(shown, ExpectedWindow(on, shown.width, shown.height)).empty();
      const std::string offDifference = FirstDifference(shown, ExpectedWindow(off, shown.width, shown.height));
      if (!isOn && !offDifference.empty() && wrongPicture.empty()) wrongPicture = offDifference;
      if (seen >= 0 && seen != static_cast<int>(isOn)) ++changes;
      seen = isOn;
      std::this_thread::sleep_for(10ms);
    }
  });
  const auto until = std::chrono::steady_clock::now() + 1200ms;
  while (std::chrono::steady_clock::now() < until) display->WaitInput(std::nullopt, machine->GetKeyboard());
  watching = false;
  watcher.join();
  EXPECT_EQ(wrongPicture, "") << "a picture that is neither phase of the cursor";
  EXPECT_GE(changes, 6) << "the cursor blinks too slowly";
  EXPECT_LE(changes, 12) << "the cursor blinks too fast";

  // A hidden cursor stays hidden.
  dos::Registers hide;
  hide.ax = 0x0100;
  hide.cx = 0x2000;
  machine->CallVideoBios(hide);
  machine->Sync();
  EXPECT_EQ(WaitForPicture(off), "");
  for (int i = 0; i < 4; ++i) {
    Pump(70ms);
    const RgbImage shown = screen.Capture(window);
    EXPECT_EQ(FirstDifference(shown, ExpectedWindow(off, shown.width, shown.height)), "") << i;
  }
}

TEST_P(WindowOutputTest, AResizedWindowLetterboxesThePicture) {
  OpenWindow(Scaled(1));
  ShowGraphics(640, 480, 16);
  const host::record::IndexedImage picture = host::record::RenderScreen(machine->GetVideo());
  for (const host::window::Size size : {host::window::Size{1000, 700}, host::window::Size{1300, 1000}, host::window::Size{700, 1100}}) {
    screen.Resize(window, size.width, size.height);
    WaitForWindowSize(size.width, size.height);
    EXPECT_EQ(WaitForPicture(picture), "") << size.width << "x" << size.height;
  }
  // Below one PC pixel per pixel the picture is fitted, still 4:3 and centred.
  dos::Video& video = machine->GetVideo();
  std::fill(video.Pixels(), video.Pixels() + 640 * 480, uint8_t{15});
  video.Changed();
  machine->Sync();
  screen.Resize(window, 400, 200);
  WaitForWindowSize(400, 200);
  Pump(200ms);
  const RgbImage shown = screen.Capture(window);
  int left = shown.width, right = -1, top = shown.height, bottom = -1;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const uint32_t colour = shown.At(x, y);
      if (colour == 0) continue;
      EXPECT_EQ(colour, 0xFFFFFFu) << x << "," << y;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  EXPECT_EQ((host::stage::Rect{left, top, right - left + 1, bottom - top + 1}), host::stage::PlacePicture(640, 400, 200).rect);
}

TEST_P(WindowOutputTest, AnUncoveredWindowIsRepainted) {
  OpenWindow(Scaled(1));
  ShowGraphics(640, 350, 16);
  const host::record::IndexedImage picture = host::record::RenderScreen(machine->GetVideo());
  ASSERT_EQ(WaitForPicture(picture), "");
  screen.Cover(window);
  EXPECT_EQ(WaitForPicture(picture, 1s), "");
}

TEST_P(WindowOutputTest, AChangeToPartOfTheScreenIsShownInItsPlace) {
  // An odd window size by hand: the picture sits off the corner, at scale 1.
  OpenWindow(Scaled(1));
  screen.Resize(window, 1001, 703);
  WaitForWindowSize(1001, 703);
  ShowGraphics(640, 350, 16);
  ASSERT_EQ(WaitForScreen(machine->GetVideo()), "");
  dos::Video& video = machine->GetVideo();
  // A block in the middle, then a single pixel at the far corner, each on its own.
  for (int y = 101; y < 113; ++y) std::fill(video.Pixels() + y * 640 + 203, video.Pixels() + y * 640 + 261, uint8_t{14});
  video.Changed();
  machine->Sync();
  EXPECT_EQ(WaitForScreen(video), "") << "the block";
  video.Pixels()[349 * 640 + 639] = 12;
  video.Changed();
  machine->Sync();
  EXPECT_EQ(WaitForScreen(video), "") << "the corner";
}

TEST_P(WindowOutputTest, ANarrowerModeInAWindowSizedByHandLeavesNothingOfTheWiderOne) {
  OpenWindow(Scaled(1));
  screen.Resize(window, 900, 700);
  WaitForWindowSize(900, 700);
  ShowGraphics(720, 348, 2);  // 720x540 on screen
  ASSERT_EQ(WaitForScreen(machine->GetVideo()), "");
  ShowGraphics(640, 480, 16);  // 640x480: the bars grow over where the wider picture was
  EXPECT_EQ(WaitForScreen(machine->GetVideo()), "");
  int w = 0, h = 0;
  screen.WindowSize(window, w, h);
  EXPECT_EQ(w, 900) << "a window sized by hand keeps its size";
  EXPECT_EQ(h, 700);
}

TEST_F(WindowFrontendTest, KeysTypedIntoTheWindowReachTheKeyboardAsPcCodes) {
  OpenWindow(Scaled(1));
  ASSERT_TRUE(screen.AddKeysym("eacute"));  // a key of the layout that types é
  Pump(100ms);
  screen.Focus(window);
  ASSERT_EQ(windowtest::RunTool(server.Name(), {"xdotool", "type", "--delay", "20", "pH7? "}), 0);
  ASSERT_EQ(windowtest::RunTool(server.Name(), {"xdotool", "key", "--delay", "20", "eacute", "Escape", "Return", "Up",
                                                "F1", "F12", "ctrl+c", "alt+x", "alt+F3", "shift+Tab",
                                                "KP_Enter", "BackSpace", "Delete"}),
            0);
  const std::vector<uint8_t> expected = {'p', 'H', '7', '?', ' ', 130, 27, 13, 0, 72, 0, 59, 0, 134, 3,
                                         0, 45, 0, 106, 0, 15, 13, 8, 0, 83};
  dos::Keyboard& keyboard = machine->GetKeyboard();
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (keyboard.Size() < expected.size() && std::chrono::steady_clock::now() < until) Pump(20ms);
  Pump(100ms);
  std::vector<uint8_t> typed;
  while (keyboard.Waiting()) typed.push_back(keyboard.Read());
  EXPECT_EQ(typed, expected);
}

TEST_P(WindowOutputTest, AltEnterTogglesFullScreenAndIsNotTyped) {
  screen.ManageFullscreen();
  OpenWindow(Scaled(1));
  screen.Focus(window);
  ASSERT_EQ(windowtest::RunTool(server.Name(), {"xdotool", "key", "alt+Return"}), 0);
  WaitForWindowSize(ScreenWidth, ScreenHeight);
  ShowGraphics(640, 480, 16);
  EXPECT_EQ(WaitForScreen(machine->GetVideo()), "");
  ASSERT_EQ(windowtest::RunTool(server.Name(), {"xdotool", "key", "alt+Return", "q"}), 0);
  WaitForWindowSize(640, 480);
  const auto until = std::chrono::steady_clock::now() + 2s;
  while (!machine->GetKeyboard().Waiting() && std::chrono::steady_clock::now() < until) Pump(20ms);
  Pump(50ms);
  EXPECT_EQ(machine->GetKeyboard().Size(), 1u);
  EXPECT_EQ(machine->GetKeyboard().Read(), 'q');
}

TEST_P(WindowOutputTest, WithoutAScaleTheWindowFitsTheDesktopAndFullscreenFillsIt) {
  // 1600x1200, less room for a frame: 2 x 640x480 fits, 3 x does not.
  OpenWindow(Scaled(0));
  WaitForWindowSize(1280, 960);
  CloseWindow();
  screen.ManageFullscreen();
  OpenWindow(Scaled(0, true));
  WaitForWindowSize(ScreenWidth, ScreenHeight);
  ShowGraphics(640, 200, 2);
  EXPECT_EQ(WaitForScreen(machine->GetVideo()), "");
}

TEST_F(WindowFrontendTest, ClosingTypesEscAndASecondCloseEndsTheRunWithZero) {
  OpenWindow(Scaled(1));
  screen.Close(window);
  EXPECT_EQ(machine->ReadKeyChar(), 27);
  screen.Close(window);
  try {
    machine->ReadKeyChar();
    ADD_FAILURE() << "the second close did not end the run";
  } catch (const dos::RunEnded& ended) {
    EXPECT_EQ(ended.reason, dos::EndReason::Exit);
    EXPECT_EQ(ended.status, 0);
  }
}

// The window carries the program's icon, the same picture as the PNG that the build
// writes for the desktop entry.
TEST_F(WindowFrontendTest, TheWindowCarriesTheDesktopEntrysIcon) {
  OpenWindow({1, false});
  const RgbImage icon = screen.Icon(window);
  host::record::IndexedImage file;
  std::string error;
  ASSERT_TRUE(windowtest::ReadIndexedPng(KALEIDROME_ICON_FILE, file, error)) << error;
  ASSERT_EQ(icon.width, file.width);
  ASSERT_EQ(icon.height, file.height);
  std::vector<uint32_t> filePixels;
  for (uint8_t index : file.pixels) {
    const dos::Rgb colour = file.palette[index];
    filePixels.push_back(static_cast<uint32_t>(colour.r << 16 | colour.g << 8 | colour.b));
  }
  EXPECT_EQ(icon.pixels, filePixels);
  EXPECT_GT(std::count(icon.pixels.begin(), icon.pixels.end(), 0u), 0) << "black around the figure";
  EXPECT_LT(std::count(icon.pixels.begin(), icon.pixels.end(), 0u), static_cast<long>(icon.pixels.size() / 2));
}

TEST_F(WindowFrontendTest, WithoutADesktopNoWindowOpens) {
  std::string reason;
  EXPECT_TRUE(host::WindowFrontendEntry().available(reason)) << reason;
  setenv("DISPLAY", ":65000", 1);  // no server there
  EXPECT_FALSE(host::WindowFrontendEntry().available(reason));
  auto unopened = host::WindowFrontendEntry().make({}, {});
  std::string error;
  EXPECT_FALSE(unopened->Open(error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  unsetenv("DISPLAY");
  EXPECT_FALSE(host::WindowFrontendEntry().available(reason));
}

}  // namespace

namespace host::window {
void PrintTo(const Size& size, std::ostream* out) { *out << size.width << "x" << size.height; }
}  // namespace host::window

namespace {

// The window on desktops of common sizes, bare and with a window manager and a panel:
// it opens wholly inside the area for windows, keeps its size through the help screen
// and every mode, and shows each mode 4:3, at a whole scale where one fits and averaged
// down where none does, pixel for pixel by the rule.
class WindowFitTest : public WindowFrontendTest, public ::testing::WithParamInterface<host::window::Size> {
 protected:
  WindowFitTest() { desktop = GetParam(); }

  void CheckEveryMode(const std::string& desktopKind) {
    SCOPED_TRACE(desktopKind);
    OpenWindow({});
    Pump(50ms);
    const windowtest::ScreenRect work = screen.WorkArea();
    const windowtest::ScreenRect outer = screen.OuterRect(window);
    EXPECT_TRUE(work.Contains(outer)) << "window with frame at " << outer.x << "," << outer.y << " " << outer.width
                                      << "x" << outer.height << "; area for windows " << work.x << "," << work.y
                                      << " " << work.width << "x" << work.height;
    int width = 0, height = 0;
    screen.WindowSize(window, width, height);
    // The window takes most of the desktop where the largest mode needs it.
    EXPECT_TRUE(width >= 1024 || outer.width >= work.width * 9 / 10 || outer.height >= work.height * 9 / 10)
        << "a window of " << width << "x" << height << " leaves the desktop unused";

    struct Mode {
      int width, height, colors;  // 0 x 0: the text screen (the help screen's mode)
    } modes[] = {{0, 0, 0}, {640, 480, 16}, {640, 350, 16}, {0, 0, 0}, {720, 348, 2}, {1024, 768, 256}, {0, 0, 0}};
    for (const Mode& m : modes) {
      const std::string name = m.width ? std::to_string(m.width) + "x" + std::to_string(m.height) : "text";
      if (m.width == 0) {
        dos::Registers textMode;
        textMode.ax = 0x0003;
        machine->CallVideoBios(textMode);
        WriteText();
      } else {
        ShowFramedGraphics(m.width, m.height, m.colors);
      }
      EXPECT_EQ(WaitForScreen(machine->GetVideo()), "") << name;
      int w = 0, h = 0;
      screen.WindowSize(window, w, h);
      EXPECT_EQ(w, width) << name << ": the window changed its size";
      EXPECT_EQ(h, height) << name << ": the window changed its size";
      if (m.width == 0) continue;
      // The picture's white edge: 4:3 within 1%.
      const RgbImage shown = screen.Capture(window);
      int left = shown.width, right = -1, top = shown.height, bottom = -1;
      for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
          if (shown.At(x, y) == 0) continue;
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
      }
      const double aspect = static_cast<double>(right - left + 1) / (bottom - top + 1);
      EXPECT_NEAR(aspect, 4.0 / 3.0, 4.0 / 300.0) << name << " shown " << right - left + 1 << "x" << bottom - top + 1;
    }
    CloseWindow();
  }
};

INSTANTIATE_TEST_SUITE_P(Desktops, WindowFitTest,
                         ::testing::Values(host::window::Size{1366, 768}, host::window::Size{1280, 720}, host::window::Size{1920, 1080},
                                           host::window::Size{800, 600}),
                         [](const ::testing::TestParamInfo<host::window::Size>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_P(WindowFitTest, TheWindowOpensInsideTheDesktopKeepsItsSizeAndFitsEveryMode) {
  CheckEveryMode("no window manager");
  windowtest::WindowManager manager;
  std::string error;
  ASSERT_TRUE(manager.Start(server.Name(), error)) << error;
  ASSERT_TRUE(screen.WaitForWindowManager(10s)) << "openbox did not start (is Debian's openbox installed?)";
  ASSERT_TRUE(screen.AddPanel(30)) << "openbox did not keep the panel's strut";
  CheckEveryMode("openbox and a 30-pixel panel");
}

}  // namespace
