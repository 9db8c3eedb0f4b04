// FloodFillArea: a span flood fill. It fills the 4-connected region around the seed
// whose pixels are not the border colour, inside the clip box, in the fill pattern.
//
// Which pixels are done is kept apart from the screen, not read back from it: the fill
// may paint the border colour itself (fill colour == border) or colour 0 (the pattern's
// 0 bits), and the region must still come out exactly. A pixel is fillable when it is
// not done and its colour is not the border's; the pixels still to do keep their
// colours, since only done pixels are painted.
//
// A row's done pixels are mostly one run, so a row keeps that run as its two ends, and
// only a second run turns it into a bitmap, 64 pixels a word. The rows belong to the
// thread and live from call to call: each carries the number of the call that last
// touched it, and a row from an earlier call reads as nothing done; its bitmap, when
// one is needed again, is cleared only in the words an earlier call set. So filling a
// small circle costs the same on any screen size, and an open area costs one pass of
// wide compares and stores over each row (PaintToBorder), about what memset does.
//
// The work list holds row segments to look at: (y, x0, x1). A segment gives every run
// of fillable pixels that starts inside it; each run is widened to the left and right,
// painted, marked, and its rows above and below go on the list: onwards in full, back
// towards the row it was found from only where it reaches past the run there, so an
// open area costs one look at each row.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/bgi/raster/Blocks.h"
#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"
#include "platform/bgi/raster/Spans.h"

namespace bgi::raster {

namespace {

// Row y, columns x0..x1, found from the run x0..x1 of row y - dir (dir 0: the seed).
struct Segment {
  int y, x0, x1, dir;
};

// Paints pixels at, at + 1, ... up to `limit` in the pattern row `word` until one is the
// border; returns the last one painted (at - 1 when `at` is the border). The blocks
// start at `at`, 64 apart, so they all take the pattern at one phase.
int PaintToBorder(uint8_t* row, int at, int limit, uint8_t border, uint64_t word) {
  const int x = PaintBlocks(row, at, limit + 1, border, AtPhase(word, at));
  if (x > limit) return limit;
  const void* wall = std::memchr(row + x, border, static_cast<size_t>(limit - x) + 1);
  const int last = wall ? static_cast<int>(static_cast<const uint8_t*>(wall) - row) - 1 : limit;
  if (x <= last) WordRun(row, x, last, word);
  return last;
}

// The first x in [x, last] whose bit is clear (want == 0) or set (want == 1), or
// last + 1: a partial first word, then whole words.
template <int want>
int NextWith(const uint64_t* row, int x, int last) {
  if (x > last) return last + 1;
  int word = x >> 6;
  const int lastWord = last >> 6;
  uint64_t bits = (want ? row[word] : ~row[word]) & (~uint64_t{0} << (x & 63));
  while (bits == 0) {
    if (++word > lastWord) return last + 1;
    bits = want ? row[word] : ~row[word];
  }
  return std::min(last + 1, (word << 6) + std::countr_zero(bits));
}

// n words of all ones, four at a time, the last four overlapping the ones before (a
// plain loop would become a call of memset, which costs more than the 16 words of a
// 1024-pixel row).
inline void FillWords(uint64_t* words, int n) {
  typedef uint64_t Quad __attribute__((vector_size(32)));
  const Quad ones{~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}};
  if (n < 4) {  // three stores cover 1, 2 or 3 words
    if (n == 0) return;
    words[0] = words[n / 2] = words[n - 1] = ~uint64_t{0};
    return;
  }
  for (int i = 0; i + 4 < n; i += 4) std::memcpy(words + i, &ones, sizeof ones);
  std::memcpy(words + n - 4, &ones, sizeof ones);
}

// Sets bits x0..x1 of a row's bitmap.
void SetBits(uint64_t* bits, int x0, int x1) {
  const int first = x0 >> 6, last = x1 >> 6;
  const uint64_t head = ~uint64_t{0} << (x0 & 63);
  const uint64_t tail = ~uint64_t{0} >> (63 - (x1 & 63));
  if (first == last) {
    bits[first] |= head & tail;
    return;
  }
  bits[first] |= head;
  FillWords(bits + first + 1, last - first - 1);
  bits[last] |= tail;
}

// What is done of one row in this call: nothing, one run lo..hi, or a bitmap.
struct RowState {
  uint32_t call = 0;          // the call that last touched the row
  bool bitmap = false;        // the bitmap holds this call's done pixels
  int lo = 0, hi = -1;        // else the one run done (none when lo > hi)
  int dirtyFirst = INT_MAX;   // the bitmap's words that may hold set bits, from any call
  int dirtyLast = -1;
};

// One row's done pixels, for the segments of a call.
class DoneRow {
 public:
  DoneRow(RowState& state, uint64_t* bits) : state_(state), bits_(bits) {}

