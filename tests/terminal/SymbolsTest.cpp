// Symbol mode read back through libvterm: each cell's colours are PC colours it covers,
// as the 16 ANSI colours or the nearest xterm entries, a hatch too fine for the cells
// still shows its two colours; the Linux console gets only glyphs its fonts hold; and
// what each size of terminal shows.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <random>
#include <set>

#include "StandardMode.h"
#include "VtScreen.h"
#include "host/terminal/Capabilities.h"
#include "StagedRenderer.h"
#include "host/terminal/Renderer.h"
#include "host/terminal/TextView.h"

namespace {

using terminal_test::StandardMode;

using host::terminal::ColorDepth;
using host::terminal::Renderer;
using terminal_test::StagedRenderer;
using host::terminal::RenderSetup;
using terminal_test::Indexed;
using terminal_test::VtColor;
using terminal_test::VtScreen;

// Symbol pictures are checked here for what a viewer would see: a test fills a graphics mode's
// pixels, renders them, and reads the terminal's cells back at the positions FitPicture gives,
// because the picture is centred and may leave borders. Colours are judged together with the
// character, since a blank hides the foreground and a full block the background. The expected
// colours come from two tables indexed by PC colour. The later tests compare the drawn symbols
// with installed console fonts, and check which terminal sizes show a screen and which a notice.
constexpr std::array<int, 16> Ansi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// For brown, PC colour 6, the tables give ANSI 3, its red and blue bits swapped, and xterm 130 =
// 16 + 36*3 + 6*1 + 0, whose levels 175, 95, 0 are the nearest to 0xAA5500.
constexpr std::array<int, 16> Xterm256 = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};


RenderSetup SymbolSetup(ColorDepth depth, int columns, int rows, const char* symbols = host::terminal::DefaultSymbols) {
  RenderSetup setup;
  setup.depth = depth;
  setup.columns = columns;
  setup.rows = rows;
  setup.symbols = symbols;
  return setup;
}

// Eight bands across a 640x480 picture: four hatches (one-pixel checks) of a colour on
// black, then the same four colours solid. Brown, green, navy and grey are the colours
// that 16- and 256-colour terminals lost.
constexpr std::array<int, 4> BandColors = {6, 2, 1, 7};
// In row 0 pixel 100, in band 1, is green and pixel 101 black, while band 5 is green throughout.
// The pattern depends only on the parity of x + y, so rows 0 and 1 hold all the colours a column
// has.
int BandPixel(int x, int y) {
  const int band = x / 80;
  const int color = BandColors[static_cast<size_t>(band % 4)];
  if (band >= 4) return color;
  return (x + y) % 2 == 0 ? color : 0;
}

struct DepthCase {
  ColorDepth depth;
  const std::array<int, 16>* index;
  int columns, rows;
};

class Hatches : public ::testing::TestWithParam<DepthCase> {};

TEST_P(Hatches, CellsShowOnlyThePcColoursTheyCoverAndHatchesStayPatterns) {
  const DepthCase& c = GetParam();
  dos::Video video;
  video.SetGraphicsMode(StandardMode(640, 480));
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) video.Pixels()[y * 640 + x] = static_cast<uint8_t>(BandPixel(x, y));
  }
  StagedRenderer renderer(SymbolSetup(c.depth, c.columns, c.rows));
  std::string out;
  renderer.Render(video, out);
  VtScreen screen(c.columns, c.rows);
  screen.Feed(out);
  // The cells are looked up through this layout, so it must match the renderer's own: the same
  // terminal size, and cells twice as high as wide.
  const auto layout = host::terminal::FitPicture(c.columns, c.rows, 2.0);
  for (int row = 0; row < layout.rows; ++row) {
    for (int column = 0; column < layout.columns; ++column) {
      // The PC colours of the pixels under the cell, give or take one pixel.
      std::set<VtColor, bool (*)(const VtColor&, const VtColor&)> allowed(
          [](const VtColor& a, const VtColor& b) { return a.value < b.value; });
      // On 80x25 the picture has 67 columns, and column 8 covers x = 76 to 84, widened here to 75
      // to 85. It thus touches bands 0 and 1 and may show the colours of both.
      const int x0 = std::max(0, column * 640 / layout.columns - 1);
      const int x1 = std::min(640, (column + 1) * 640 / layout.columns + 1);
      std::set<int> bands;
      for (int x = x0; x < x1; ++x) {
        bands.insert(x / 80);
        for (int y : {0, 1}) allowed.insert(Indexed(static_cast<uint32_t>((*c.index)[BandPixel(x, y)])));
      }
      const auto cell = screen.Cell(layout.left + column, layout.top + row);
      SCOPED_TRACE("cell " + std::to_string(column) + "," + std::to_string(row));
      if (cell.ch != U' ') {
        EXPECT_TRUE(allowed.count(cell.fg)) << "foreground " << cell.fg.value;
      }
      if (cell.ch != U'\u2588') {
        EXPECT_TRUE(allowed.count(cell.bg)) << "background " << cell.bg.value;
      }
      // Cells that touch a second band are left out, as their two colours may come from either
      // side.
      if (bands.size() == 1 && *bands.begin() < 4) {
        // Inside a hatch: both colours show.
        const int color = BandColors[static_cast<size_t>(*bands.begin())];
        EXPECT_NE(cell.ch, U' ');
        EXPECT_NE(cell.ch, U'\u2588');
        // A set, because either colour may be the foreground.
        const std::set<uint32_t> pens = {cell.fg.value, cell.bg.value};
        EXPECT_EQ(pens, (std::set<uint32_t>{static_cast<uint32_t>((*c.index)[0]),
                                            static_cast<uint32_t>((*c.index)[static_cast<size_t>(color)])}));
      }
    }
  }
}

