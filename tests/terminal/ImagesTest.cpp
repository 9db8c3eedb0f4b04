// The image modes read back through a pixel terminal in memory: after any sequence of
// figures, clears, palette changes, help screens and mode changes the terminal shows
// exactly the PC's picture (no stale tile or part of one), kitty images never pile up,
// nothing scrolls, and nothing is sent that a terminal would refuse; a change is sent
// as the part of its tile around it; and where the picture goes for each size of
// terminal.
#include <gtest/gtest.h>

#include <random>

#include "StandardMode.h"
#include "ExpectedPicture.h"
#include "ImageScreen.h"
#include "host/terminal/ImageView.h"
#include "StagedRenderer.h"
#include "host/terminal/Renderer.h"

namespace {

using terminal_test::StandardMode;

using host::terminal::ColorDepth;
using host::terminal::PlaceImage;
using host::terminal::ImageLayout;
using host::terminal::PixelMode;
using host::terminal::Renderer;
using terminal_test::StagedRenderer;
using host::terminal::RenderSetup;
using terminal_test::ImageScreen;


// One test case: the terminal's grid and cell size, and the size of the PC's mode. The name
// becomes part of the test's name, so it may hold only letters, digits and underscores.
struct Terminal {
  const char* name;
  PixelMode mode;
  int columns, rows, cellWidth, cellHeight;
  int sourceWidth, sourceHeight;
};

// A 1280x800-pixel terminal: 128x41 cells of 10x20 pixels, in true colour.
RenderSetup PixelSetup(PixelMode mode) {
  RenderSetup setup;
  setup.depth = ColorDepth::TrueColor;
  setup.pixels = mode;
  setup.columns = 128;
  // The last row stays free of the picture, which leaves 40 rows of 20 pixels, the 800 of the
  // name.
  setup.rows = 41;
  setup.cellWidthPx = 10;
  setup.cellHeightPx = 20;
  return setup;
}

class LongRun : public ::testing::TestWithParam<Terminal> {};

// Every pixel of the terminal above its free last row, against the PC's picture through
// the scaler where the layout places it. kitty pixels are exact. Sixel colours are in
// percent (a step of 3 a channel); where the picture is averaged, a pixel of one PC
// colour is still that colour and a blend is sent as the nearest colour of the palette,
// which holds a cube of blends 51 apart a channel.
int WrongPixels(const ImageScreen& screen, const dos::Video& video, const ImageLayout& layout, const Terminal& t) {
  const std::vector<uint32_t> picture = terminal_test::ExpectedPicture(video, layout);
  const bool sixel = t.mode == PixelMode::Sixel;
  const bool whole = layout.pictureWidth % video.Width() == 0 && layout.pictureHeight % video.Height() == 0;
  int wrong = 0;
  for (int y = 0; y < (t.rows - 1) * t.cellHeight; ++y) {
    for (int x = 0; x < t.columns * t.cellWidth; ++x) {
      const uint32_t expected = terminal_test::ExpectedPixel(picture, layout, t.cellWidth, t.cellHeight, x, y);
      const int tolerance = !sixel ? 0 : whole || terminal_test::PcColour(video, expected) ? 3 : 40;
      wrong += terminal_test::ChannelDistance(screen.Pixel(x, y), expected) > tolerance;
    }
  }
  return wrong;
}

TEST_P(LongRun, TheTerminalAlwaysShowsExactlyThePcsPicture) {
  const Terminal& t = GetParam();
  RenderSetup setup;
  setup.depth = ColorDepth::TrueColor;
  setup.pixels = t.mode;
  setup.columns = t.columns;
  setup.rows = t.rows;
  setup.cellWidthPx = t.cellWidth;
  setup.cellHeightPx = t.cellHeight;
  StagedRenderer renderer(setup);
  ImageScreen screen(t.columns, t.rows, t.cellWidth, t.cellHeight);
  dos::Video video;
  video.SetGraphicsMode(StandardMode(t.sourceWidth, t.sourceHeight));
  std::mt19937 random(7);
  const int w = t.sourceWidth, h = t.sourceHeight;
  auto any = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  size_t mostImages = 0;
  for (int step = 0; step < 40; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int action = any(20);
    if (action == 0) {
      std::fill_n(video.Pixels(), w * h, 0);  // a clear
    } else if (action == 1) {
      video.SetPaletteEntry(any(16), {static_cast<uint8_t>(any(256)), static_cast<uint8_t>(any(256)), 9});
    } else if (action == 2) {
      // The help screen between two graphics screens.
      video.SetTextMode();
      video.Cell(10, 5) = {'H', 0x1E};
      std::string text;
      renderer.Render(video, text);
      screen.Feed(text);
      EXPECT_EQ(screen.KittyImages(), 0u) << "the text screen deletes every image";
      video.SetGraphicsMode(StandardMode(w, h));
    } else if (action == 3 && t.mode != PixelMode::Sixel) {
      // A box of noise, which compresses least: its PNG images are the largest. (Sixel
      // images are no larger for it, and averaged noise is a blend of many colours that
      // the registers' cube of blends holds less closely than this test allows.)
      const int x0 = any(w), y0 = any(h), x1 = std::min(w, x0 + 1 + any(w / 3)), y1 = std::min(h, y0 + 1 + any(h / 3));
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) video.Pixels()[y * w + x] = static_cast<uint8_t>(any(16));
      }
    } else {
      // A figure: a filled box or a one-pixel line, anywhere.
      const int x0 = any(w), y0 = any(h), x1 = std::min(w, x0 + 1 + any(w / 3)), y1 = std::min(h, y0 + 1 + any(h / 3));
      const uint8_t color = static_cast<uint8_t>(any(16));
      const bool line = action % 2 == 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          if (!line || y == y0 || x == x0) video.Pixels()[y * w + x] = color;
        }
      }
    }
    std::string out;
    renderer.Render(video, out);
    screen.Feed(out);
    ASSERT_EQ(screen.Errors(), std::vector<std::string>{});
    mostImages = std::max(mostImages, screen.KittyImages());
    ASSERT_EQ(WrongPixels(screen, video, renderer.Images()->Layout(), t), 0);
  }
  EXPECT_FALSE(screen.Scrolled());
  const ImageLayout& layout = renderer.Images()->Layout();
  const size_t tiles = static_cast<size_t>((layout.columns + 15) / 16 * ((layout.rows + 5) / 6));
  if (t.mode == PixelMode::Kitty) {
    EXPECT_LE(mostImages, tiles) << "one image per tile at most";
  }
  // A frame that changes nothing sends nothing.
  std::string idle;
  renderer.Render(video, idle);
  EXPECT_EQ(idle, "");
}

