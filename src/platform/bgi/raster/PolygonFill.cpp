// ScanFillPolygon: the scanline fill under FillPolygon, an edge table sorted once and a
// list of active edges stepped from row to row, each row painted by its crossings'
// parity (ParityRow.h).
//
// Each edge that is not flat covers the rows from its upper end (included) to its lower
// end (left out), so that a vertex shared by two edges is crossed once, and a peak or a
// valley twice or not at all. In a row the edges' crossings, sorted, pair up into spans
// (even-odd); a span covers the pixels x with left <= x < right, which is the top-left
// rule. So a row needs, of each edge, only the first pixel right of its crossing,
// ceil(x): that and the crossing's exact fraction below it are what an edge keeps, and a
// step to the next row is a few additions without a branch, a vector of edges at a
// time. Edges start at the first row inside the clip box, so rows above it cost
// nothing.
//
// The spans are never formed: a pixel is inside when an odd number of crossings lie at
// or left of it, so the crossings, cut to the clip box, only flip bits of the row's
// bitmap, in whatever order the edges are in, and the row is painted from the running
// parity between its first crossing and its last. Crossings cut to the clip box keep
// the parity inside it (one left of it counts as at its left edge, one right of it as
// past its right edge) and, as a row has an even number of crossings, the parity is
// even again past the last. The edges are never sorted. A row costs the same whether
// its spans are short or long, and a patterned fill what a solid one does.
//
// With a plain outline, the upright edges' pixels of it are stored with the rows too
// (ScanFillPolygonAndUprights): their columns follow from the crossings and their
// fractions.
//
// Polygons on any screen have coordinates far inside 32 bits, and their edges are kept
// in 32-bit lanes, twice as many to a vector; others take 64-bit lanes by the same code.
// The rows are built twice: for every processor with vectors of 16 bytes (the rows
// painted 16 bytes a store on x86-64, 8 elsewhere), and for processors with AVX2 with
// vectors of 32.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"
#include "platform/bgi/raster/Cpu.h"
#include "platform/bgi/raster/ParityRow.h"
#include "platform/bgi/raster/PolygonFill.h"
#include "platform/bgi/raster/Spans.h"

namespace bgi::raster {

namespace {

// An edge of the table, waiting for its first row.
struct TableEdge {
  int64_t yTop, yBottom;  // rows yTop .. yBottom - 1
  int64_t xTop, dx, dy;   // dy > 0
  bool upright;           // its outline drawn with the rows (TakeRow, UprightPixels)
};

// Vectors of `Bytes` of lanes of T (GCC takes no vector size that hangs on a template's
// argument, so each is spelt out).
template <class T, size_t Bytes>
struct VectorOf;
template <class T>
struct VectorOf<T, 16> {
  typedef T Type __attribute__((vector_size(16)));
};
template <class T>
struct VectorOf<T, 32> {
  typedef T Type __attribute__((vector_size(32)));
};

// The least and the greatest of a row's crossings, as bit indices.
struct CrossingRange {
  int32_t least, greatest;
};

// The active edges' arrays, which a row reads and steps.
template <class Int>
struct EdgeLanes {
  Int* right;
  Int* below;
  const Int* whole;
  const Int* grow;
  const Int* dy;
  const Int* lineBias;  // of an upright edge (TakeRow)
  int32_t* crossings;   // of the row, as bit indices (TakeRow)
  int32_t* columns;     // of the row's outline pixels of the upright edges (TakeRow)
};

// The active edges, one array per field, in no particular order. Edge i crosses the
// current row at x = right[i] - s / dy[i] with 0 <= s < dy[i], kept as below[i] = s - dy[i]
// (negative). With dx = whole * dy + part (0 <= part < dy), the next row's crossing is
// x + dx / dy: below grows by dy - part; while it stays negative, right grows by
// whole + 1, else by whole, and below drops by dy.
template <class Int>
class ActiveEdges {
 public:
  static constexpr size_t MaxLanes = 32 / sizeof(Int);  // in the widest vector