// At 250x70 the picture is 187 columns wide and a cell is about 3 by 7 pixels, still coarser than
// the one-pixel check.
INSTANTIATE_TEST_SUITE_P(Depths, Hatches,
                         ::testing::Values(DepthCase{ColorDepth::Ansi16, &Ansi, 80, 25},
                                           DepthCase{ColorDepth::Indexed256, &Xterm256, 80, 25},
                                           DepthCase{ColorDepth::Indexed256, &Xterm256, 160, 50},
                                           DepthCase{ColorDepth::Ansi16, &Ansi, 250, 70}));

// One-pixel lines of the 1024x768 mode at 80x24, where a cell covers about 17x43 of its
// pixels: every cell a line crosses shows the line's colour, as a shape or a shade (its
// foreground over a symbol with a shape, or its background), so no line breaks into
// dashes or vanishes.
TEST(ThinLines, EveryCellALineCrossesShowsIt) {
  constexpr int Width = 1024, Height = 768, Yellow = 14, Blue = 1;
  struct Line {
    const char* name;
    int x0, y0, x1, y1;
  } lines[] = {{"across", 0, 383, Width - 1, 383},
               {"down", 511, 0, 511, Height - 1},
               {"diagonal", 0, 0, Width - 1, Height - 1},
               {"shallow", 0, 700, Width - 1, 640},
               {"edge of a cell", 0, 42, Width - 1, 42}};
  for (const Line& line : lines) {
    SCOPED_TRACE(line.name);
    for (const int background : {0, Blue}) {
      dos::Video video;
      video.SetGraphicsMode(StandardMode(Width, Height));
      std::fill_n(video.Pixels(), Width * Height, static_cast<uint8_t>(background));
      std::vector<std::pair<int, int>> points;
      // The longer of the two spans, so that each step moves at most one pixel either way and the
      // line has no gaps. It is a divisor below, so a line needs two different ends.
      const int steps = std::max(std::abs(line.x1 - line.x0), std::abs(line.y1 - line.y0));
      for (int i = 0; i <= steps; ++i) {
        const int x = line.x0 + (line.x1 - line.x0) * i / steps, y = line.y0 + (line.y1 - line.y0) * i / steps;
        video.Pixels()[y * Width + x] = Yellow;
        points.emplace_back(x, y);
      }
      StagedRenderer renderer(SymbolSetup(ColorDepth::Ansi16, 80, 24));
      std::string out;
      renderer.Render(video, out);
      VtScreen screen(80, 24);
      screen.Feed(out);
      const auto layout = host::terminal::FitPicture(80, 24, 2.0);
      // Many points fall in one cell; the set counts it once. The scaled positions stay inside the
      // layout because x and y stay below Width and Height.
      std::set<std::pair<int, int>> crossed;
      for (auto [x, y] : points) crossed.insert({x * layout.columns / Width, y * layout.rows / Height});
      int missing = 0;
      for (auto [column, row] : crossed) {
        const auto cell = screen.Cell(layout.left + column, layout.top + row);
        const bool shown = (cell.ch != U' ' && cell.fg == Indexed(static_cast<uint32_t>(Ansi[Yellow]))) ||
                           (cell.ch != U'\u2588' && cell.bg == Indexed(static_cast<uint32_t>(Ansi[Yellow])));
        missing += !shown;
      }
      EXPECT_EQ(missing, 0) << "of " << crossed.size() << " cells, on background " << background;
    }
  }
}

