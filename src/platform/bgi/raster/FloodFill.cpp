// FloodFillArea: a span flood fill. It fills the 4-connected region around the seed
// whose pixels are not the border colour, inside the clip box, in the fill pattern.
//
// Which pixels are done is kept in a bitmap of its own, not read back from the screen:
// the fill may paint the border colour itself (fill colour == border) or colour 0 (the
// pattern's 0 bits), and the region must still come out exactly. A pixel is fillable
// when its bit is clear and its colour is not the border's; the pixels still to do
// keep their colours, since only pixels whose bit is set are painted.
//
// The bitmap belongs to the thread and lives from call to call. Each row carries the
// number of the call that last cleared it and the words that a call marked: a call
// clears only those words of the rows it touches, and scans a row only up to the border,
// so filling a small circle costs the same on any screen size. In a row the bits say where
// the done pixels are 64 at a time and memchr finds the border, so a whole-screen fill
// costs a few passes over each row.
//
// The work list holds row segments to look at: (y, x0, x1). A segment gives every run
// of fillable pixels that starts inside it; each run is widened to the left and right,
// painted, marked, and its rows above and below go on the list: onwards in full, back
// towards the row it was found from only where it reaches past the run there, so an
// open area costs one look at each row.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"
#include "platform/bgi/raster/Spans.h"

namespace bgi::raster {

namespace {

// Row y, columns x0..x1, found from the run x0..x1 of row y - dir (dir 0: the seed).
struct Segment {
  int y, x0, x1, dir;
};

class DoneMap {
 public:
  // Makes room for the canvas and starts a new call: every row reads as all clear.
  void Begin(int width, int height) {
    if (width != width_ || height != height_) {
      width_ = width;
      height_ = height;
      words_ = (width + 63) / 64;
      bits_.assign(static_cast<size_t>(words_) * height, 0);
      stamps_.assign(static_cast<size_t>(height), 0);
      marked_.assign(static_cast<size_t>(height), Marked{});
      call_ = 0;
    }
    if (++call_ == 0) {  // the call numbers went round: forget every old stamp
      std::fill(stamps_.begin(), stamps_.end(), 0);
      std::fill(bits_.begin(), bits_.end(), 0);
      std::fill(marked_.begin(), marked_.end(), Marked{});
      call_ = 1;
    }
  }

  // Row y's bits, cleared if this call has not touched the row yet: only the words that
  // an earlier call marked, so that the cost follows the filled area, not the screen.
  uint64_t* Row(int y, bool& fresh) {
    uint64_t* row = bits_.data() + static_cast<size_t>(y) * words_;
    fresh = stamps_[y] != call_;
    if (fresh) {
      Marked& marked = marked_[y];
      if (marked.first <= marked.last) {
        std::memset(row + marked.first, 0, static_cast<size_t>(marked.last - marked.first + 1) * sizeof(uint64_t));
      }
      marked = Marked{};
      stamps_[y] = call_;
    }
    return row;
  }

  // Sets the bits x0..x1 of row y, which Row(y) has cleared for this call.
  void Mark(int y, uint64_t* row, int x0, int x1) {
    const int first = x0 >> 6, last = x1 >> 6;
    Marked& marked = marked_[y];
    marked.first = std::min(marked.first, first);
    marked.last = std::max(marked.last, last);
    const uint64_t head = ~uint64_t{0} << (x0 & 63);
    const uint64_t tail = ~uint64_t{0} >> (63 - (x1 & 63));
    if (first == last) {
      row[first] |= head & tail;
      return;
    }
    row[first] |= head;
    for (int word = first + 1; word < last; ++word) row[word] = ~uint64_t{0};
    row[last] |= tail;
  }

  std::vector<Segment>& Work() { return work_; }

 private:
  // The words of a row that may hold set bits; none when first > last.
  struct Marked {
    int first = INT32_MAX, last = -1;
  };
  int width_ = -1, height_ = -1, words_ = 0;
  std::vector<uint64_t> bits_;
  std::vector<uint32_t> stamps_;
  std::vector<Marked> marked_;
  uint32_t call_ = 0;
  std::vector<Segment> work_;
};

thread_local DoneMap doneMap;

bool Done(const uint64_t* row, int x) { return (row[x >> 6] >> (x & 63)) & 1; }

// Paints whole blocks of 64 pixels from x on, the last ending by `end` (excluded), as
// long as a block holds no border pixel; returns where it stopped. Each block is
// compared and then stored whole, so a row costs about what memset does, and every block
// is read before it is written, so the paint may be the border colour.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// A block's border pixels, as bytes of all ones.
__attribute__((target("avx2"))) inline __m256i WallsAvx2(const uint8_t* at, __m256i walls) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
  return _mm256_or_si256(_mm256_cmpeq_epi8(a, walls), _mm256_cmpeq_epi8(b, walls));
}

__attribute__((target("avx2"))) inline void PaintAvx2(uint8_t* at, __m256i pixels) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), pixels);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + 32), pixels);
}