INSTANTIATE_TEST_SUITE_P(Terminals, LongRun,
                         ::testing::Values(Terminal{"sixel_1280x800", PixelMode::Sixel, 128, 41, 10, 20, 640, 480},
                                           Terminal{"kitty_1280x800", PixelMode::Kitty, 128, 41, 10, 20, 640, 480},
                                           Terminal{"sixel_odd_cells_ega", PixelMode::Sixel, 97, 37, 7, 17, 640, 350},
                                           Terminal{"sixel_smaller_than_the_mode", PixelMode::Sixel, 60, 20, 8, 16,
                                                    640, 480},
                                           Terminal{"kitty_odd_cells_smaller_than_the_mode", PixelMode::Kitty, 80,
                                                    24, 9, 18, 640, 480},
                                           Terminal{"kitty_smaller_than_the_mode", PixelMode::Kitty, 60, 20, 8, 16,
                                                    640, 480},
                                           // Cells of 16 pixels: a sixel image's rows come three cells at a time.
                                           Terminal{"sixel_cells_of_16", PixelMode::Sixel, 160, 50, 8, 16, 640, 480},
                                           Terminal{"sixel_cells_of_17_smaller_than_the_mode", PixelMode::Sixel, 70, 26,
                                                    8, 17, 640, 480},
                                           // 1024 pixels across: two sixel tiles of xterm's largest image or less.
                                           Terminal{"sixel_two_tiles_across", PixelMode::Sixel, 160, 50, 8, 16, 1024, 768},
                                           Terminal{"iterm_1280x800", PixelMode::Iterm, 128, 41, 10, 20, 640, 480},
                                           Terminal{"iterm_odd_cells_smaller_than_the_mode", PixelMode::Iterm, 80, 24, 9,
                                                    18, 640, 480}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Kitty, AResizeLeavesOnlyTheNewLayoutsImages) {
  StagedRenderer renderer(PixelSetup(PixelMode::Kitty));
  ImageScreen screen(128, 41, 10, 20);
  dos::Video video;
  video.SetGraphicsMode(StandardMode(640, 480));
  std::fill_n(video.Pixels(), 640 * 480, 2);
  std::string out;
  renderer.Render(video, out);
  screen.Feed(out);
  const size_t before = screen.KittyImages();
  renderer.Resize(40, 15);  // the window made smaller: fewer, smaller tiles
  out.clear();
  renderer.Render(video, out);
  screen.Feed(out);
  const ImageLayout& layout = renderer.Images()->Layout();
  const size_t tiles = static_cast<size_t>((layout.columns + 15) / 16 * ((layout.rows + 5) / 6));
  EXPECT_LT(tiles, before);
  EXPECT_EQ(screen.KittyImages(), tiles);
}

TEST(Kitty, ANewCellSizeRedrawsEveryTileAtIt) {
  StagedRenderer renderer(PixelSetup(PixelMode::Kitty));
  dos::Video video;
  video.SetGraphicsMode(StandardMode(640, 480));
  for (int i = 0; i < 640 * 480; ++i) video.Pixels()[i] = static_cast<uint8_t>((i / 640 / 30 + i % 640 / 40) % 16);
  std::string out;
  renderer.Render(video, out);
  // The font made smaller: the same window holds more, smaller cells.
  ImageScreen screen(160, 61, 8, 16);
  screen.Feed(out);
  renderer.Resize(160, 61, 8, 16);
  out.clear();
  renderer.Render(video, out);
  screen.Feed(out);
  const ImageLayout& layout = renderer.Images()->Layout();
  EXPECT_EQ(layout.pictureWidth, 1280) << "twice the mode's pixels fit now";
  EXPECT_EQ(screen.KittyImages(), static_cast<size_t>((layout.columns + 15) / 16 * ((layout.rows + 5) / 6)));
  EXPECT_EQ(WrongPixels(screen, video, layout, Terminal{"", PixelMode::Kitty, 160, 61, 8, 16, 640, 480}), 0);
}

size_t Count(const std::string& out, const std::string& what) {
  size_t n = 0;
  for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
  return n;
}

// One changed pixel, once the whole picture is there: what each protocol sends for it.
struct OnePixel {
  const char* name;
  PixelMode mode;
  int cellWidth, cellHeight;
  const char* image;     // the start of an image's sequence
  const char* expected;  // part of the one image sent
  int rows;              // the cell rows it covers from its tile's first (-1: it goes at no cursor)
};

class OnePixelChanged : public ::testing::TestWithParam<OnePixel> {};

TEST_P(OnePixelChanged, SendsOneImageOfThePartAroundIt) {
  const OnePixel& c = GetParam();
  RenderSetup setup = PixelSetup(c.mode);
  setup.cellWidthPx = c.cellWidth;
  setup.cellHeightPx = c.cellHeight;
  StagedRenderer renderer(setup);
  ImageScreen screen(setup.columns, setup.rows, c.cellWidth, c.cellHeight);
  dos::Video video;
  video.SetGraphicsMode(StandardMode(640, 480));
  // Noise, which no encoding makes small: a tile's bytes are about its pixels'.
  std::mt19937 random(3);
  for (int i = 0; i < 640 * 480; ++i) video.Pixels()[i] = static_cast<uint8_t>(random() % 16);
  std::string first;
  renderer.Render(video, first);
  screen.Feed(first);
  const ImageLayout layout = renderer.Images()->Layout();
  const int tiles = renderer.Images()->TilesAcross() * renderer.Images()->TilesDown();
  EXPECT_EQ(Count(first, c.image), static_cast<size_t>(tiles)) << "every tile whole";

  const int x = 100, y = 100;
  video.Pixels()[y * 640 + x] = 14;
  std::string second;
  renderer.Render(video, second);
  screen.Feed(second);
  EXPECT_EQ(screen.Errors(), std::vector<std::string>{});
  EXPECT_EQ(Count(second, c.image), 1u) << second.substr(0, 200);
  EXPECT_NE(second.find(c.expected), std::string::npos) << second.substr(0, 200);
  const int areaX = layout.pictureX + x, areaY = layout.pictureY + y;
  if (c.rows > 0) {
    // At the first cell of the rows around it, in its own column.
    const int row = layout.top + areaY / c.cellHeight / c.rows * c.rows + 1;
    const int column = layout.left + areaX / c.cellWidth + 1;
    EXPECT_NE(second.find("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H" + c.image),
              std::string::npos)
        << second.substr(0, 200);
  }
  EXPECT_LT(second.size(), first.size() / static_cast<size_t>(tiles) / 8) << "a small part of a tile's bytes";
  EXPECT_EQ(WrongPixels(screen, video, layout, Terminal{"", c.mode, setup.columns, setup.rows, c.cellWidth, c.cellHeight,
                                                        640, 480}),
            0);
  if (c.mode == PixelMode::Kitty) {
    EXPECT_EQ(screen.KittyImages(), static_cast<size_t>(tiles));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, OnePixelChanged,
    ::testing::Values(
        // kitty: that one pixel written over its tile's image, in place.
        OnePixel{"kitty", PixelMode::Kitty, 10, 20, "\x1b_Ga=", "a=f,f=100,i=", -1},
        // iTerm2: the one cell it is in.
        OnePixel{"iterm", PixelMode::Iterm, 10, 20, "\x1b]1337;File=", "width=1;height=1;", 1},
        // sixel: its cell's column, and the cell rows that make whole 6-pixel bands: one
        // of 18 pixels, three of 16 (48), two of 21 (42), six of 17 (102).
        OnePixel{"sixel_cells_of_18", PixelMode::Sixel, 10, 18, "\x1bPq", "\"1;1;10;18", 1},
        OnePixel{"sixel_cells_of_16", PixelMode::Sixel, 10, 16, "\x1bPq", "\"1;1;10;48", 3},
        OnePixel{"sixel_cells_of_21", PixelMode::Sixel, 8, 21, "\x1bPq", "\"1;1;8;42", 2},
        OnePixel{"sixel_cells_of_17", PixelMode::Sixel, 8, 17, "\x1bPq", "\"1;1;8;102", 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sixel, AnImageDefinesOnlyTheColourRegistersItUses) {
  StagedRenderer renderer(PixelSetup(PixelMode::Sixel));
  dos::Video video;
  dos::GraphicsModeInfo mode = StandardMode(640, 480);
  mode.colors = 256;
  mode.palette.resize(256, dos::Rgb{1, 2, 3});
  video.SetGraphicsMode(mode);
  std::fill_n(video.Pixels(), 640 * 480, 0);
  std::string first;
  renderer.Render(video, first);
  for (int y = 40; y < 60; ++y) std::fill_n(video.Pixels() + y * 640 + 40, 50, 200);
  std::string second;
  renderer.Render(video, second);
  // The figure's colour, and the black around it in its cells: registers 200 and 0 alone.
  EXPECT_EQ(Count(second, ";2;"), 2u) << second.substr(0, 300);
  EXPECT_NE(second.find("#200;2;"), std::string::npos) << second.substr(0, 300);
  EXPECT_NE(second.find("#0;2;0;0;0"), std::string::npos) << second.substr(0, 300);
}

TEST(PlaceImage, AWholeNumberScaleWhereOneFits) {
  struct Case {
    int sourceWidth, columns, rows, cellWidth, cellHeight;
    int scale, pictureWidth, pictureHeight;
  } cases[] = {
      {640, 128, 41, 10, 20, 1, 640, 480},     // 1280x800: 640x480 once
      {640, 200, 60, 10, 20, 2, 1280, 960},    // 2000x1180: twice
      {640, 60, 20, 8, 16, 0, 405, 304},       // 480x304: smaller than the mode, 4:3
      {640, 97, 37, 7, 17, 1, 640, 480},       // EGA's 350 lines shown 4:3
      {320, 200, 70, 10, 20, 5, 1600, 1200},   // 320 across five times
      {1024, 80, 24, 10, 20, 0, 613, 460},     // the 1024x768 mode at 80x24
      {1024, 200, 60, 10, 20, 1, 1024, 768},   // ... and at 200x60, whole
  };
  for (const Case& c : cases) {
    const ImageLayout layout = PlaceImage(c.sourceWidth, c.columns, c.rows, c.cellWidth, c.cellHeight);
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    EXPECT_EQ(layout.scale, c.scale);
    EXPECT_EQ(layout.pictureWidth, c.pictureWidth);
    EXPECT_EQ(layout.pictureHeight, c.pictureHeight);
    EXPECT_LE(layout.rows, c.rows - 1) << "the last row stays free";
    // Centred within a cell either way.
    const int leftPx = layout.left * c.cellWidth + layout.pictureX;
    const int rightPx = c.columns * c.cellWidth - leftPx - layout.pictureWidth;
    EXPECT_LE(std::abs(leftPx - rightPx), 2 * c.cellWidth);
  }
}

}  // namespace
