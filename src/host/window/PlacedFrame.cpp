// The window's changed rectangles and pixels from the stage (see PlacedFrame.h).
#include "host/window/PlacedFrame.h"

namespace window {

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
    scaler_.Reach(changes, changed_);
  }
  place_ = place;
}

void PlacedFrame::Draw(Rect area, uint8_t* out, int stride) {
  if (!HasPicture()) return;
  scaler_.Scale(stage_->Frame(), area, host::stage::Scaler::Format::Argb32, out, stride, cursorOn_);
}

}  // namespace window
