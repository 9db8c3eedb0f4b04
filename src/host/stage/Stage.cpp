// The shown frame and its changes (see Stage.h).
#include "host/stage/Stage.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/dos/TextScreen.h"

namespace host::stage {

// Keeps one picture in palette indices in step with the video, and gathers for each consumer which
// part of each row changed. Present compares the new picture with the kept one, collects the
// differences in first_, end_ and rows_, then merges them into the consumers; Take hands a
// consumer its share and clears it. A row stands in a row list exactly while its span is not
// empty, so whoever clears a list must first zero the spans of the rows in it.
Changes::Box Changes::Bounds(int width, int height) const {
  if (whole) return {0, 0, width, height};
  Box box;
  if (spans.empty()) return box;
  // Starts from a real span: the zeros of a default Box would pull x0 and y0 to the frame's
  // corner.
  box = {spans.front().first, spans.front().row, spans.front().end, spans.front().row + 1};
  for (const Span& span : spans) {
    box.x0 = std::min(box.x0, span.first);
    box.x1 = std::max(box.x1, span.end);
    box.y0 = std::min(box.y0, span.row);
    box.y1 = std::max(box.y1, span.row + 1);
  }
  return box;
}

namespace {

// The first and one past the last byte where rows `a` and `b` of `width` differ; false
// when they are the same. Sixteen bytes at a time from either end (eight without SSE2),
// then bytes: the middle of a row is never looked at once both ends are found.
bool ChangedPart(const uint8_t* a, const uint8_t* b, int width, int& first, int& end) {
  // Most rows of a present are as they were: told by memcmp, which compares a row many
  // bytes at a time, before the ends are looked for.
  if (std::memcmp(a, b, static_cast<size_t>(width)) == 0) return false;
  int low = 0;
#if defined(__SSE2__)
  for (; low + 16 <= width; low += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + low));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + low));
    const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    if (same != 0xFFFFu) {
      // Bit i of `same` is set where byte i matches, so the lowest zero bit is the first
      // difference: with the first three bytes equal, ~same ends in 1000 and low grows by 3. The
      // mask is not full here, so the step stays below 16.
      low += std::countr_zero(~same);
      break;
    }
  }
#else
  for (; low + 8 <= width; low += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + low, 8);
    std::memcpy(&y, b + low, 8);
    if (x != y) break;
  }
#endif
  while (low < width && a[low] == b[low]) ++low;
  if (low >= width) return false;
  int high = width;
#if defined(__SSE2__)
  // Stops before a block would reach below `low`; what is left, or a row shorter than a block,
  // goes to the byte loop.
  for (; high - 16 >= low; high -= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + high - 16));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + high - 16));
    const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    if (same != 0xFFFFu) {
      // The highest differing byte: the top zero bit of the 16-bit mask.
      high -= std::countl_zero(static_cast<uint16_t>(~same));
      break;
    }
  }
#else
  for (; high - 8 >= low; high -= 8) {
    uint64_t x, y;
    std::memcpy(&x, a + high - 8, 8);
    std::memcpy(&y, b + high - 8, 8);
    if (x != y) break;
  }
#endif
  while (high > low && a[high - 1] == b[high - 1]) --high;
  // The byte at `low` differs, so `high` stopped at low + 1 or above and the span is not empty.
  first = low;
  end = high;
  return true;
}

}  // namespace

// Expects a span that is not empty: WidenSpan would report an empty one as new each time, and the
// row would be listed twice.
void Stage::Note(int row, int first, int end) {
  if (WidenSpan(first_, end_, row, first, end)) rows_.push_back(row);
}

// Called for either blink phase. Both write into the same row spans, so a reported span covers the
// changes of both pictures, whichever one a consumer reads.
void Stage::Diff(const uint8_t* next, uint8_t* kept) {
  const size_t width = static_cast<size_t>(frame_.width_);
  for (int row = 0; row < frame_.height_; ++row) {
    const uint8_t* in = next + static_cast<size_t>(row) * width;
    uint8_t* was = kept + static_cast<size_t>(row) * width;
    int first = 0, end = 0;
    if (!ChangedPart(in, was, frame_.width_, first, end)) continue;
    std::memcpy(was + first, in + first, static_cast<size_t>(end - first));
    Note(row, first, end);
  }
}

