// ScanFillPolygon: the scanline fill under FillPolygon, an edge table sorted once and a
// list of active edges stepped from row to row.
//
// Each edge that is not flat covers the rows from its upper end (included) to its lower
// end (left out), so that a vertex shared by two edges is crossed once, and a peak or a
// valley twice or not at all. In a row the edges' crossings, sorted, pair up into spans
// (even-odd); a span covers the pixels x with left <= x < right, which is the top-left
// rule. So a row needs, of each edge, only the first pixel right of its crossing,
// ceil(x): that and the crossing's exact fraction below it are what an edge keeps, and a
// step to the next row is a few additions without a branch, four edges at a time in
// one vector. Edges start at the first row inside the clip box, so rows above it cost
// nothing.
//
// The active edges stay in order of their crossings. From one row to the next the order
// changes only where two edges cross, so a check of neighbours after the step finds
// whether an insertion sort is needed at all, and when it is, it moves an edge or two.
//
// Polygons on any screen have coordinates far inside 32 bits, and their edges are kept
// in 32-bit lanes, twice as many to a vector; others take 64-bit lanes by the same code.
// A polygon's spans come in every length, new to the branch predictor at each span, so
// most of them are written without a branch between lengths (MixedRun), each store's
// pixels loaded from the pattern row laid out for every phase, made once a call for the
// eight rows. The rows are built twice: for every x86-64 with stores of 16 bytes, and
// for processors with AVX2 with stores of 32.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"
#include "platform/bgi/raster/Cpu.h"
#include "platform/bgi/raster/PolygonFill.h"
#include "platform/bgi/raster/Spans.h"

namespace bgi::raster {

namespace {

// An edge of the table, waiting for its first row.
struct TableEdge {
  int64_t yTop, yBottom;  // rows yTop .. yBottom - 1
  int64_t xTop, dx, dy;   // dy > 0
};

// The active edges, one array per field, in order of their crossings. Edge i crosses the
// current row at x = right[i] - s / dy[i] with 0 <= s < dy[i], kept as below[i] = s - dy[i]
// (negative). With dx = whole * dy + part (0 <= part < dy), the next row's crossing is
// x + dx / dy: below grows by dy - part; while it stays negative, right grows by
// whole + 1, else by whole, and below drops by dy.
template <class Int>
class ActiveEdges {
 public:
  static constexpr size_t Lanes = 16 / sizeof(Int);

  void Clear(size_t capacity) {
    count_ = 0;
    const size_t size = capacity + 2 * Lanes;  // room for the padding after the last edge
    for (std::vector<Int>* field : {&right_, &below_, &whole_, &grow_, &dy_}) field->resize(size);
    bottom_.resize(size);
    Pad();
  }
  size_t Count() const { return count_; }

  // Edge e as it crosses row y (e.yTop <= y < e.yBottom), at the end of the list.
  void Add(const TableEdge& e, int64_t y) {
    using Wide = __int128;
    const Wide num = Wide(y - e.yTop) * e.dx;  // the crossing is xTop + num / dy
    Wide up = num / e.dy;                       // ceil(num / dy)
    if (up * e.dy < num) ++up;
    const int64_t whole = FloorDiv(e.dx, e.dy);
    const size_t i = count_++;
    right_[i] = static_cast<Int>(e.xTop + static_cast<int64_t>(up));
    below_[i] = static_cast<Int>(static_cast<int64_t>(up * e.dy - num) - e.dy);
    whole_[i] = static_cast<Int>(whole);
    grow_[i] = static_cast<Int>(e.dy - (e.dx - whole * e.dy));
    dy_[i] = static_cast<Int>(e.dy);
    bottom_[i] = e.yBottom;
    Pad();
  }

  // Drops the edges whose last row is above y; returns the first row after the end of
  // one that stays.
  int64_t DropEndedBefore(int64_t y) {
    size_t kept = 0;
    int64_t nextEnd = INT64_MAX;
    for (size_t i = 0; i < count_; ++i) {
      if (bottom_[i] <= y) continue;
      nextEnd = std::min(nextEnd, bottom_[i]);
      Move(kept++, i);
    }
    count_ = kept;
    Pad();
    return nextEnd;
  }

  // Puts the edges back in order of their crossings, when a step or an added edge
  // broke it. The scan for edges out of order keeps to one array, in few registers; the
  // move of an edge to its place, which all six arrays take part in, is apart from it.
  void Sort() {
    const Int* const right = right_.data();
    for (size_t i = 1; i < count_; ++i) {
      if (right[i - 1] > right[i]) MoveBack(i);
    }
  }

