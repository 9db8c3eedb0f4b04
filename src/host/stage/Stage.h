// The stage between the PC's video and everything that shows or keeps its screen: the
// shown frame, made once per present, and for each consumer what changed since it last
// looked.
//
//   Machine --Present--> Stage::Present(video): the shown frame (one diff, one copy of
//                        what changed) --> each consumer's pending rows grow
//   consumer --Take(id, cursorOn)--> the frame (at that consumer's blink phase) and the
//                        rows and spans that changed since its last Take
//
// The shown frame is the mode's picture in palette indices: the framebuffer in graphics
// modes, the text screen drawn with the PC's 8x16 font (640x400) in text mode, held in
// both phases of the cursor's blink; its palette is the one the monitor shows (the 16
// text colours in text mode, tinted on a monochrome monitor). The text cells and the
// cursor as presented come with it, for consumers that draw text themselves (a
// terminal's cells).
//
// A consumer keeps no copy of the frame and diffs nothing: it maps the spans it is
// given to its own units (cells, tiles, blocks, a bounding box). A consumer that takes
// rarely (a terminal that is behind) gets the union of every change since it last took,
// so it can skip frames and still send the latest whole. With no consumer, Present
// costs nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "host/stage/Look.h"
#include "platform/dos/Video.h"

namespace host::stage {

// Pixels [first, end) of frame row `row`.
struct Span {
  int row = 0;
  int first = 0;
  int end = 0;
  bool operator==(const Span&) const = default;
};

// Widens row `row`'s span, [first[row], end[row]) (none where first >= end), to take in
// [from, to). True when the row had none before, so that a caller keeping a list of the
// rows with spans adds it.
inline bool WidenSpan(std::vector<int>& first, std::vector<int>& end, int row, int from, int to) {
  int& f = first[static_cast<size_t>(row)];
  int& e = end[static_cast<size_t>(row)];
  if (f >= e) {
    f = from;
    e = to;
    return true;
  }
  f = std::min(f, from);
  e = std::max(e, to);
  return false;
}

class ShownFrame {
 public:
  // Graphics: the framebuffer; else the text picture.
  bool Graphics() const { return graphics_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The colours of the frame's indices as the monitor shows them.
  const std::vector<dos::Rgb>& Palette() const { return palette_; }
  // The frame's pixels, row by row, at the cursor's blink phase `cursorOn` (the same
  // either way in graphics, or with the cursor hidden).
  const uint8_t* Pixels(bool cursorOn = true) const {
    return cursorOn || cursorOff_.empty() ? pixels_.data() : cursorOff_.data();
  }
  const uint8_t* Row(int y, bool cursorOn = true) const {
    return Pixels(cursorOn) + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }
  // Text mode with a visible cursor: the frame changes with the blink phase.
  bool Blinks() const { return !cursorOff_.empty(); }

  // The text screen as presented (in graphics: as it stood when graphics began).
  const std::array<dos::TextCell, dos::TextCells>& Cells() const { return cells_; }
  const dos::TextCell& Cell(int column, int row) const {
    return cells_[static_cast<size_t>((row - 1) * dos::TextColumns + (column - 1))];
  }
  const dos::Cursor& CursorState() const { return cursor_; }
  bool MonoText() const { return monoText_; }

  // Bumped by every present that changed what the frame shows.
  uint64_t Generation() const { return generation_; }

 private:
  friend class Stage;
  bool graphics_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<dos::Rgb> palette_;
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> cursorOff_;  // text mode with a visible cursor only
  std::array<dos::TextCell, dos::TextCells> cells_{};
  dos::Cursor cursor_{};
  bool monoText_ = false;
  uint64_t generation_ = 0;
};

// What changed for one consumer since its last Take.
struct Changes {
  // Everything: the first take, a new shape or palette, or Invalidate. `spans` is then
  // empty.
  bool whole = false;
  // Otherwise the changed part of each changed row, top to bottom, one span per row.
  std::vector<Span> spans;
  bool Empty() const { return !whole && spans.empty(); }
  // The smallest rectangle holding every change: x0, y0, x1, y1 (exclusive); the whole
  // frame when `whole`, empty (all 0) when nothing changed.
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const Box&) const = default;
  };
  Box Bounds(int width, int height) const;
};

class Stage {
 public:
  using ConsumerId = int;

  explicit Stage(MonitorChoice monitor = MonitorChoice::Color) : monitor_(monitor) {}

  MonitorChoice Monitor() const { return monitor_; }

  // The PC presents `video`: the frame is brought up to date and every consumer's
  // pending changes grow by what differs. Nothing is done while no consumer has joined.
  void Present(const dos::Video& video);

  // A new consumer; its first Take is whole (and brings the frame up to date from the
  // last video presented, should it join after the first present).
  ConsumerId Join();
  // The changes since the consumer's last Take (or Join), the frame read at blink phase
  // `cursorOn`; the consumer's pending changes are cleared. The result stays valid
  // until the consumer's next Take.
  const Changes& Take(ConsumerId consumer, bool cursorOn = true);
  // The consumer is gone (a recording stopped): its changes are no longer kept.
  void Leave(ConsumerId consumer);
  // The consumer's next Take is whole (its output lost what it showed).
  void Invalidate(ConsumerId consumer);
  // Whether the consumer has anything pending (a Take would not be empty).
  bool Pending(ConsumerId consumer, bool cursorOn = true) const;

  const ShownFrame& Frame() const { return frame_; }
  // The video presented last (null before the first present); for consumers that join late.
  const dos::Video* LastVideo() const { return lastVideo_; }

 private:
  struct Consumer {
    bool active = true;
    bool whole = true;
    bool cursorOn = true;
    std::vector<int> first, end;  // per row; first >= end: nothing pending
    std::vector<int> rows;        // the rows with something pending, in no order
    Changes taken;
  };

  // Copies the new picture over the frame, noting the changed span of each row.
  void Diff(const uint8_t* next, uint8_t* kept);
  void Note(int row, int first, int end);
  void AddCursorRows(Consumer& consumer);

  MonitorChoice monitor_;
  ShownFrame frame_;
  const dos::Video* lastVideo_ = nullptr;
  uint64_t lastVersion_ = 0;
  bool haveFrame_ = false;
  std::vector<Consumer> consumers_;
  // The present's own changes, before they reach the consumers.
  std::vector<int> first_, end_;
  std::vector<int> rows_;
  std::vector<uint8_t> scratch_, scratchOff_;  // the text picture being drawn
  Changes::Box cursor_;  // where the two blink phases differ (text mode), else empty
};

}  // namespace host::stage