void Stage::Present(const dos::Video& video) {
  // Compared before lastVideo_ is overwritten; version numbers of two different videos say nothing
  // about each other.
  const bool sameVideo = &video == lastVideo_;
  // Remembered even with no consumer, so that Join can present it later. It is a bare pointer: the
  // video has to live as long as that may happen.
  lastVideo_ = &video;
  if (consumers_.empty()) return;
  if (haveFrame_ && sameVideo && video.Version() == lastVersion_) return;
  lastVersion_ = video.Version();

  const bool graphics = video.Graphics() && video.Width() > 0 && video.Height() > 0;
  const int width = graphics ? video.Width() : dos::TextPictureWidth;
  const int height = graphics ? video.Height() : dos::TextPictureHeight;
  std::vector<dos::Rgb> palette = ShownPalette(video, monitor_);
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);

  bool blinks = false;
  Changes::Box cursor;
  if (!graphics) {
    scratch_.resize(size);
    dos::DrawTextPicture(video, scratch_.data(), true);
    const dos::CursorLook look = dos::CursorLookOf(video);
    blinks = look.visible;
    if (blinks) {
      scratchOff_.resize(size);
      dos::DrawTextPicture(video, scratchOff_.data(), false);
      // The rows of the cell where the phases differ.
      const int cellTop = (look.row - 1) * dos::TextCellHeight;
      // The cursor's row and column count from 1: with cells 8 pixels wide, column 3 covers x from
      // 16 up to 24.
      const int left = (look.column - 1) * dos::TextCellWidth;
      cursor = {left, cellTop, left + dos::TextCellWidth, cellTop + dos::TextCellHeight};
    }
  }

  // The palette's size is part of the shape because the recolouring below indexes the old and new
  // palettes side by side.
  const bool sameShape = haveFrame_ && graphics == frame_.graphics_ && width == frame_.width_ &&
                         height == frame_.height_ && palette.size() == frame_.palette_.size();
  // These are copied even when no pixel turns out to differ, so they can change without a new
  // generation.
  frame_.cells_ = video.Cells();
  frame_.cursor_ = video.CursorState();
  frame_.monoText_ = video.MonoText();
  const uint8_t* next = graphics ? video.Pixels() : scratch_.data();
  if (!sameShape) {
    frame_.graphics_ = graphics;
    frame_.width_ = width;
    frame_.height_ = height;
    frame_.palette_ = std::move(palette);
    frame_.pixels_.assign(next, next + size);
    if (blinks) {
      frame_.cursorOff_ = scratchOff_;
    } else {
      frame_.cursorOff_.clear();
    }
    first_.assign(static_cast<size_t>(height), 0);
    end_.assign(static_cast<size_t>(height), 0);
    rows_.clear();
    cursor_ = cursor;
    haveFrame_ = true;
    ++frame_.generation_;
    // Consumers that have left are resized too. Pending spans of the old shape mean nothing in the
    // new one, and later presents index these arrays by row.
    for (Consumer& consumer : consumers_) {
      consumer.whole = true;
      consumer.first.assign(static_cast<size_t>(height), 0);
      consumer.end.assign(static_cast<size_t>(height), 0);
      consumer.rows.clear();
    }
    return;
  }

  // The cursor starting or stopping to show: the off phase begins as what that phase
  // showed until now, or ends by showing the on phase's picture.
  if (blinks && !frame_.Blinks()) frame_.cursorOff_ = frame_.pixels_;
  // Read before cursorOff_ is cleared below, as Blinks() is answered from it.
  const bool stopsBlinking = !blinks && frame_.Blinks();
  Diff(next, frame_.pixels_.data());
  if (blinks) Diff(scratchOff_.data(), frame_.cursorOff_.data());
  // A consumer that last read the off phase has a picture without the cursor; comparing with that
  // picture reports what it must redraw.
  if (stopsBlinking) {
    Diff(next, frame_.cursorOff_.data());
    frame_.cursorOff_.clear();
  }
  if (palette != frame_.palette_) {
    // New colours for some indices: the pixels of those indices change, nothing else.
    std::array<bool, 256> recoloured{};
    for (size_t i = 0; i < palette.size() && i < recoloured.size(); ++i) recoloured[i] = palette[i] != frame_.palette_[i];
    frame_.palette_ = std::move(palette);
    for (bool phaseOff : {false, true}) {
      if (phaseOff && !blinks) break;
      const uint8_t* pixels = phaseOff ? frame_.cursorOff_.data() : frame_.pixels_.data();
      for (int row = 0; row < height; ++row) {
        const uint8_t* line = pixels + static_cast<size_t>(row) * static_cast<size_t>(width);
        // An empty span until a recoloured pixel is met: hits at x = 5 and x = 9 give [5, 10).
        int first = width, end = 0;
        for (int x = 0; x < width; ++x) {
          if (!recoloured[line[x]]) continue;
          first = std::min(first, x);
          end = x + 1;
        }
        if (first < end) Note(row, first, end);
      }
    }
  }
  cursor_ = cursor;
  if (rows_.empty()) return;
  ++frame_.generation_;
  for (Consumer& consumer : consumers_) {
    // A consumer due a whole frame needs no spans. For the others spans join across presents: [10,
    // 20) and later [40, 50) in one row become [10, 50).
    if (consumer.whole || !consumer.active) continue;
    for (int row : rows_) {
      const size_t r = static_cast<size_t>(row);
      if (WidenSpan(consumer.first, consumer.end, row, first_[r], end_[r])) consumer.rows.push_back(row);
    }
  }
  for (int row : rows_) first_[static_cast<size_t>(row)] = end_[static_cast<size_t>(row)] = 0;
  rows_.clear();
}

