// The symbol mode's cell-by-cell conversion, which remembers chafa's choices by the
// cells' pixels, against the plain one that puts every tile with a changed cell through
// chafa again: the same output, byte for byte, for every screen of a demo run (help
// screen, random display, polygon display, and back), and after a palette change that
// leaves every pixel as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "StagedRenderer.h"
#include "StandardMode.h"
#include "app/Main.h"
#include "app/ProgramState.h"
#include "host/KeyScript.h"
#include "host/PcRun.h"
#include "host/ScreenWatcher.h"
#include "host/headless/HeadlessPc.h"
#include "host/terminal/Renderer.h"

namespace {

using host::terminal::ColorDepth;
using host::terminal::Renderer;
using host::terminal::RenderSetup;
using host::terminal::SymbolConversion;
using terminal_test::StagedRenderer;

RenderSetup SymbolSetup(SymbolConversion conversion, ColorDepth depth, int columns, int rows, const char* symbols,
                        int cellWidthPx = 0, int cellHeightPx = 0) {
  RenderSetup setup;
  setup.cellWidthPx = cellWidthPx;
  setup.cellHeightPx = cellHeightPx;
  setup.depth = depth;
  setup.columns = columns;
  setup.rows = rows;
  setup.symbols = symbols;
  setup.conversion = conversion;
  return setup;
}

// Converts every screen the PC shows both ways and compares what each sends.
class BothConversions : public host::ScreenWatcher {
 public:
  BothConversions(ColorDepth depth, int columns, int rows, const char* symbols, int cellWidthPx, int cellHeightPx)
      : cells_(SymbolSetup(SymbolConversion::Cells, depth, columns, rows, symbols, cellWidthPx, cellHeightPx)),
        tiles_(SymbolSetup(SymbolConversion::Tiles, depth, columns, rows, symbols, cellWidthPx, cellHeightPx)) {}

  void AttachStage(host::stage::Stage& stage) override {
    stage_ = &stage;
    cellsConsumer_ = stage.Join();
    tilesConsumer_ = stage.Join();
  }

  void ShowScreen(const dos::Video& video, uint64_t clockMs) override {
    std::string fromCells, fromTiles;
    cells_.Render(stage_->Frame(), stage_->Take(cellsConsumer_), fromCells);
    tiles_.Render(stage_->Frame(), stage_->Take(tilesConsumer_), fromTiles);
    ++screens;
    if (video.Graphics()) ++graphicsScreens;
    chafaCells += cells_.ChafaCells();
    tileCells += tiles_.ChafaCells();
    if (fromCells != fromTiles && differing == 0) firstDifferenceMs = clockMs;
    if (fromCells != fromTiles) ++differing;
  }

  int screens = 0, graphicsScreens = 0, differing = 0;
  uint64_t firstDifferenceMs = 0;
  long chafaCells = 0, tileCells = 0;

 private:
  Renderer cells_, tiles_;
  host::stage::Stage* stage_ = nullptr;
  host::stage::Stage::ConsumerId cellsConsumer_ = 0, tilesConsumer_ = 0;
};

struct TerminalCase {
  const char* name;
  ColorDepth depth;
  int columns, rows;
  const char* symbols;
  int cellWidthPx = 0, cellHeightPx = 0;  // 0: cells twice as high as wide
};

void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name; }

class DemoScreens : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(DemoScreens, CellByCellSendsWhatTilesSend) {
  const TerminalCase& c = GetParam();
  ProgramState = ProgramStateRecord{};
  // Figures of the random display, five polygons, figures again, and polygons that
  // come back to patterns and colours seen before.
  const host::KeyScriptResult script = host::ParseKeyScript("+300 Enter +4000 P +10100 x +3000 P +6100 Esc");
  ASSERT_TRUE(script.ok) << script.badToken;
  host::Options options;
  options.seed = 7;
  options.keys = script.keys;
  host::PcSetup setup;
  std::string error;
  ASSERT_TRUE(host::SetupFor(options, true, setup, error)) << error;
  host::HeadlessPc pc(setup);
  BothConversions both(c.depth, c.columns, c.rows, c.symbols, c.cellWidthPx, c.cellHeightPx);
  pc.Run().Host().AddWatcher(&both);
  std::string internalError;
  pc.Run().Run([] { Main(); }, internalError);
  EXPECT_EQ(internalError, "");

  EXPECT_GT(both.graphicsScreens, 40);
  EXPECT_EQ(both.differing, 0) << "of " << both.screens << " screens, first at " << both.firstDifferenceMs << " ms";
  // The point of it: chafa sees far fewer cells.
  EXPECT_LT(both.chafaCells * 2, both.tileCells);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, DemoScreens,
    ::testing::Values(TerminalCase{"TrueColor160x50", ColorDepth::TrueColor, 160, 50, "block+sextant"},
                      TerminalCase{"Xterm256At80x25", ColorDepth::Indexed256, 80, 25, host::terminal::DefaultSymbolSelector},
                      // Cells wider than high: 8 picture columns of 128 pixels, wider than
                      // a row mask holds.
                      TerminalCase{"WideCells40x12", ColorDepth::TrueColor, 40, 12, "block+sextant", 20, 10}),
    [](const ::testing::TestParamInfo<TerminalCase>& info) { return std::string(info.param.name); });

// The same pixels under a new palette: a choice made under the old one must not be used.
TEST(PaletteChange, CellByCellSendsWhatTilesSend) {
  dos::Video video;
  video.SetGraphicsMode(terminal_test::StandardMode(640, 480));
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Checks, stripes and a diagonal: cells of two colours in many arrangements.
      const int color = x < 200 ? ((x + y) % 2 ? 4 : 0) : x < 400 ? (y % 3 == 0 ? 14 : 1) : (x - 400 > y / 2 ? 2 : 5);
      video.Pixels()[y * 640 + x] = static_cast<uint8_t>(color);
    }
  }
  StagedRenderer cells(SymbolSetup(SymbolConversion::Cells, ColorDepth::TrueColor, 160, 50, "block+sextant"));
  StagedRenderer tiles(SymbolSetup(SymbolConversion::Tiles, ColorDepth::TrueColor, 160, 50, "block+sextant"));
  std::string fromCells, fromTiles;
  cells.Render(video, fromCells);
  tiles.Render(video, fromTiles);
  EXPECT_EQ(fromCells, fromTiles);
  // Two colours swapped, a third made like a fourth: chafa would choose otherwise.
  const dos::Rgb red = video.Palette()[4];
  video.SetPaletteEntry(4, video.Palette()[1]);
  video.SetPaletteEntry(1, red);
  video.SetPaletteEntry(14, video.Palette()[0]);
  fromCells.clear();
  fromTiles.clear();
  cells.Render(video, fromCells);
  tiles.Render(video, fromTiles);
  EXPECT_FALSE(fromCells.empty());
  EXPECT_EQ(fromCells, fromTiles);
}

}  // namespace