  void Clear(size_t capacity) {
    count_ = 0;
    const size_t size = capacity + MaxLanes;  // room for the lanes after the last edge
    uprights_ = 0;
    for (std::vector<Int>* field : {&right_, &below_, &whole_, &grow_, &dy_, &lineBias_}) field->resize(size);
    bottom_.resize(size);
    crossings_.resize(size);
    columns_.resize(size);
    Pad();
  }
  size_t Count() const { return count_; }
  // The upright edges come first in the list, this many of them.
  size_t Uprights() const { return uprights_; }

  // Edge e as it crosses row y (e.yTop <= y < e.yBottom), at the end of the list, or at
  // the end of the upright edges when it is one.
  void Add(const TableEdge& e, int64_t y) {
    using Wide = __int128;
    const Wide num = Wide(y - e.yTop) * e.dx;  // the crossing is xTop + num / dy
    Wide up = num / e.dy;                       // ceil(num / dy)
    if (up * e.dy < num) ++up;
    const int64_t whole = FloorDiv(e.dx, e.dy);
    size_t i = count_++;
    if (e.upright) {
      if (uprights_ != i) Move(i, uprights_);
      i = uprights_++;
    }
    right_[i] = static_cast<Int>(e.xTop + static_cast<int64_t>(up));
    below_[i] = static_cast<Int>(static_cast<int64_t>(up * e.dy - num) - e.dy);
    whole_[i] = static_cast<Int>(whole);
    grow_[i] = static_cast<Int>(e.dy - (e.dx - whole * e.dy));
    dy_[i] = static_cast<Int>(e.dy);
    lineBias_[i] = static_cast<Int>(e.dy + (e.dx < 0));
    bottom_[i] = e.yBottom;
    Pad();
  }

  // Drops the edges whose last row is above y; returns the first row after the end of
  // one that stays.
  int64_t DropEndedBefore(int64_t y) {
    size_t kept = 0, uprights = 0;
    int64_t nextEnd = INT64_MAX;
    for (size_t i = 0; i < count_; ++i) {
      if (bottom_[i] <= y) continue;
      nextEnd = std::min(nextEnd, bottom_[i]);
      uprights += i < uprights_;
      Move(kept++, i);
    }
    count_ = kept;
    uprights_ = uprights;
    Pad();
    return nextEnd;
  }

  // The arrays, in place until the next Clear().
  EdgeLanes<Int> Lanes() {
    return {right_.data(), below_.data(),    whole_.data(),     grow_.data(),
            dy_.data(),    lineBias_.data(), crossings_.data(), columns_.data()};
  }

 private:
  void Move(size_t to, size_t from) {
    right_[to] = right_[from];
    below_[to] = below_[from];
    whole_[to] = whole_[from];
    grow_[to] = grow_[from];
    dy_[to] = dy_[from];
    lineBias_[to] = lineBias_[from];
    bottom_[to] = bottom_[from];
  }
  // The lanes after the last edge: copies of the first, stepped alike, so that their
  // crossings are among the real ones.
  void Pad() {
    if (count_ == 0) return;
    for (size_t i = count_; i < count_ + MaxLanes; ++i) Move(i, 0);
  }