// The id is an index into consumers_. Leave keeps the slot, so ids given out earlier stay right.
Stage::ConsumerId Stage::Join() {
  consumers_.emplace_back();
  Consumer& consumer = consumers_.back();
  consumer.first.assign(static_cast<size_t>(frame_.height_), 0);
  consumer.end.assign(static_cast<size_t>(frame_.height_), 0);
  // Without a frame the arrays above have no rows; this present, or the first one to come, gives
  // them their height.
  if (!haveFrame_ && lastVideo_) Present(*lastVideo_);
  return static_cast<ConsumerId>(consumers_.size() - 1);
}

// A flip of the blink phase changes no kept pixels, so Present cannot report it; the cursor's cell
// is added here instead.
void Stage::AddCursorRows(Consumer& consumer) {
  for (int row = cursor_.y0; row < cursor_.y1; ++row) {
    if (WidenSpan(consumer.first, consumer.end, row, cursor_.x0, cursor_.x1)) consumer.rows.push_back(row);
  }
}

const Changes& Stage::Take(ConsumerId id, bool cursorOn) {
  Consumer& consumer = consumers_[static_cast<size_t>(id)];
  Changes& taken = consumer.taken;
  taken.spans.clear();
  // Before there is a frame the result is empty and the consumer's own flag stays set, so the
  // first Take with a frame is still whole.
  taken.whole = consumer.whole && haveFrame_;
  if (!haveFrame_) return taken;
  // Both phases look alike now, so asking for the other one must not count as a flip.
  if (!frame_.Blinks()) cursorOn = true;
  if (!taken.whole && cursorOn != consumer.cursorOn && !cursor_.Empty()) AddCursorRows(consumer);
  consumer.cursorOn = cursorOn;
  consumer.whole = false;
  if (!taken.whole) {
    // In order already unless changes of several presents were gathered.
    if (!std::is_sorted(consumer.rows.begin(), consumer.rows.end())) std::sort(consumer.rows.begin(), consumer.rows.end());
    taken.spans.reserve(consumer.rows.size());
    for (int row : consumer.rows) {
      const size_t r = static_cast<size_t>(row);
      taken.spans.push_back({row, consumer.first[r], consumer.end[r]});
    }
  }
  for (int row : consumer.rows) consumer.first[static_cast<size_t>(row)] = consumer.end[static_cast<size_t>(row)] = 0;
  consumer.rows.clear();
  return taken;
}

// Present skips the consumer from here on, and its slot is not given to a later Join.
void Stage::Leave(ConsumerId id) {
  Invalidate(id);
  consumers_[static_cast<size_t>(id)].active = false;
}

// Pending rows are dropped because the whole frame covers them, and Present adds none until a Take
// clears the flag.
void Stage::Invalidate(ConsumerId id) {
  Consumer& consumer = consumers_[static_cast<size_t>(id)];
  consumer.whole = true;
  for (int row : consumer.rows) consumer.first[static_cast<size_t>(row)] = consumer.end[static_cast<size_t>(row)] = 0;
  consumer.rows.clear();
}

// Foretells Take without changing anything: a different phase counts only while the frame blinks.
bool Stage::Pending(ConsumerId id, bool cursorOn) const {
  const Consumer& consumer = consumers_[static_cast<size_t>(id)];
  if (!haveFrame_) return false;
  if (consumer.whole || !consumer.rows.empty()) return true;
  return frame_.Blinks() && cursorOn != consumer.cursorOn;
}

}  // namespace host::stage
