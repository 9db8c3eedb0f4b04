// Images past tmux: what tmux says of the pane, the passthrough wrapping, and the
// picture as the terminal outside tmux shows it, the pane anywhere in it. The outer
// terminal is a pixel terminal in memory fed what tmux would pass through; what tmux
// itself would get (the pane's cells) must hold no image.
#include <gtest/gtest.h>

#include "ExpectedPicture.h"
#include "ImageScreen.h"
#include "StandardMode.h"
#include "StagedRenderer.h"
#include "host/terminal/Renderer.h"
#include "host/terminal/TmuxPane.h"

namespace {

using host::terminal::ColorDepth;
using host::terminal::ImageLayout;
using host::terminal::ImageRoute;
using host::terminal::ParseTmuxPane;
using host::terminal::PixelMode;
using host::terminal::Renderer;
using terminal_test::StagedRenderer;
using host::terminal::RenderSetup;
using host::terminal::TmuxPane;
using host::terminal::TmuxWrap;
using terminal_test::ImageScreen;
using terminal_test::StandardMode;

TEST(TmuxPane, TmuxsAnswerSaysWhereThePaneIs) {
  struct Case {
    const char* answer;
    TmuxPane pane;
  } cases[] = {
      {"1|0|0|off|bottom|111|xterm\n", {true, true, 0, 0, true, "xterm"}},
      // A status line at the top puts the windows one row (or "2" rows) lower.
      {"1|5|40|on|top|111|foot", {true, true, 6, 40, true, "foot"}},
      {"1|5|40|2|top|111|foot", {true, true, 7, 40, true, "foot"}},
      {"1|5|40|on|bottom|111|foot", {true, true, 5, 40, true, "foot"}},
      {"0|0|0|on|bottom|111|xterm-kitty", {true, false, 0, 0, true, "xterm-kitty"}},
      // Not the active pane, its window not on show, or no client attached.
      {"1|0|0|off|bottom|011|xterm", {true, true, 0, 0, false, "xterm"}},
      {"1|0|0|off|bottom|101|xterm", {true, true, 0, 0, false, "xterm"}},
      {"1|0|0|off|bottom|110|", {true, true, 0, 0, false, ""}},
      // A TERM with the separator in it stays whole.
      {"1|0|0|off|bottom|111|odd|name", {true, true, 0, 0, true, "odd|name"}},
      // tmux before allow-passthrough leaves the format empty; anything else is no answer.
      {"|0|0|off|bottom|111|xterm", {}},
      {"1|x|0|off|bottom|111|xterm", {}},
      {"1|0|0|maybe|bottom|111|xterm", {}},
      {"no server running on /tmp/tmux-0/default", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const TmuxPane pane = ParseTmuxPane(c.answer);
    EXPECT_EQ(pane.known, c.pane.known);
    EXPECT_EQ(pane.passthrough, c.pane.passthrough);
    EXPECT_EQ(pane.top, c.pane.top);
    EXPECT_EQ(pane.left, c.pane.left);
    EXPECT_EQ(pane.typedInto, c.pane.typedInto);
    EXPECT_EQ(pane.clientTerm, c.pane.clientTerm);
  }
}

// What tmux writes to the outer terminal of `out`: the contents of each passthrough,
// Escs undoubled. `rest` gets everything else, as tmux reads it for the pane.
std::string PassedThrough(const std::string& out, std::string& rest) {
  std::string passed;
  size_t at = 0;
  while (true) {
    const size_t start = out.find("\x1bPtmux;", at);
    rest += out.substr(at, start == std::string::npos ? std::string::npos : start - at);
    if (start == std::string::npos) break;
    size_t i = start + 7;
    while (i < out.size()) {
      if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '\x1b') {
        passed += '\x1b';
        i += 2;
      } else if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '\\') {
        i += 2;
        break;
      } else {
        EXPECT_NE(out[i], '\x1b') << "a lone Esc would end tmux's passthrough early";
        passed += out[i++];
      }
    }
    at = i;
  }
  return passed;
}

TEST(TmuxWrap, EveryEscIsDoubledAndTheWholeComesBack) {
  const std::string sequence = "\x1b[3;4H\x1bPq#0;2;0;0;0~-\x1b\\";
  const std::string wrapped = TmuxWrap(sequence);
  EXPECT_EQ(wrapped, "\x1bPtmux;\x1b\x1b[3;4H\x1b\x1bPq#0;2;0;0;0~-\x1b\x1b\\\x1b\\");
  std::string rest;
  EXPECT_EQ(PassedThrough(wrapped, rest), sequence);
  EXPECT_EQ(rest, "");
}

struct PaneCase {
  const char* name;
  PixelMode mode;
  int top, left;  // the pane in the outer terminal
};

class ThroughTmux : public ::testing::TestWithParam<PaneCase> {};