__attribute__((target("avx2"))) int PaintBlocksAvx2(uint8_t* row, int x, int end, uint8_t border, uint64_t paint) {
  const __m256i walls = _mm256_set1_epi8(static_cast<char>(border));
  const __m256i pixels = _mm256_set1_epi64x(static_cast<long long>(paint));
  for (; x + 128 <= end; x += 128) {  // two blocks a step, one test for both
    const __m256i hit = _mm256_or_si256(WallsAvx2(row + x, walls), WallsAvx2(row + x + 64, walls));
    if (!_mm256_testz_si256(hit, hit)) break;
    PaintAvx2(row + x, pixels);
    PaintAvx2(row + x + 64, pixels);
  }
  for (; x + 64 <= end; x += 64) {
    const __m256i hit = WallsAvx2(row + x, walls);
    if (!_mm256_testz_si256(hit, hit)) break;
    PaintAvx2(row + x, pixels);
  }
  return x;
}

int PaintBlocksSse2(uint8_t* row, int x, int end, uint8_t border, uint64_t paint) {
  const __m128i walls = _mm_set1_epi8(static_cast<char>(border));
  const __m128i pixels = _mm_set1_epi64x(static_cast<long long>(paint));
  for (; x + 64 <= end; x += 64) {
    __m128i hit = _mm_setzero_si128();
    for (int k = 0; k < 64; k += 16) {
      hit = _mm_or_si128(hit, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + k)), walls));
    }
    if (_mm_movemask_epi8(hit) != 0) break;
    for (int k = 0; k < 64; k += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x + k), pixels);
  }
  return x;
}

const bool HasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

int PaintBlocks(uint8_t* row, int x, int end, uint8_t border, uint64_t paint) {
  return HasAvx2 ? PaintBlocksAvx2(row, x, end, border, paint) : PaintBlocksSse2(row, x, end, border, paint);
}
#else
int PaintBlocks(uint8_t*, int x, int, uint8_t, uint64_t) { return x; }  // memchr does it all
#endif

// Paints pixels at, at + 1, ... up to `limit` in the pattern row `word` until one is the
// border; returns the last one painted (at - 1 when `at` is the border). The blocks
// start at `at`, 64 apart, so they all take the pattern at one phase.
int PaintToBorder(uint8_t* row, int at, int limit, uint8_t border, uint64_t word) {
  const int x = PaintBlocks(row, at, limit + 1, border, AtPhase(word, at));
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
int NextClear(const uint64_t* row, int x, int last) { return NextWith<0>(row, x, last); }
int NextSet(const uint64_t* row, int x, int last) { return NextWith<1>(row, x, last); }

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
  work.push_back({static_cast<int>(seedY), static_cast<int>(seedX), static_cast<int>(seedX), 0});

  while (!work.empty()) {
    const Segment segment = work.back();
    work.pop_back();
    const int row = segment.y;
    bool fresh = false;  // no pixel of the row is done yet
    uint64_t* done = doneMap.Row(row, fresh);
    uint8_t* pixels = RowOf(canvas, row);
    const uint64_t word = PatternWord(state.fillPattern[row & 7], state.fillColor);
    // The row onwards comes next: its first lines are on their way while this one is
    // painted, and the processor's prefetcher follows on from them.
    if (segment.dir != 0 && row + 2 * segment.dir >= area.top && row + 2 * segment.dir <= area.bottom) {
      const uint8_t* ahead = pixels + static_cast<std::ptrdiff_t>(2 * segment.dir) * canvas.width + segment.x0;
      __builtin_prefetch(ahead, 1);
      __builtin_prefetch(ahead + 64, 1);
      __builtin_prefetch(ahead + 128, 1);
    }

    int at = segment.x0;
    while (at <= segment.x1) {
      // The next fillable pixel of the segment.
      at = NextClear(done, at, segment.x1);
      if (at > segment.x1) break;
      if (pixels[at] == border) {  // a wall: skip it whole (its pixels are never done)
        while (++at <= segment.x1 && pixels[at] == border) {
        }
        continue;
      }
      // Widen the run both ways: to the left pixel by pixel (a run found from a row
      // above or below mostly starts at its wall), to the right up to the first done
      // pixel and painted on the way, up to the border. In a row not touched yet the
      // pixels of this segment's earlier runs are all to the left, so none is done.
      int left = at;
      while (left > area.left && !Done(done, left - 1) && pixels[left - 1] != border) --left;
      const int limit = fresh ? area.right : NextSet(done, at, area.right) - 1;
      const int right = PaintToBorder(pixels, at, limit, border, word);
      if (left < at) WordRun(pixels, left, at - 1, word);

      doneMap.Mark(row, done, left, right);
      // Onwards, the whole run; back towards the row it came from, only the parts beyond
      // that row's run, which is done already.
      auto push = [&](int y, int x0, int x1, int dir) {
        if (y >= area.top && y <= area.bottom && x0 <= x1) work.push_back({y, x0, x1, dir});
      };
      if (segment.dir == 0) {
        push(row - 1, left, right, -1);
        push(row + 1, left, right, 1);
      } else {
        push(row + segment.dir, left, right, segment.dir);
        push(row - segment.dir, left, segment.x0 - 1, -segment.dir);
        push(row - segment.dir, segment.x1 + 1, right, -segment.dir);
      }
      at = right + 2;  // right + 1 is the border or done
    }
  }
}

}  // namespace bgi::raster