  // Every edge to the next row; says whether the crossings are still in order.
  [[gnu::always_inline]] bool Step() {
    using Lane = std::make_unsigned_t<Int>;
    typedef Lane Vector __attribute__((vector_size(16)));
    typedef Int Signed __attribute__((vector_size(16)));
    constexpr int SignShift = 8 * sizeof(Int) - 1;
    auto load = [](const Int* field) {
      Vector v;
      std::memcpy(&v, field, sizeof v);
      return v;
    };
    auto store = [](Int* field, Vector v) { std::memcpy(field, &v, sizeof v); };
    Int* const right = right_.data();
    Int* const below = below_.data();
    const Int* const whole = whole_.data();
    const Int* const grow = grow_.data();
    const Int* const dy = dy_.data();
    const size_t count = count_;
    // Each vector's crossings against their right neighbours: its own lanes moved one
    // on, the next vector's first lane last. (Loading them unaligned from what was just
    // stored would wait for the stores.) The padding's crossings are the largest, so
    // only real neighbours can be out of order.
    auto neighbours = [](Vector a, Vector b) {
      if constexpr (Lanes == 4) return __builtin_shufflevector(a, b, 1, 2, 3, 4);
      else return __builtin_shufflevector(a, b, 1, 2);
    };
    typedef uint64_t Halves __attribute__((vector_size(16)));
    Signed disorder{};
    Vector before{};
    for (size_t i = 0; i < count; i += Lanes) {
      const Vector nextBelow = load(below + i) + load(grow + i);
      const Vector stillBelow = reinterpret_cast<Vector>(reinterpret_cast<Signed>(nextBelow) >> SignShift);
      const Vector stepped = load(right + i) + load(whole + i) - stillBelow;
      store(right + i, stepped);
      store(below + i, nextBelow - (load(dy + i) & ~stillBelow));
      if (i > 0) disorder |= reinterpret_cast<Signed>(before) > reinterpret_cast<Signed>(neighbours(before, stepped));
      before = stepped;
    }
    if (count > 0) {
      const Vector padding = load(right + count + Lanes);  // lanes past the last vector: all padding
      disorder |= reinterpret_cast<Signed>(before) > reinterpret_cast<Signed>(neighbours(before, padding));
    }
    const Halves halves = reinterpret_cast<Halves>(disorder);
    return (halves[0] | halves[1]) == 0;
  }

  // Fills the spans between the crossings, pairwise, in row `pixels` of the canvas.
  template <size_t Bytes>
  [[gnu::always_inline]] void FillSpans(uint8_t* pixels, const ClipBox& clip, const PhasedRow& phased,
                                        const uint8_t* end, uint8_t* sink) const {
    const Int* const right = right_.data();
    const Int left = clip.left, last = clip.right;
    const size_t count = count_;  // read once: the stores of the spans might alias it
    for (size_t i = 0; i + 1 < count; i += 2) {
      const Int lo = std::max<Int>(right[i], left);
      const Int hi = std::min<Int>(right[i + 1] - 1, last);
      if (lo <= hi) MixedRun<Bytes>(pixels, lo, hi, phased, end, sink);
    }
  }

 private:
  // Edge i to its place among the edges before it, which are in order.
  [[gnu::noinline]] void MoveBack(size_t i) {
    Int* const right = right_.data();
    Int* const below = below_.data();
    Int* const whole = whole_.data();
    Int* const grow = grow_.data();
    Int* const dy = dy_.data();
    int64_t* const bottom = bottom_.data();
    const Int r = right[i], b = below[i], w = whole[i], g = grow[i], d = dy[i];
    const int64_t end = bottom[i];
    size_t j = i;
    for (; j > 0 && right[j - 1] > r; --j) {
      right[j] = right[j - 1];
      below[j] = below[j - 1];
      whole[j] = whole[j - 1];
      grow[j] = grow[j - 1];
      dy[j] = dy[j - 1];
      bottom[j] = bottom[j - 1];
    }
    right[j] = r;
    below[j] = b;
    whole[j] = w;
    grow[j] = g;
    dy[j] = d;
    bottom[j] = end;
  }
  void Move(size_t to, size_t from) {
    right_[to] = right_[from];
    below_[to] = below_[from];
    whole_[to] = whole_[from];
    grow_[to] = grow_[from];
    dy_[to] = dy_[from];
    bottom_[to] = bottom_[from];
  }
  // The lanes after the last edge: the largest crossing, which a step leaves alone.
  void Pad() {
    for (size_t i = count_; i < count_ + 2 * Lanes; ++i) {
      right_[i] = std::numeric_limits<Int>::max();
      below_[i] = -1;
      whole_[i] = 0;
      grow_[i] = 1;
      dy_[i] = 1;
      bottom_[i] = INT64_MAX;
    }
  }

