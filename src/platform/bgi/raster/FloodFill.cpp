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
// number of the call that last cleared it: a call clears only the rows it touches, so
// filling a small circle costs the same on any screen size. In a row the bits say where
// the done pixels are 64 at a time and memchr finds the border, so a whole-screen fill
// costs a few passes over each row.
//
// The work list holds row segments to look at: (y, x0, x1). A segment gives every run
// of fillable pixels that starts inside it; each run is widened to the left and right,
// painted, marked, and its rows above and below go on the list.
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/bgi/raster/Canvas.h"
#include "platform/bgi/raster/Clip.h"
#include "platform/bgi/raster/Spans.h"

namespace bgi::raster {

namespace {

struct Segment {
  int y, x0, x1;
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
      call_ = 0;
    }
    if (++call_ == 0) {  // the call numbers went round: forget every old stamp
      std::fill(stamps_.begin(), stamps_.end(), 0);
      call_ = 1;
    }
  }

  // Row y's bits, cleared if this call has not touched the row yet.
  uint64_t* Row(int y) {
    uint64_t* row = bits_.data() + static_cast<size_t>(y) * words_;
    if (stamps_[y] != call_) {
      std::memset(row, 0, static_cast<size_t>(words_) * sizeof(uint64_t));
      stamps_[y] = call_;
    }
    return row;
  }

  std::vector<Segment>& Work() { return work_; }

 private:
  int width_ = -1, height_ = -1, words_ = 0;
  std::vector<uint64_t> bits_;
  std::vector<uint32_t> stamps_;
  uint32_t call_ = 0;
  std::vector<Segment> work_;
};

thread_local DoneMap doneMap;

bool Done(const uint64_t* row, int x) { return (row[x >> 6] >> (x & 63)) & 1; }

// The first x in [x, last] whose bit is clear, or last + 1.
int NextClear(const uint64_t* row, int x, int last) {
  while (x <= last) {
    const uint64_t open = ~row[x >> 6] >> (x & 63);
    if (open != 0) return std::min(last + 1, x + std::countr_zero(open));
    x = (x | 63) + 1;
  }
  return last + 1;
}

// The first x in [x, last] whose bit is set, or last + 1.
int NextSet(const uint64_t* row, int x, int last) {
  while (x <= last) {
    const uint64_t done = row[x >> 6] >> (x & 63);
    if (done != 0) return std::min(last + 1, x + std::countr_zero(done));
    x = (x | 63) + 1;
  }
  return last + 1;
}

void Mark(uint64_t* row, int x0, int x1) {
  for (int x = x0; x <= x1;) {
    const int bit = x & 63;
    const int count = std::min(64 - bit, x1 - x + 1);
    const uint64_t mask = count == 64 ? ~uint64_t{0} : ((uint64_t{1} << count) - 1) << bit;
    row[x >> 6] |= mask;
    x += count;
  }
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
  work.push_back({static_cast<int>(seedY), static_cast<int>(seedX), static_cast<int>(seedX)});

  while (!work.empty()) {
    const Segment segment = work.back();
    work.pop_back();
    const int row = segment.y;
    uint64_t* done = doneMap.Row(row);
    const uint8_t* pixels = RowOf(canvas, row);

    int at = segment.x0;
    while (at <= segment.x1) {
      // The next fillable pixel of the segment.
      at = NextClear(done, at, segment.x1);
      if (at > segment.x1) break;
      if (pixels[at] == border) {
        ++at;
        continue;
      }
      // Widen the run both ways.
      int left = at;
      while (left > area.left && !Done(done, left - 1) && pixels[left - 1] != border) --left;
      const int limit = NextSet(done, at, area.right) - 1;
      const void* wall = std::memchr(pixels + at, border, static_cast<size_t>(limit - at) + 1);
      const int right = wall ? static_cast<int>(static_cast<const uint8_t*>(wall) - pixels) - 1 : limit;

      Mark(done, left, right);
      PatternRun(canvas, row, left, right, state.fillPattern, state.fillColor);
      if (row > area.top) work.push_back({row - 1, left, right});
      if (row < area.bottom) work.push_back({row + 1, left, right});
      at = right + 2;  // right + 1 is the border or done
    }
  }
}

}  // namespace bgi::raster
