// The frames of a recording: an animated GIF of one fixed size written frame by frame
// through a sink, by the platform's encoder (GifEncoder.h). Each frame is a picture with its own palette and what
// changed in it since the frame before (FrameChanges, the stage's spans); the stream
// stores only the rectangle that holds the changes:
//   - a whole frame (a new shape or palette) is the picture centred on black over the
//     whole canvas;
//   - otherwise the pixels outside the changed spans become a transparent index that no
//     changed pixel uses (long runs of one code compress well); when every index is in
//     use, the rectangle is stored as plain replacement;
//   - the frame's palette goes in the global colour table when it is the first frame's,
//     else in a local colour table;
//   - an unchanged picture is a 1x1 frame that repaints one pixel with its own colour,
//     so that its delay still counts.
// Delays longer than a GIF's 655.35 s are carried by such 1x1 frames as well.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/Video.h"
#include "host/record/GifEncoder.h"
#include "host/record/Picture.h"

namespace host::record {

// What changed in a frame's picture since the frame before: everything, or one span
// [first, end) per row, in the picture's own coordinates.
struct FrameChanges {
  bool whole = true;
  std::vector<int> first, end;  // per row; first >= end: unchanged
  bool Any() const;
  void Clear(int rows);  // nothing changed, for a picture of `rows` rows
};

class GifStream {
 public:
  GifStream() = default;
  GifStream(const GifStream&) = delete;
  GifStream& operator=(const GifStream&) = delete;

  // Writes the header: the screen of width x height with `globalPalette` as its global
  // colour table, looping forever.
  bool Start(GifSink sink, int width, int height, const std::vector<dos::Rgb>& globalPalette);
  // Adds a frame shown for `delayCs` hundredths of a second: `picture` centred in the
  // stream's canvas, of which `changes` changed since the last frame.
  bool AddFrame(const IndexedImage& picture, const FrameChanges& changes, uint64_t delayCs);
  // Writes the trailer.
  bool Close();

  // Start was called (whether or not it succeeded).
  bool Started() const { return started_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The first failure, for the recorder to report; empty when all went well.
  const std::string& Failure() const { return failure_; }
  // A write to the sink failed (the output then says why).
  bool WriteFailed() const { return writeFailed_; }

 private:
  bool PutFrame(int left, int top, int width, int height, const std::vector<uint8_t>& rows,
                const std::vector<dos::Rgb>& palette, int transparent, uint16_t delayCs);

  std::unique_ptr<GifEncoder> encoder_;
  bool writeFailed_ = false;
  bool started_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<dos::Rgb> globalTable_;  // padded to a power of two
  bool anyFrame_ = false;
  std::string failure_;
};

}  // namespace host::record
