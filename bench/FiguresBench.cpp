// BM_Figures/300: one screen of the random display, that is a clear and 300 figures with
// their picks and painters, the pauses left out, on a PC in BGI256 mode 4 set up as the
// demo sets it up. Every iteration starts from the same seed and the same attribute
// history, so it paints the same 300 figures.
#include <benchmark/benchmark.h>

#include "BenchPc.h"
#include "displays/RandomDisplay.h"
#include "app/ProgramState.h"
#include "graphics/ScreenSetup.h"
#include "platform/bgi/Graph.h"
#include "platform/dos/Dos.h"

namespace bench {
namespace {

void BM_Figures(benchmark::State& state) {
  BenchPc pc;
  ProgramState = ProgramStateRecord{};
  SetUpScreen();
  const int figures = static_cast<int>(state.range(0));
  for (auto _ : state) {
    SeedRandom();
    ProgramState.PreviousColor = 0;
    ProgramState.PreviousFillPattern = 0;
    ClearDevice();
    for (int i = 0; i < figures; ++i) PaintRandomFigure();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * figures);
}
BENCHMARK(BM_Figures)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