  bool Done(int x) const {
    if (!state_.bitmap) return x >= state_.lo && x <= state_.hi;
    return (bits_[x >> 6] >> (x & 63)) & 1;
  }
  // The first x in [x, last] not done, or last + 1.
  int NextClear(int x, int last) const {
    if (!state_.bitmap) return x >= state_.lo && x <= state_.hi ? std::min(state_.hi, last) + 1 : x;
    return NextWith<0>(bits_, x, last);
  }
  // The first x in [x, last] done, or last + 1.
  int NextSet(int x, int last) const {
    if (!state_.bitmap) {
      const int from = std::max(x, state_.lo);
      return from <= state_.hi && from <= last ? from : last + 1;
    }
    return NextWith<1>(bits_, x, last);
  }
  // How far left of x a run may reach at most without meeting a done pixel, when the
  // row's done pixels are one run; else `left` itself, and every pixel must be asked.
  int LeftLimit(int x, int left) const {
    if (state_.bitmap) return left;
    return state_.lo <= state_.hi && state_.hi < x ? std::max(left, state_.hi + 1) : left;
  }
  bool IsBitmap() const { return state_.bitmap; }

  // Marks x0..x1 done; none of them is yet.
  void Mark(int x0, int x1) {
    if (!state_.bitmap && state_.lo > state_.hi) {  // the row's first run
      state_.lo = x0;
      state_.hi = x1;
      return;
    }
    MarkInBitmap(x0, x1);
  }

 private:
  void MarkInBitmap(int x0, int x1) {
    if (!state_.bitmap) {
      // A second run: the bitmap, cleared where an earlier call left bits, takes both.
      for (int word = state_.dirtyFirst; word <= state_.dirtyLast; ++word) bits_[word] = 0;
      state_.dirtyFirst = INT_MAX;
      state_.dirtyLast = -1;
      state_.bitmap = true;
      MarkInBitmap(state_.lo, state_.hi);
    }
    state_.dirtyFirst = std::min(state_.dirtyFirst, x0 >> 6);
    state_.dirtyLast = std::max(state_.dirtyLast, x1 >> 6);
    SetBits(bits_, x0, x1);
  }

  RowState& state_;
  uint64_t* bits_;
};

class DoneMap {
 public:
  // Makes room for the canvas and starts a new call: every row reads as nothing done.
  void Begin(int width, int height) {
    if (width != width_ || height != height_) {
      width_ = width;
      height_ = height;
      words_ = (width + 63) / 64;
      bits_.assign(static_cast<size_t>(words_) * height, 0);
      rows_.assign(static_cast<size_t>(height), RowState{});
      call_ = 0;
    }
    if (++call_ == 0) {  // the call numbers went round: forget every old row
      std::fill(bits_.begin(), bits_.end(), 0);
      std::fill(rows_.begin(), rows_.end(), RowState{});
      call_ = 1;
    }
  }

  // Row y, as nothing done if an earlier call last touched it.
  DoneRow Row(int y) {
    RowState& state = rows_[y];
    if (state.call != call_) {
      state.call = call_;
      state.bitmap = false;
      state.lo = 0;
      state.hi = -1;
    }
    return DoneRow(state, bits_.data() + static_cast<size_t>(y) * words_);
  }

  // How many rows from y on (dir 1) or back (dir -1), up to `last`, this call has not
  // touched: a long run stops before rows already done rather than paint them again.
  int UntouchedRows(int y, int dir, int last) const {
    int rows = 0;
    for (int r = y; (dir > 0 ? r <= last : r >= last) && rows_[r].call != call_; r += dir) ++rows;
    return rows;
  }
  // Rows y, y + dir, ... (`count` of them, untouched) done from 0 to `right`.
  void MarkWholeRows(int y, int dir, int count, int right) {
    for (int i = 0; i < count; ++i, y += dir) {
      RowState& state = rows_[y];
      state.call = call_;
      state.bitmap = false;
      state.lo = 0;
      state.hi = right;
    }
  }

  std::vector<Segment>& Work() { return work_; }

 private:
  int width_ = -1, height_ = -1, words_ = 0;
  std::vector<uint64_t> bits_;
  std::vector<RowState> rows_;
  uint32_t call_ = 0;
  std::vector<Segment> work_;
};

thread_local DoneMap doneMap;

// The leftmost pixel of the run through `at`: it reaches left down to `limit` (which
// DoneRow::LeftLimit gives) unless it meets the border or, in a bitmap row, a done pixel.
// In a row without a bitmap no pixel down to `limit` is done, and memrchr looks for the
// border many pixels at a time.
int WidenLeft(const uint8_t* pixels, int at, int limit, uint8_t border, const DoneRow& done) {
  if (at <= limit) return at;
  if (!done.IsBitmap()) {
#ifdef __GLIBC__
    const void* wall = memrchr(pixels + limit, border, static_cast<size_t>(at - limit));
    return wall ? static_cast<int>(static_cast<const uint8_t*>(wall) - pixels) + 1 : limit;
#else
    int left = at;
    while (left > limit && pixels[left - 1] != border) --left;
    return left;
#endif
  }
  int left = at;
  while (left > limit && !done.Done(left - 1) && pixels[left - 1] != border) --left;
  return left;
}

}  // namespace