// The Unicode characters a PSF font holds, from its table (PSF 1 and 2, gzipped).
std::set<char32_t> FontCharacters(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  // A fatal assertion needs a function returning void, so a file that fails to open is only
  // recorded here; the guards below then give an empty set, and the caller's size check stops the
  // test.
  EXPECT_NE(file, nullptr) << path << ": the console fonts come with console-setup-linux";
  std::string data;
  char buffer[65536];
  int n;
  while (file && (n = gzread(file, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
  if (file) gzclose(file);
  std::set<char32_t> found;
  auto u32 = [&data](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(data[at])) | static_cast<uint32_t>(static_cast<uint8_t>(data[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(data[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(data[at + 3])) << 24;
  };
  if (data.size() > 32 && u32(0) == 0x864ab572u) {
    // The PSF 2 header holds its own size at byte 8, the glyph count at 16 and the bytes a glyph
    // at 20. A 32-byte header and 512 glyphs of 16 bytes put the table at 8224. The count is
    // widened first so that the product is not cut to 32 bits.
    const size_t table = u32(8) + static_cast<size_t>(u32(16)) * u32(20);
    std::u32string text;
    for (size_t i = table; i < data.size(); ++i) {
      const uint8_t b = static_cast<uint8_t>(data[i]);
      // 0xFF ends a glyph's list and 0xFE opens a sequence of combined characters; neither occurs
      // in UTF-8, so both are skipped and the characters around them taken one by one.
      if (b >= 0xFE) continue;
      // UTF-8 of one character at a time.
      char32_t c = b;
      int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      // Keeps the lead byte's data bits: for E2 94 8C, more is 2, 0xE2 & 0x0F leaves 2, and the
      // two following bytes bring it to 0x94 and then 0x250C.
      if (more) c = b & (0x3F >> more);
      // Moves i over the bytes it uses, so the outer loop goes on at the next character.
      for (; more > 0 && i + 1 < data.size(); --more) c = c << 6 | (static_cast<uint8_t>(data[++i]) & 0x3F);
      found.insert(c);
    }
  } else if (data.size() > 4 && static_cast<uint8_t>(data[0]) == 0x36 && static_cast<uint8_t>(data[1]) == 0x04) {
    // PSF 1: 256 or 512 glyphs of data[3] bytes, then 16-bit code points.
    const size_t glyphs = (data[2] & 1) ? 512 : 256;
    // The glyphs follow a 4-byte header, so 512 glyphs of 16 bytes put the table at 4 + 512 * 16 =
    // 8196.
    for (size_t i = 4 + glyphs * static_cast<uint8_t>(data[3]); i + 1 < data.size(); i += 2) {
      const char32_t c = static_cast<uint8_t>(data[i]) | static_cast<uint8_t>(data[i + 1]) << 8;
      // 0xFFFF and 0xFFFE have the roles here that 0xFF and 0xFE have in PSF 2.
      if (c < 0xFFFE) found.insert(c);
    }
  }
  return found;
}

TEST(Console, EverySymbolIsInTheConsoleFonts) {
  dos::Video video;
  video.SetGraphicsMode(StandardMode(640, 480));
  std::mt19937 random(3);
  StagedRenderer renderer(SymbolSetup(ColorDepth::Ansi16, 80, 25, host::terminal::ConsoleSymbols));
  std::set<char32_t> used;
  for (int figure = 0; figure < 30; ++figure) {
    // The limits keep a 40-pixel figure inside the picture: at most 599 + 39 = 638 across and 439
    // + 39 = 478 down.
    const int x0 = static_cast<int>(random() % 600), y0 = static_cast<int>(random() % 440);
    const uint8_t color = static_cast<uint8_t>(random() % 16);
    for (int y = y0; y < y0 + 40; ++y) {
      for (int x = x0; x < x0 + 40; ++x) {
        // Figures take turns at three kinds, to call for different symbols: a one-pixel check, an
        // area with a curved edge, and a single horizontal line. Earlier figures stay in the
        // picture.
        if (figure % 3 == 0 ? (x + y) % 2 == 0 : figure % 3 == 1 ? (x - x0) * (y - y0) < 400 : y == y0) {
          video.Pixels()[y * 640 + x] = color;
        }
      }
    }
    std::string out;
    renderer.Render(video, out);
    VtScreen screen(80, 25);
    screen.Feed(out);
    // The grid holds the symbols of the whole picture, while the output of a later frame carries
    // only changes.
    const auto& grid = renderer.Grid();
    for (int row = 0; row < grid.Height(); ++row) {
      for (int column = 0; column < grid.Width(); ++column) used.insert(grid.At(column, row).ch);
    }
  }
  EXPECT_GE(used.size(), 2u);
  for (const char* font : {"Lat15-Fixed16", "Uni2-Fixed16", "Lat15-Terminus16", "Uni2-VGA16"}) {
    const std::set<char32_t> held = FontCharacters(std::string("/usr/share/consolefonts/") + font + ".psf.gz");
    // Ends the test on a font that could not be read, before each symbol in turn is reported as
    // lacking.
    ASSERT_GT(held.size(), 200u) << font;
    for (char32_t c : used) EXPECT_TRUE(held.count(c)) << font << " lacks U+" << std::hex << static_cast<uint32_t>(c);
  }
}

TEST(Sizes, WhatEachTerminalShowsOfTheTextScreen) {
  struct Case {
    const char* name;
    int columns, rows;
    bool lastRowUsed;
    int cursorRow;  // 1-based
    bool fits;
    // left and top are where the text goes in the terminal, firstRow the PC row shown first, from
    // 0.
    int left, top, firstRow, shownRows;
  } cases[] = {
      {"80x25 whole", 80, 25, true, 25, true, 0, 0, 0, 25},
      {"80x24 blank last row left out", 80, 24, false, 5, true, 0, 0, 0, 24},
      {"80x24 follows the cursor down", 80, 24, true, 25, true, 0, 0, 1, 24},
      {"80x24 cursor at the top", 80, 24, true, 2, true, 0, 0, 0, 24},
      {"80x12 follows the cursor", 80, 12, true, 20, true, 0, 0, 8, 12},
      {"120x40 centred", 120, 40, true, 1, true, 20, 7, 0, 25},
      {"250x70 centred", 250, 70, false, 1, true, 85, 22, 0, 25},
      {"79x25 too narrow", 79, 25, true, 1, false, 0, 0, 0, 0},
      {"80x11 too low", 80, 11, true, 1, false, 0, 0, 0, 0},
  };
  // On 80x12 a cursor in row 20 gives firstRow 20 - 12 = 8, which puts it on the last row shown.
  // Spare room is halved, rounding down: 120x40 leaves 40 columns and 15 rows, hence 20 and 7.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos::Video video;
    video.SetTextMode();
    video.Cell(1, 1) = {'T', 0x07};
    if (c.lastRowUsed) video.Cell(1, 25) = {'L', 0x07};
    video.CursorState().row = c.cursorRow;
    // FitTextScreen reads a stage's frame, not the video, so the video has to be presented first.
    host::stage::Stage stage;
    const host::stage::Stage::ConsumerId consumer = stage.Join();
    stage.Present(video);
    stage.Take(consumer);
    const auto window = host::terminal::FitTextScreen(stage.Frame(), c.columns, c.rows);
    EXPECT_EQ(window.fits, c.fits);
    // Without a fit the window's other values are not compared; what counts is that the terminal
    // shows how to leave.
    if (!c.fits) {
      StagedRenderer renderer(SymbolSetup(ColorDepth::TrueColor, c.columns, c.rows));
      std::string out;
      renderer.Render(video, out);
      VtScreen screen(c.columns, c.rows);
      screen.Feed(out);
      std::string all;
      for (int row = 0; row < c.rows; ++row) all += screen.RowText(row);
      EXPECT_NE(all.find("Esc quits"), std::string::npos) << all;
      continue;
    }
    EXPECT_EQ(window.left, c.left);
    EXPECT_EQ(window.top, c.top);
    EXPECT_EQ(window.firstRow, c.firstRow);
    EXPECT_EQ(window.rows, c.shownRows);
  }
}

TEST(Sizes, GraphicsFromFortyByTwelveUp) {
  dos::Video video;
  video.SetGraphicsMode(StandardMode(640, 480));
  std::fill_n(video.Pixels(), 640 * 480, 4);
  // 40x12 is the smallest size with a picture; 39x12 and 40x11 each miss it by one, in one
  // direction.
  for (auto [columns, rows, picture] : {std::tuple{40, 12, true}, std::tuple{39, 12, false}, std::tuple{40, 11, false},
                                         std::tuple{80, 24, true}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    StagedRenderer renderer(SymbolSetup(ColorDepth::TrueColor, columns, rows));
    std::string out;
    renderer.Render(video, out);
    VtScreen screen(columns, rows);
    screen.Feed(out);
    const auto cell = screen.Cell(columns / 2, rows / 2);
    std::string all;
    for (int row = 0; row < rows; ++row) all += screen.RowText(row);
    if (picture) {
      // The picture is one colour all over, so its middle cell is expected to carry that colour as
      // its background.
      EXPECT_EQ(cell.bg, terminal_test::Rgb(0xAA0000)) << all;
    } else {
      EXPECT_NE(all.find("Esc"), std::string::npos) << all;
    }
  }
}

}  // namespace
