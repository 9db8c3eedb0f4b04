// The polygon display in kitty images, read back through the pixel terminal in memory,
// in terminals smaller than the 1024x768 mode: after every frame the terminal shows
// exactly the PC's frame through the scaler, tile columns of any width included (the
// last column of tiles is narrower than the others, and its images were once made from
// rows read askew).
#include <gtest/gtest.h>

#include <string>

#include "ExpectedPicture.h"
#include "ImageScreen.h"
#include "app/Main.h"
#include "app/ProgramState.h"
#include "host/KeyScript.h"
#include "host/PcRun.h"
#include "host/ScreenWatcher.h"
#include "host/headless/HeadlessPc.h"
#include "host/terminal/Renderer.h"

#ifndef KALEIDROME_DRIVER_DIR
#error "KALEIDROME_DRIVER_DIR must name the directory of BGI256.BGI"
#endif

namespace {

using host::terminal::ImageLayout;
using host::terminal::PixelMode;
using host::terminal::Renderer;
using host::terminal::RenderSetup;
using terminal_test::ImageScreen;

struct KittyTerminal {
  const char* name;
  int columns, rows, cellWidth, cellHeight;
};

void PrintTo(const KittyTerminal& t, std::ostream* out) { *out << t.name; }

RenderSetup KittySetup(const KittyTerminal& t) {
  RenderSetup setup;
  setup.pixels = PixelMode::Kitty;
  setup.columns = t.columns;
  setup.rows = t.rows;
  setup.cellWidthPx = t.cellWidth;
  setup.cellHeightPx = t.cellHeight;
  return setup;
}

// Renders each screen the PC presents from the run's stage, as the terminal display
// does, into the pixel terminal, and counts the pixels that differ from the PC's frame
// through the scaler.
class KittyWatcher : public host::ScreenWatcher {
 public:
  explicit KittyWatcher(const KittyTerminal& t)
      : terminal_(t), renderer_(KittySetup(t)), screen_(t.columns, t.rows, t.cellWidth, t.cellHeight) {}

  void AttachStage(host::stage::Stage& stage) override {
    stage_ = &stage;
    consumer_ = stage.Join();
  }

  void ShowScreen(const dos::Video& video, uint64_t clockMs) override {
    std::string out;
    renderer_.Render(stage_->Frame(), stage_->Take(consumer_), out);
    screen_.Feed(out);
    if (!video.Graphics()) return;
    ++pictures;
    const ImageLayout& layout = renderer_.Images()->Layout();
    const std::vector<uint32_t> picture = terminal_test::ExpectedPicture(video, layout);
    int wrong = 0;
    for (int y = 0; y < (terminal_.rows - 1) * terminal_.cellHeight; ++y) {
      for (int x = 0; x < terminal_.columns * terminal_.cellWidth; ++x) {
        const uint32_t expected =
            terminal_test::ExpectedPixel(picture, layout, terminal_.cellWidth, terminal_.cellHeight, x, y);
        if (screen_.Pixel(x, y) == expected) continue;
        if (wrong++ == 0 && wrongPictures == 0) {
          firstWrong = "at " + std::to_string(clockMs) + " ms, cell column " + std::to_string(x / terminal_.cellWidth) +
                       ", row " + std::to_string(y / terminal_.cellHeight);
        }
      }
    }
    wrongPictures += wrong > 0;
    if (layout.scale == 0) ++averaged;
  }

  int pictures = 0, wrongPictures = 0, averaged = 0;
  std::string firstWrong;

 private:
  KittyTerminal terminal_;
  Renderer renderer_;
  ImageScreen screen_;
  host::stage::Stage* stage_ = nullptr;
  host::stage::Stage::ConsumerId consumer_ = 0;
};

class PolygonDisplay : public ::testing::TestWithParam<KittyTerminal> {};

TEST_P(PolygonDisplay, EveryPictureIsThePcsFrameThroughTheScaler) {
  ProgramState = ProgramStateRecord{};
  // A few figures, then polygons: each one a new screen, every tile sent again.
  const host::KeyScriptResult script = host::ParseKeyScript("+300 Enter +1500 P +5000 Esc");
  ASSERT_TRUE(script.ok) << script.badToken;
  host::Options options;
  options.seed = 11;
  options.keys = script.keys;
  options.driverDir = KALEIDROME_DRIVER_DIR;
  host::PcSetup setup;
  std::string error;
  ASSERT_TRUE(host::SetupFor(options, true, setup, error)) << error;
  host::HeadlessPc pc(setup);
  KittyWatcher watcher(GetParam());
  pc.Run().Host().AddWatcher(&watcher);
  std::string internalError;
  pc.Run().Run([] { Main(); }, internalError);
  EXPECT_EQ(internalError, "");
  EXPECT_GT(watcher.pictures, 10);
  EXPECT_EQ(watcher.averaged, watcher.pictures) << "the 1024x768 mode is larger than these terminals";
  EXPECT_EQ(watcher.wrongPictures, 0) << "of " << watcher.pictures << " pictures; the first " << watcher.firstWrong;
}

INSTANTIATE_TEST_SUITE_P(Terminals, PolygonDisplay,
                         ::testing::Values(KittyTerminal{"kitty_80x24_9x18", 80, 24, 9, 18},
                                           KittyTerminal{"kitty_100x30_9x18", 100, 30, 9, 18},
                                           KittyTerminal{"kitty_80x24_10x20", 80, 24, 10, 20},
                                           KittyTerminal{"kitty_100x30_11x23", 100, 30, 11, 23}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