  size_t count_ = 0, uprights_ = 0;
  std::vector<Int> right_, below_, whole_, grow_, dy_, lineBias_;
  std::vector<int64_t> bottom_;
  std::vector<int32_t> crossings_, columns_;
};

// A row of the active edges, in one pass over their lanes: each crossing cut to left ..
// right (the pixel past the clip box) and moved on by `shift`, a bit index into
// lanes.crossings, then each edge's outline column, were it upright, into lanes.columns,
// then every edge stepped to the next row. Returns the least and the
// greatest crossing.
//
// The outline column of an upright edge (more rows than columns): DrawLine walks it down
// from its top, a row a step, its column the top's moved on by round(i * dx / dy) at
// step i, halves rounded away from the top. So its pixel in a row is the crossing's, or
// the one left of it where the crossing's fraction below the pixel right of it, s / dy,
// is more than a half (at least a half where dx < 0, the halves rounded the other way);
// with below = s - dy, that is 2 * below + dy + (dx < 0) > 0, lineBias holding
// dy + (dx < 0).
template <size_t VectorBytes, class Int>
[[gnu::always_inline]] inline CrossingRange TakeRow(const EdgeLanes<Int>& lanes, size_t count, int32_t left,
                                                    int32_t right, int32_t shift) {
  Int* const at = lanes.right;
  Int* const below = lanes.below;
  int32_t* const out = lanes.crossings;
  if constexpr (sizeof(Int) == 4) {
    constexpr size_t Lanes = VectorBytes / 4;
    using Vector = typename VectorOf<int32_t, VectorBytes>::Type;
    using Unsigned = typename VectorOf<uint32_t, VectorBytes>::Type;
    const Vector lo = Vector{} + left, hi = Vector{} + right, moved = Vector{} + shift;
    // The lanes after the last edge hold the first edge again (Pad), so they move
    // neither end.
    Vector least = Vector{} + std::numeric_limits<int32_t>::max(), greatest = Vector{};
    // (Loads and stores by memcpy, not by lambdas: a lambda is not built for the
    // processor that the function around it is built for.)
    for (size_t i = 0; i < count; i += Lanes) {
      Vector r, b, w, g, d, bias;
      std::memcpy(&r, at + i, sizeof r);
      std::memcpy(&b, below + i, sizeof b);
      std::memcpy(&w, lanes.whole + i, sizeof w);
      std::memcpy(&g, lanes.grow + i, sizeof g);
      std::memcpy(&d, lanes.dy + i, sizeof d);
      std::memcpy(&bias, lanes.lineBias + i, sizeof bias);
      Vector c = r < lo ? lo : r;
      c = c > hi ? hi : c;
      c += moved;
      std::memcpy(out + i, &c, sizeof c);
      least = c < least ? c : least;
      greatest = c > greatest ? c : greatest;
      const Vector column = r + ((b + b + bias) > 0);  // all ones, -1, where it is the pixel left of the crossing
      std::memcpy(lanes.columns + i, &column, sizeof column);
      // The step in unsigned lanes, which wrap where signed ones would overflow.
      const Unsigned nextBelow = reinterpret_cast<Unsigned>(b) + reinterpret_cast<Unsigned>(g);
      const Unsigned stillBelow = reinterpret_cast<Unsigned>(reinterpret_cast<Vector>(nextBelow) >> 31);
      const Unsigned stepped = reinterpret_cast<Unsigned>(r) + reinterpret_cast<Unsigned>(w) - stillBelow;
      const Unsigned nextB = nextBelow - (reinterpret_cast<Unsigned>(d) & ~stillBelow);
      std::memcpy(at + i, &stepped, sizeof stepped);
      std::memcpy(below + i, &nextB, sizeof nextB);
    }
    // Halves folded onto each other down to one lane.
    Vector l, g;
    if constexpr (Lanes == 8) {
      l = __builtin_shufflevector(least, least, 4, 5, 6, 7, 0, 1, 2, 3);
      g = __builtin_shufflevector(greatest, greatest, 4, 5, 6, 7, 0, 1, 2, 3);
      least = l < least ? l : least;
      greatest = g > greatest ? g : greatest;
      l = __builtin_shufflevector(least, least, 2, 3, 0, 1, 6, 7, 4, 5);
      g = __builtin_shufflevector(greatest, greatest, 2, 3, 0, 1, 6, 7, 4, 5);
      least = l < least ? l : least;
      greatest = g > greatest ? g : greatest;
      l = __builtin_shufflevector(least, least, 1, 0, 3, 2, 5, 4, 7, 6);
      g = __builtin_shufflevector(greatest, greatest, 1, 0, 3, 2, 5, 4, 7, 6);
    } else {
      l = __builtin_shufflevector(least, least, 2, 3, 0, 1);
      g = __builtin_shufflevector(greatest, greatest, 2, 3, 0, 1);
      least = l < least ? l : least;
      greatest = g > greatest ? g : greatest;
      l = __builtin_shufflevector(least, least, 1, 0, 3, 2);
      g = __builtin_shufflevector(greatest, greatest, 1, 0, 3, 2);
    }
    least = l < least ? l : least;
    greatest = g > greatest ? g : greatest;
    return {least[0], greatest[0]};
  } else {
    // Edges far outside 32 bits, one at a time (they draw no outline columns).
    CrossingRange range{std::numeric_limits<int32_t>::max(), 0};
    for (size_t i = 0; i < count; ++i) {
      const int32_t c = static_cast<int32_t>(std::clamp<Int>(at[i], left, right)) + shift;
      out[i] = c;
      range.least = std::min(range.least, c);
      range.greatest = std::max(range.greatest, c);
      const Int nextBelow = below[i] + lanes.grow[i];
      at[i] += lanes.whole[i] + (nextBelow < 0);
      below[i] = nextBelow < 0 ? nextBelow : nextBelow - lanes.dy[i];
    }
    return range;
  }
}

// The outline's pixels of the upright edges in the row at `pixels`, in `color`, from the
// columns TakeRow left, those inside left .. last (all of them with left INT32_MIN).
[[gnu::always_inline]] inline void UprightPixels(const int32_t* column, size_t uprights, uint8_t* pixels,
                                                 int32_t left, int32_t last, uint8_t color) {
  if (left == INT32_MIN) {  // every column inside the clip box
    for (size_t i = 0; i < uprights; ++i) pixels[column[i]] = color;
    return;
  }
  for (size_t i = 0; i < uprights; ++i) {
    const int32_t x = column[i];
    if (x >= left && x <= last) pixels[x] = color;
  }
}

// Reused from call to call: a polygon fill allocates only when it meets a bigger polygon
// or a wider canvas.
struct Scratch {
  std::vector<TableEdge> edges;
  ActiveEdges<int32_t> narrow;
  ActiveEdges<int64_t> wide;
  ParityRow parity;  // clear between rows and between calls
};
thread_local Scratch scratch;

// Where the active edges are in the edge table: the edges added and dropped as the
// rows go down, apart from the rows' own work, which sees only the rows where it is due.
template <class Int>
class EdgeEvents {
 public:
  EdgeEvents(const std::vector<TableEdge>& edges, ActiveEdges<Int>& active) : edges_(edges), active_(active) {}

