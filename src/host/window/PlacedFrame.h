// The stage's frame as the window shows it: placed in the window's inside by the stage's
// rule (host::stage::PlacePicture: 4:3, the largest whole scale that fits, else the
// largest 4:3 rectangle, centred) and scaled to that place by the one scaler
// (host::stage::Scaler: exact at a whole scale, area-averaged otherwise).
//
//   Stage::Take(cursorOn) --spans--> Scaler::Reach --> the place's changed rectangles
//   output --Draw(rectangle)--> Scaler::Scale --> ARGB words in the output's pixels
//
// The rectangles are gathered band by band (BandRows shown rows): the reach of the spans
// in a band is one rectangle, and bands next to each other are one where that adds
// little. A figure's outline or a slanted line is then drawn as a few rectangles along
// it rather than as its whole box, while a filled shape stays one rectangle.
//
// The window keeps no copy of the frame and compares nothing itself: what changed comes
// from the stage, and an output draws only those rectangles, straight from the stage's
// frame into its texture or surface.
#pragma once

#include <cstdint>
#include <vector>

#include "host/stage/Scaler.h"
#include "host/stage/Stage.h"
#include "host/window/ViewGeometry.h"

namespace host::window {

using host::stage::Rect;

class PlacedFrame {
 public:
  // Joins `stage` as one of its consumers; the first Update is then whole. Until then
  // there is no picture.
  void Join(host::stage::Stage& stage);
  bool Joined() const { return stage_ != nullptr; }

  // Takes what changed on the stage, the frame read at blink phase `cursorOn`, and
  // places the frame in a room of `room` pixels. Afterwards Changed() holds the
  // rectangles of the place that differ from what the last Update left: all of it when
  // the place moved, changed its size or the frame its shape.
  void Update(Size room, bool cursorOn);

  // The stage has a frame to show (the PC has presented its screen).
  bool HasPicture() const { return stage_ && stage_->Frame().Width() > 0 && !place_.Empty(); }
  // The frame changes with the text cursor's blink phase.
  bool Blinks() const { return stage_ && stage_->Frame().Blinks(); }
  // The height of the bands in which the changed rectangles are gathered.
  static constexpr int BandRows = 16;

  // Where the picture goes in the room; empty without a picture.
  Rect Place() const { return place_; }
  // The changed rectangles, in the place's coordinates (0, 0 its top left corner).
  const std::vector<Rect>& Changed() const { return changed_; }

  // Writes the place's pixels of `area` (in the place's coordinates) as 0xAARRGGBB words
  // (SDL's ARGB8888): the area's top left pixel at `out`, its rows `stride` bytes apart.
  void Draw(Rect area, uint8_t* out, int stride);

 private:
  void Gather(const host::stage::Changes& changes);

  host::stage::Stage* stage_ = nullptr;
  host::stage::Stage::ConsumerId consumer_ = 0;
  host::stage::Scaler scaler_;
  Rect place_;
  bool cursorOn_ = true;
  std::vector<Rect> changed_;
  // Per band: the reach of its spans so far (x1 <= x0: none), and the bands reached.
  struct Band {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  };
  std::vector<Band> bands_;
  std::vector<int> reached_;
};

}  // namespace host::window
