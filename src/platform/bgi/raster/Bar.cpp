// FillBar: a rectangle in the fill pattern, corners in any order, no outline.
#include <algorithm>

#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"
#include "platform/bgi/raster/Cpu.h"
#include "platform/bgi/raster/Spans.h"

namespace bgi::raster {

namespace {

// The rows of a bar, built for every processor and for those with AVX2, where a row's
// stores are 32 bytes each. Rows of one colour take the same stores: a call of memset a
// row costs more than the stores of a bar's rows, and the rows repeat their length, so
// that the store loop's branches are foreseen.
template <size_t Bytes>
[[gnu::always_inline]] inline void BarRowsWith(Canvas& canvas, int left, int top, int right, int bottom,
                                               const FillPattern& pattern, uint8_t color) {
  uint64_t words[8];
  for (int row = 0; row < 8; ++row) words[row] = PatternWord(pattern[row], color);
  for (int y = top; y <= bottom; ++y) WordRun<Bytes>(RowOf(canvas, y), left, right, words[y & 7]);
}
void BarRows(Canvas& canvas, int left, int top, int right, int bottom, const FillPattern& pattern, uint8_t color) {
  BarRowsWith<16>(canvas, left, top, right, bottom, pattern, color);
}
#ifdef KFR_RASTER_X86
__attribute__((target("avx2"))) void BarRowsAvx2(Canvas& canvas, int left, int top, int right, int bottom,
                                                 const FillPattern& pattern, uint8_t color) {
  BarRowsWith<32>(canvas, left, top, right, bottom, pattern, color);
}
#endif

}  // namespace

void FillBar(Canvas& canvas, const DrawState& state, int x1, int y1, int x2, int y2) {
  const ClipBox clip = ClipBoxOf(canvas, state.view);
  if (clip.Empty()) return;
  const int64_t ax1 = MapX(state.view, x1), ay1 = MapY(state.view, y1);
  const int64_t ax2 = MapX(state.view, x2), ay2 = MapY(state.view, y2);
  const int64_t left = std::max<int64_t>(std::min(ax1, ax2), clip.left);
  const int64_t right = std::min<int64_t>(std::max(ax1, ax2), clip.right);
  const int64_t top = std::max<int64_t>(std::min(ay1, ay2), clip.top);
  const int64_t bottom = std::min<int64_t>(std::max(ay1, ay2), clip.bottom);
  if (left > right || top > bottom) return;
#ifdef KFR_RASTER_X86
  if (HasAvx2()) {
    return BarRowsAvx2(canvas, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                       static_cast<int>(bottom), state.fillPattern, state.fillColor);
  }
#endif
  BarRows(canvas, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom),
          state.fillPattern, state.fillColor);
}

}  // namespace bgi::raster