// Every pixel of the outer terminal above the pane's last row: the PC's picture through
// the scaler where the layout puts it in the pane, moved by the pane's place; black
// everywhere else. A sixel pixel of one PC colour is that colour (within the percent
// steps of sixel colours), a blend the nearest of the palette's cube of blends.
int WrongPixels(const ImageScreen& outer, const dos::Video& video, const ImageLayout& layout, int cellWidth,
                int cellHeight, int top, int left, bool sixel) {
  const std::vector<uint32_t> picture = terminal_test::ExpectedPicture(video, layout);
  int wrong = 0;
  for (int y = 0; y < outer.Height() - cellHeight; ++y) {
    for (int x = 0; x < outer.Width(); ++x) {
      uint32_t expected = 0;
      const int px = x - (left + layout.left) * cellWidth - layout.pictureX;
      const int py = y - (top + layout.top) * cellHeight - layout.pictureY;
      if (px >= 0 && py >= 0 && px < layout.pictureWidth && py < layout.pictureHeight) {
        expected = picture[static_cast<size_t>(py * layout.pictureWidth + px)];
      }
      const int tolerance = !sixel ? 0 : terminal_test::PcColour(video, expected) ? 3 : 40;
      wrong += terminal_test::ChannelDistance(outer.Pixel(x, y), expected) > tolerance;
    }
  }
  return wrong;
}

TEST_P(ThroughTmux, TheOuterTerminalShowsThePictureAtThePanesCells) {
  const PaneCase& c = GetParam();
  constexpr int Columns = 80, Rows = 30, CellWidth = 8, CellHeight = 16;
  const bool sixel = c.mode == PixelMode::Sixel;
  RenderSetup setup;
  setup.depth = ColorDepth::TrueColor;
  setup.pixels = c.mode;
  setup.columns = Columns;
  setup.rows = Rows;
  setup.cellWidthPx = CellWidth;
  setup.cellHeightPx = CellHeight;
  setup.route = ImageRoute{true, c.top, c.left};
  StagedRenderer renderer(setup);
  // The outer terminal: the pane and as much again to its right and below.
  ImageScreen outer(2 * Columns + c.left, 2 * Rows + c.top, CellWidth, CellHeight);
  outer.Feed("\x1b[2J");  // tmux's drawing of the black cells around and under the images
  dos::Video video;
  video.SetGraphicsMode(StandardMode(640, 480));
  for (int i = 0; i < 640 * 480; ++i) video.Pixels()[i] = static_cast<uint8_t>((i / 640 / 25 + i % 640 / 30) % 16);

  auto frame = [&](ImageScreen& screen) {
    std::string out, rest;
    renderer.Render(video, out);
    screen.Feed(PassedThrough(out, rest));
    EXPECT_EQ(rest.find("\x1bPq"), std::string::npos) << "a sixel image for tmux itself";
    EXPECT_EQ(rest.find("\x1b_G"), std::string::npos) << "a kitty image for tmux itself";
    return rest;
  };
  EXPECT_GT(frame(outer).size(), static_cast<size_t>(Columns)) << "the pane's black cells go to tmux";
  ImageLayout layout = renderer.Images()->Layout();
  EXPECT_EQ(WrongPixels(outer, video, layout, CellWidth, CellHeight, c.top, c.left, sixel), 0);

  // A figure: only what changed goes through, and the picture stays whole.
  for (int y = 200; y < 260; ++y) std::fill_n(video.Pixels() + y * 640 + 300, 90, 14);
  frame(outer);
  EXPECT_EQ(WrongPixels(outer, video, layout, CellWidth, CellHeight, c.top, c.left, sixel), 0);
  EXPECT_LT(renderer.SentImages(), 4);

  // The pane moved (a split beside it): the whole picture at the new place. A sixel
  // terminal is read afresh (tmux's redraw of its cells there wipes the old picture); a
  // kitty terminal keeps its images, so the old ones must be gone.
  renderer.SetImageRoute(ImageRoute{true, c.top + 3, c.left + 7});
  ImageScreen fresh(2 * Columns + c.left, 2 * Rows + c.top, CellWidth, CellHeight);
  fresh.Feed("\x1b[2J");
  ImageScreen& after = c.mode == PixelMode::Kitty ? outer : fresh;
  frame(after);
  layout = renderer.Images()->Layout();
  EXPECT_EQ(WrongPixels(after, video, layout, CellWidth, CellHeight, c.top + 3, c.left + 7, sixel), 0);
  EXPECT_FALSE(after.Scrolled());

  // Leaving deletes the kitty images out there too.
  if (c.mode == PixelMode::Kitty) {
    std::string rest;
    outer.Feed(PassedThrough(renderer.LeaveSequence(), rest));
    EXPECT_EQ(outer.KittyImages(), 0u);
    EXPECT_EQ(rest, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Panes, ThroughTmux,
                         ::testing::Values(PaneCase{"sixel_whole_window", PixelMode::Sixel, 0, 0},
                                           PaneCase{"sixel_right_of_a_split_below_a_status_line", PixelMode::Sixel, 1, 41},
                                           PaneCase{"kitty_lower_right", PixelMode::Kitty, 13, 29}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