  // The first row from y on with something to do at all (y itself, or the first row of
  // the next edge after a gap), with the edges dropped and added for it; false when no
  // edge is left by yTo. Returns the next row with something to do in `nextEvent`.
  [[gnu::noinline]] bool At(int64_t& y, int64_t yTo, int64_t& nextEvent) {
    if (y >= nextEnd_) nextEnd_ = active_.DropEndedBefore(y);
    if (active_.Count() == 0) {  // a gap between parts of the polygon: on to the next edge
      if (next_ == edges_.size()) return false;
      y = std::max(y, edges_[next_].yTop);
      if (y > yTo) return false;
    }
    if (y >= nextStart_) {
      for (; next_ < edges_.size() && edges_[next_].yTop <= y; ++next_) {
        if (edges_[next_].yBottom <= y) continue;
        active_.Add(edges_[next_], y);
        nextEnd_ = std::min(nextEnd_, edges_[next_].yBottom);
      }
      nextStart_ = next_ < edges_.size() ? edges_[next_].yTop : INT64_MAX;
    }
    nextEvent = std::min(nextEnd_, nextStart_);
    return true;
  }

 private:
  const std::vector<TableEdge>& edges_;
  ActiveEdges<Int>& active_;
  size_t next_ = 0;                // the first edge of the table not yet added
  int64_t nextEnd_ = INT64_MAX;    // the first row after the end of an active edge
  int64_t nextStart_ = INT64_MIN;  // the first row of the next edge of the table
};

template <size_t Bytes, class Int>
[[gnu::always_inline]] inline void FillRowsWith(Canvas& canvas, const ClipBox& clip,
                                                const std::vector<TableEdge>& edges, ActiveEdges<Int>& active,
                                                int64_t yFrom, int64_t yTo, const FillPattern& pattern,
                                                uint8_t color, uint8_t lineColor, bool linesInside) {
  active.Clear(edges.size());
  // An edge's columns lie between its ends' columns, so a polygon inside the clip box's
  // columns has its outline's pixels looked at no further.
  const int32_t lineLeft = linesInside ? INT32_MIN : clip.left;
  const EdgeLanes<Int> lanes = active.Lanes();
  ParityRow& parity = scratch.parity;
  parity.Reserve(canvas.width);
  PhasedRow phased[8];
  for (size_t row = 0; row < 8; ++row) MakePhasedRow(phased[row], PatternWord(pattern[row], color));
  const uint8_t* const begin = canvas.pixels;
  const uint8_t* const end = canvas.pixels + static_cast<std::ptrdiff_t>(canvas.width) * canvas.height;
  const std::ptrdiff_t width = canvas.width;
  const int32_t left = clip.left, right = clip.right + 1;
  // The rows whose lines from a crossing's to a crossing's never reach past the canvas:
  // at least 63 bytes after its start, and clip.right + 65 before its end.
  const int64_t safeFrom = (63 + width - 1) / width;
  const int64_t safeTo = (static_cast<int64_t>(end - begin) - clip.right - 65) / width;
  EdgeEvents<Int> events(edges, active);
  int64_t nextEvent = yFrom;
  size_t count = 0, uprights = 0;
  uint8_t* pixels = nullptr;
  for (int64_t y = yFrom; y <= yTo; ++y, pixels += width) {
    if (y >= nextEvent) [[unlikely]] {
      if (!events.At(y, yTo, nextEvent)) return;
      count = active.Count();
      uprights = active.Uprights();
      pixels = RowOf(canvas, static_cast<int>(y));
    }
    const int32_t shift = static_cast<int32_t>(reinterpret_cast<uintptr_t>(pixels) & 63);
    uint8_t* const base = pixels - shift;  // bit i of the row is the byte at base + i
    const CrossingRange range = TakeRow<Bytes>(lanes, count, left, right, shift);
    if (range.least < range.greatest) {
      uint64_t* const words = parity.WordsFor(pixels, canvas.width);
      ParityRow::Flip(words, lanes.crossings, count);
      // Through the last crossing's word, which holds nothing inside but may hold its
      // bits, when it starts a line of its own.
      const int first = range.least >> 6, last = range.greatest >> 6;
      const uint8_t* const paint = phased[y & 7].bytes + ((-shift) & 7);  // at the phase of base
      if ((y < safeFrom || y > safeTo) && (base + 64 * first < begin || base + 64 * (last + 1) > end)) [[unlikely]] {
        PaintParityWithin(base, words, range.least, range.greatest, paint);
        words[last] = 0;
      } else {
#ifdef KFR_RASTER_X86
        if constexpr (Bytes == 32) PaintParityAvx2(base, words, first, last, paint);
        else PaintParitySse2(base, words, first, last, paint);
#else
        PaintParity(base, words, first, last, paint);
#endif
      }
    }
    if (uprights > 0) UprightPixels(lanes.columns, uprights, pixels, lineLeft, clip.right, lineColor);
  }
}

// The rows built for every processor, and for those with AVX2, where the edges are
// stepped 32 bytes of lanes at a time and the rows painted 32 bytes a store. The AVX2
// rows are flattened, the painter inlined into them (only a function built for AVX2
// itself may take it in): called, it would have every row's state reloaded after it.
template <class Int>
void FillRows(Canvas& canvas, const ClipBox& clip, const std::vector<TableEdge>& edges, ActiveEdges<Int>& active,
              int64_t yFrom, int64_t yTo, const FillPattern& pattern, uint8_t color, uint8_t lineColor,
              bool linesInside) {
  FillRowsWith<16>(canvas, clip, edges, active, yFrom, yTo, pattern, color, lineColor, linesInside);
}
#ifdef KFR_RASTER_X86
template <class Int>
__attribute__((target("avx2,bmi2"), flatten)) void FillRowsAvx2(Canvas& canvas, const ClipBox& clip,
                                                              const std::vector<TableEdge>& edges,
                                                              ActiveEdges<Int>& active, int64_t yFrom, int64_t yTo,
                                                              const FillPattern& pattern, uint8_t color,
                                                              uint8_t lineColor, bool linesInside) {
  FillRowsWith<32>(canvas, clip, edges, active, yFrom, yTo, pattern, color, lineColor, linesInside);
}
#endif

template <class Int>
void FillRowsHere(bool avx2, Canvas& canvas, const ClipBox& clip, const std::vector<TableEdge>& edges,
                  ActiveEdges<Int>& active, int64_t yFrom, int64_t yTo, const FillPattern& pattern, uint8_t color,
                  uint8_t lineColor, bool linesInside) {
#ifdef KFR_RASTER_X86
  if (avx2) return FillRowsAvx2(canvas, clip, edges, active, yFrom, yTo, pattern, color, lineColor, linesInside);
#else
  (void)avx2;  // only x86-64 has the AVX2 rows
#endif
  FillRows(canvas, clip, edges, active, yFrom, yTo, pattern, color, lineColor, linesInside);
}

// Coordinates within this keep every edge's numbers inside 32 bits.
constexpr int64_t NarrowLimit = int64_t{1} << 28;

}  // namespace

bool ScanFillPolygonBuiltFor(bool avx2, Canvas& canvas, const ClipBox& clip, std::span<const ScreenPoint> points,
                             const FillPattern& pattern, uint8_t color, const uint8_t* lineColor) {
  if (clip.Empty() || points.size() < 3) return false;
  std::vector<TableEdge>& edges = scratch.edges;
  edges.clear();
  int64_t yMin = points[0].y, yMax = points[0].y;
  bool narrow = true, inside = true;
  for (size_t i = 0; i < points.size(); ++i) {
    const ScreenPoint& a = points[i];
    narrow = narrow && a.x > -NarrowLimit && a.x < NarrowLimit && a.y > -NarrowLimit && a.y < NarrowLimit;
    inside = inside && a.x >= clip.left && a.x <= clip.right;
  }
  const bool uprights = lineColor != nullptr && narrow;
  for (size_t i = 0; i < points.size(); ++i) {
    const ScreenPoint& a = points[i];
    const ScreenPoint& b = points[(i + 1) % points.size()];
    yMin = std::min(yMin, a.y);
    yMax = std::max(yMax, a.y);
    if (a.y == b.y) continue;
    const ScreenPoint& top = a.y < b.y ? a : b;
    const ScreenPoint& bottom = a.y < b.y ? b : a;
    edges.push_back({top.y, bottom.y, top.x, bottom.x - top.x, bottom.y - top.y, uprights && UprightEdge(a, b)});
  }
  const int64_t yFrom = std::max<int64_t>(yMin, clip.top);
  const int64_t yTo = std::min<int64_t>(yMax - 1, clip.bottom);
  if (!edges.empty() && yFrom <= yTo) {
    std::sort(edges.begin(), edges.end(), [](const TableEdge& a, const TableEdge& b) { return a.yTop < b.yTop; });
    const uint8_t line = uprights ? *lineColor : 0;
    if (narrow) FillRowsHere(avx2, canvas, clip, edges, scratch.narrow, yFrom, yTo, pattern, color, line, inside);
    else FillRowsHere(avx2, canvas, clip, edges, scratch.wide, yFrom, yTo, pattern, color, line, inside);
  }
  if (!uprights) return false;
  // The upright edges' last pixels, their bottom ends, on rows that the fill's edges
  // leave out.
  for (const TableEdge& e : edges) {
    const int64_t x = e.xTop + e.dx;
    if (e.upright && clip.Contains(x, e.yBottom)) RowOf(canvas, static_cast<int>(e.yBottom))[x] = *lineColor;
  }
  return true;
}

void ScanFillPolygon(Canvas& canvas, const ClipBox& clip, std::span<const ScreenPoint> points,
                     const FillPattern& pattern, uint8_t color) {
  ScanFillPolygonBuiltFor(HasAvx2(), canvas, clip, points, pattern, color);
}

bool ScanFillPolygonAndUprights(Canvas& canvas, const ClipBox& clip, std::span<const ScreenPoint> points,
                                const FillPattern& pattern, uint8_t color, uint8_t lineColor) {
  return ScanFillPolygonBuiltFor(HasAvx2(), canvas, clip, points, pattern, color, &lineColor);
}

}  // namespace bgi::raster