void FloodFillArea(Canvas& canvas, const DrawState& state, int x, int y, uint8_t border) {
  const ClipBox clip = ClipBoxOf(canvas, state.view);
  const int64_t seedX = MapX(state.view, x), seedY = MapY(state.view, y);
  // The flood never leaves the viewport, clipped or not.
  ClipBox area = clip;
  area.left = std::max(area.left, state.view.left);
  area.top = std::max(area.top, state.view.top);
  area.right = std::min(area.right, state.view.right);
  area.bottom = std::min(area.bottom, state.view.bottom);
  if (area.Empty() || !area.Contains(seedX, seedY)) return;
  if (RowOf(canvas, static_cast<int>(seedY))[seedX] == border) return;

  doneMap.Begin(canvas.width, canvas.height);
  std::vector<Segment>& work = doneMap.Work();
  work.clear();
  auto push = [&](int y, int x0, int x1, int dir) {
    if (y >= area.top && y <= area.bottom && x0 <= x1) work.push_back({y, x0, x1, dir});
  };

  // A fill of one colour over the canvas's whole width: a segment of a whole row, found
  // from a whole row, goes on over the rows ahead as one long run, for the rows lie one
  // after another in memory: the blocks painted up to the first border make whole rows
  // done, and the row it stops in is taken row by row, its painted part read as the
  // fill colour, which is not the border.
  const uint64_t paint = PatternWord(state.fillPattern[0], state.fillColor);
  bool oneColour = paint == 0x0101010101010101ull * static_cast<uint8_t>(paint) && static_cast<uint8_t>(paint) != border;
  for (int r = 1; r < 8; ++r) oneColour = oneColour && PatternWord(state.fillPattern[r], state.fillColor) == paint;
  const bool wholeRows = oneColour && area.left == 0 && area.right == canvas.width - 1 &&
                         static_cast<int64_t>(canvas.width) * canvas.height <= INT_MAX;

  // The segment onwards of a segment's last run is taken next, without the work list:
  // the order does not change which pixels are filled, and an open area goes row after
  // row without a push or a pop.
  Segment segment{static_cast<int>(seedY), static_cast<int>(seedX), static_cast<int>(seedX), 0};
  for (;;) {
    if (wholeRows && segment.dir != 0 && segment.x0 == area.left && segment.x1 == area.right) {
      const int width = canvas.width;
      const int rows = doneMap.UntouchedRows(segment.y, segment.dir, segment.dir > 0 ? area.bottom : area.top);
      int whole = 0;
      if (segment.dir > 0) {
        whole = PaintBlocks(RowOf(canvas, segment.y), 0, rows * width, border, paint) / width;
      } else if (rows > 0) {
        uint8_t* const first = RowOf(canvas, segment.y - rows + 1);
        whole = (rows * width - PaintBlocksBack(first, 0, rows * width, border, paint)) / width;
      }
      doneMap.MarkWholeRows(segment.y, segment.dir, whole, area.right);
      segment.y += whole * segment.dir;
      if (segment.y < area.top || segment.y > area.bottom) {
        if (work.empty()) break;
        segment = work.back();
        work.pop_back();
        continue;
      }
    }
    const int row = segment.y;
    DoneRow done = doneMap.Row(row);
    uint8_t* pixels = RowOf(canvas, row);
    const uint64_t word = PatternWord(state.fillPattern[row & 7], state.fillColor);

    bool onwards = false;  // `next` holds the segment onwards of the last run
    Segment next{};
    int at = segment.x0;
    while (at <= segment.x1) {
      // The next fillable pixel of the segment.
      at = done.NextClear(at, segment.x1);
      if (at > segment.x1) break;
      if (pixels[at] == border) {  // a wall: skip it whole (its pixels are never done)
        while (++at <= segment.x1 && pixels[at] == border) {
        }
        continue;
      }
      // Widen the run both ways: to the left pixel by pixel (a run found from a row
      // above or below mostly starts at its wall), to the right up to the first done
      // pixel and painted on the way, up to the border.
      const int left = WidenLeft(pixels, at, done.LeftLimit(at, area.left), border, done);
      const int limit = done.NextSet(at, area.right) - 1;
      const int right = PaintToBorder(pixels, at, limit, border, word);
      if (left < at) WordRun(pixels, left, at - 1, word);
      done.Mark(left, right);

      // Onwards, the whole run; back towards the row it came from, only the parts beyond
      // that row's run, which is done already.
      if (onwards) push(next.y, next.x0, next.x1, next.dir);
      if (segment.dir == 0) {
        push(row - 1, left, right, -1);
        next = {row + 1, left, right, 1};
      } else {
        push(row - segment.dir, left, segment.x0 - 1, -segment.dir);
        push(row - segment.dir, segment.x1 + 1, right, -segment.dir);
        next = {row + segment.dir, left, right, segment.dir};
      }
      onwards = next.y >= area.top && next.y <= area.bottom;
      at = right + 2;  // right + 1 is the border or done
    }

    if (onwards) {
      segment = next;
    } else if (!work.empty()) {
      segment = work.back();
      work.pop_back();
    } else {
      break;
    }
  }
}

}  // namespace bgi::raster