  size_t count_ = 0;
  std::vector<Int> right_, below_, whole_, grow_, dy_;
  std::vector<int64_t> bottom_;
};

// Reused from call to call: a polygon fill allocates only when it meets a bigger polygon.
struct Scratch {
  std::vector<TableEdge> edges;
  ActiveEdges<int32_t> narrow;
  ActiveEdges<int64_t> wide;
};
thread_local Scratch scratch;

template <size_t Bytes, class Int>
[[gnu::always_inline]] inline void FillRowsWith(Canvas& canvas, const ClipBox& clip, const std::vector<TableEdge>& edges, ActiveEdges<Int>& active,
              int64_t yFrom, int64_t yTo, const FillPattern& pattern, uint8_t color) {
  active.Clear(edges.size());
  PhasedRow phased[8];
  const uint8_t* const end = canvas.pixels + static_cast<std::ptrdiff_t>(canvas.width) * canvas.height;
  alignas(64) uint8_t sink[64];  // where the stores of a short span that it has no room for go
  for (size_t row = 0; row < 8; ++row) MakePhasedRow(phased[row], PatternWord(pattern[row], color));
  size_t next = 0;
  int64_t nextEnd = INT64_MAX;  // the first row after the end of an active edge
  bool ordered = true;
  for (int64_t y = yFrom; y <= yTo; ++y) {
    if (y >= nextEnd) nextEnd = active.DropEndedBefore(y);
    if (active.Count() == 0) {  // a gap between parts of the polygon: on to the next edge
      if (next == edges.size()) return;
      y = std::max(y, edges[next].yTop);
      if (y > yTo) return;
    }
    for (; next < edges.size() && edges[next].yTop <= y; ++next) {
      if (edges[next].yBottom <= y) continue;
      active.Add(edges[next], y);
      nextEnd = std::min(nextEnd, edges[next].yBottom);
      ordered = false;
    }
    if (!ordered) active.Sort();

    const int row = static_cast<int>(y);
    uint8_t* const pixels = RowOf(canvas, row);
    active.template FillSpans<Bytes>(pixels, clip, phased[row & 7], end, sink);
    ordered = active.Step();
  }
}

// The rows built for every processor, and for those with AVX2, where a span's stores
// are 32 bytes each.
template <class Int>
void FillRows(Canvas& canvas, const ClipBox& clip, const std::vector<TableEdge>& edges, ActiveEdges<Int>& active,
              int64_t yFrom, int64_t yTo, const FillPattern& pattern, uint8_t color) {
  FillRowsWith<16>(canvas, clip, edges, active, yFrom, yTo, pattern, color);
}
#ifdef KFR_RASTER_X86
template <class Int>
__attribute__((target("avx2"))) void FillRowsAvx2(Canvas& canvas, const ClipBox& clip,
                                                  const std::vector<TableEdge>& edges, ActiveEdges<Int>& active,
                                                  int64_t yFrom, int64_t yTo, const FillPattern& pattern,
                                                  uint8_t color) {
  FillRowsWith<32>(canvas, clip, edges, active, yFrom, yTo, pattern, color);
}
#endif

template <class Int>
void FillRowsHere(bool avx2, Canvas& canvas, const ClipBox& clip, const std::vector<TableEdge>& edges,
                  ActiveEdges<Int>& active, int64_t yFrom, int64_t yTo, const FillPattern& pattern, uint8_t color) {
#ifdef KFR_RASTER_X86
  if (avx2) return FillRowsAvx2(canvas, clip, edges, active, yFrom, yTo, pattern, color);
#else
  (void)avx2;  // only x86-64 has the AVX2 rows
#endif
  FillRows(canvas, clip, edges, active, yFrom, yTo, pattern, color);
}

// Coordinates within this keep every edge's numbers inside 32 bits.
constexpr int64_t NarrowLimit = int64_t{1} << 28;

}  // namespace

void ScanFillPolygonBuiltFor(bool avx2, Canvas& canvas, const ClipBox& clip, std::span<const ScreenPoint> points,
                             const FillPattern& pattern, uint8_t color) {
  if (clip.Empty() || points.size() < 3) return;
  std::vector<TableEdge>& edges = scratch.edges;
  edges.clear();
  int64_t yMin = points[0].y, yMax = points[0].y;
  bool narrow = true;
  for (size_t i = 0; i < points.size(); ++i) {
    const ScreenPoint& a = points[i];
    const ScreenPoint& b = points[(i + 1) % points.size()];
    yMin = std::min(yMin, a.y);
    yMax = std::max(yMax, a.y);
    narrow = narrow && a.x > -NarrowLimit && a.x < NarrowLimit && a.y > -NarrowLimit && a.y < NarrowLimit;
    if (a.y == b.y) continue;
    const ScreenPoint& top = a.y < b.y ? a : b;
    const ScreenPoint& bottom = a.y < b.y ? b : a;
    edges.push_back({top.y, bottom.y, top.x, bottom.x - top.x, bottom.y - top.y});
  }
  const int64_t yFrom = std::max<int64_t>(yMin, clip.top);
  const int64_t yTo = std::min<int64_t>(yMax - 1, clip.bottom);
  if (edges.empty() || yFrom > yTo) return;
  std::sort(edges.begin(), edges.end(), [](const TableEdge& a, const TableEdge& b) { return a.yTop < b.yTop; });
  if (narrow) FillRowsHere(avx2, canvas, clip, edges, scratch.narrow, yFrom, yTo, pattern, color);
  else FillRowsHere(avx2, canvas, clip, edges, scratch.wide, yFrom, yTo, pattern, color);
}

void ScanFillPolygon(Canvas& canvas, const ClipBox& clip, std::span<const ScreenPoint> points,
                     const FillPattern& pattern, uint8_t color) {
  ScanFillPolygonBuiltFor(HasAvx2(), canvas, clip, points, pattern, color);
}

}  // namespace bgi::raster
