// The window's changed rectangles and pixels from the stage (see PlacedFrame.h).
#include "host/window/PlacedFrame.h"

#include <algorithm>

namespace host::window {

void PlacedFrame::Join(host::stage::Stage& stage) {
  stage_ = &stage;
  consumer_ = stage.Join();
}

void PlacedFrame::Update(Size room, bool cursorOn) {
  changed_.clear();
  if (!stage_) return;
  const host::stage::Changes& changes = stage_->Take(consumer_, cursorOn);
  const host::stage::ShownFrame& frame = stage_->Frame();
  cursorOn_ = cursorOn;
  if (frame.Width() <= 0 || frame.Height() <= 0) {
    place_ = {};
    return;
  }
  const Rect place = host::stage::PlacePicture(frame.Width(), room.width, room.height).rect;
  if (place.Empty()) {
    place_ = {};
    return;
  }
  const bool reshaped = scaler_.SourceWidth() != frame.Width() || scaler_.SourceHeight() != frame.Height() ||
                        scaler_.DestWidth() != place.width || scaler_.DestHeight() != place.height;
  if (reshaped) scaler_ = host::stage::Scaler(frame.Width(), frame.Height(), place.width, place.height);
  if (reshaped || place != place_) {
    changed_.push_back({0, 0, place.width, place.height});
  } else {
    Gather(changes);
  }
  place_ = place;
}

void PlacedFrame::Gather(const host::stage::Changes& changes) {
  if (changes.whole) {
    changed_.push_back({0, 0, scaler_.DestWidth(), scaler_.DestHeight()});
    return;
  }
  bands_.resize(static_cast<size_t>(scaler_.DestHeight() / BandRows + 1));
  reached_.clear();
  for (const host::stage::Span& span : changes.spans) {
    const Rect reach = scaler_.Reach(span.first, span.row, span.end, span.row + 1);
    if (reach.Empty()) continue;
    // A span's reach is a row or a few; where it crosses a band's edge each band takes its part.
    for (int y = reach.y; y < reach.y + reach.height;) {
      const int band = y / BandRows;
      const int end = std::min(reach.y + reach.height, (band + 1) * BandRows);
      Band& b = bands_[static_cast<size_t>(band)];
      if (b.x1 <= b.x0) {
        b = {reach.x, reach.x + reach.width, y, end};
        reached_.push_back(band);
      } else {
        b = {std::min(b.x0, reach.x), std::max(b.x1, reach.x + reach.width), std::min(b.y0, y), std::max(b.y1, end)};
      }
      y = end;
    }
  }
  // Spans come top to bottom, but a span's reach may begin in the band before the last.
  std::sort(reached_.begin(), reached_.end());
  for (const int band : reached_) {
    Band& b = bands_[static_cast<size_t>(band)];
    const Rect rect{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
    b = {};
    if (!changed_.empty()) {
      // The band below the last rectangle joins it when the rectangle around both holds
      // at most an eighth more than the two: a filled shape stays one rectangle, and its
      // rows are scaled once.
      Rect& last = changed_.back();
      if (last.y + last.height == rect.y) {
        const int x0 = std::min(last.x, rect.x), x1 = std::max(last.x + last.width, rect.x + rect.width);
        const int64_t joined = int64_t{x1 - x0} * (rect.y + rect.height - last.y);
        const int64_t apart = int64_t{last.width} * last.height + int64_t{rect.width} * rect.height;
        if (joined * 8 <= apart * 9) {
          last = {x0, last.y, x1 - x0, rect.y + rect.height - last.y};
          continue;
        }
      }
    }
    changed_.push_back(rect);
  }
}

void PlacedFrame::Draw(Rect area, uint8_t* out, int stride) {
  if (!HasPicture()) return;
  scaler_.Scale(stage_->Frame(), area, host::stage::Scaler::Format::Argb32, out, stride, cursorOn_);
}

}  // namespace host::window
