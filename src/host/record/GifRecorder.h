// --record: the whole run as an animated GIF, fed as a watcher of the screen.
//
// Frames and time. Every picture that differs from the one before is a frame; its
// delay is the PC clock's time (real or virtual) until the next picture. A picture that
// comes less than 20 ms after the frame it would follow replaces that frame's picture
// (the frame keeps its start), so frames are at least 20 ms apart while the last
// picture of a burst is never lost. Delays are kept in milliseconds from the first
// frame and each is rounded to the GIF's hundredths of a second at its end time, so the
// rounding never accumulates: frame N ends within 5 ms of its true end time.
//
// Size. A GIF has one size: the larger, in each dimension, of the 640x400 text screen
// and the first graphics mode's resolution. Every picture is centred on black in it
// (cut at the edges should a later mode be larger). Text pictures that come before the
// first graphics picture are therefore held (as text cells, a few kilobytes each) until
// a graphics picture or the end of the run fixes the size.
//
// Finish writes the last picture with its delay up to the end of the run and completes
// the file, which is written under a temporary name and renamed into place, so the GIF
// is complete and valid however the run ended; the GIF loops forever. The web page, which
// has no files to give, records into memory instead (OpenInMemory).
//
// Look. Frames are pictures as captures show them (CaptureLook): with the 4:3 aspect the
// text screen is 640x480 and a mode W wide is 3/4 W tall.
//
// Changes. The recorder is a consumer of the run's stage (host/stage/Stage.h): it takes
// the shown frame and the rows that changed, and keeps only the picture its next frame
// will show (its own capture of the frame, which a burst keeps replacing) and the spans
// that changed since the last frame written. An unchanged screen is no change of the
// stage, so it adds nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <memory>
#include <string_view>

#include "platform/dos/Video.h"
#include "host/ScreenWatcher.h"
#include "host/record/CaptureLook.h"
#include "host/record/GifStream.h"
#include "host/stage/Scaler.h"

namespace host::record {

// Where a recording's bytes go: a file put in place when it is complete, or memory.
class RecordingOutput {
 public:
  virtual ~RecordingOutput() = default;
  virtual bool Write(std::string_view bytes) = 0;
  // The recording is complete: put it in place. False, with a one-line reason.
  virtual bool Commit(std::string& error) = 0;
  // The recording failed: leave nothing behind.
  virtual void Abandon() = 0;
};

class GifRecorder : public host::ScreenWatcher {
 public:
  // Frames closer together than this are merged.
  static constexpr uint64_t MergeMs = 20;

  explicit GifRecorder(CaptureLook look = {}) : look_(look) {}
  ~GifRecorder() override = default;

  // The stage whose frames are recorded: given before the first ShowScreen.
  void AttachStage(host::stage::Stage& stage) override;
  // Leaves the stage (a recording that ends before the run does).
  void DetachStage();

  // Creates the output (under its temporary name). False, with a one-line reason, when
  // it cannot be created. Native builds only (GifFile.cpp).
  bool Open(const std::string& path, std::string& error);
  // Records into `bytes`, which holds the whole GIF once Finish has succeeded; `name`
  // stands for it in error lines. The string must outlive the recorder.
  void OpenInMemory(std::string& bytes, const std::string& name);
  void ShowScreen(const dos::Video& video, uint64_t clockMs) override;
  // Ends the recording at `endClockMs` and puts the file in place. False, with a
  // one-line reason, when the file could not be written; then no file is left.
  bool Finish(uint64_t endClockMs, std::string& error);

 private:
  struct HeldText {
    IndexedImage picture;
    FrameChanges changes;  // since the frame held before it
    uint64_t delayCs;
  };

  void OpenOutput(std::unique_ptr<RecordingOutput> output, const std::string& name);
  // The stage's changes into the pending picture and its changed spans.
  void TakeChanges(const host::stage::Changes& changes);
  // The pending picture ends at `endMs`: it becomes a frame (or is held).
  void EndPending(uint64_t endMs);
  void FixSize(int width, int height, const IndexedImage& first);
  void NoteChanged(int row, int first, int end);
  CaptureLook look_;
  std::string path_;
  std::unique_ptr<RecordingOutput> output_;
  GifStream stream_;
  bool open_ = false;
  bool finished_ = false;
  host::stage::Stage* stage_ = nullptr;
  host::stage::Stage::ConsumerId consumer_ = 0;
  bool havePending_ = false;
  IndexedImage pending_;       // the picture the next frame shows
  bool pendingWhole_ = true;   // it is new as a whole (a new shape or colours)
  bool pendingIsGraphics_ = false;
  FrameChanges changed_;       // else what changed in it since the last frame written
  uint64_t pendingStartMs_ = 0;
  host::stage::Scaler scaler_;  // the 4:3 look's rows
  uint64_t firstMs_ = 0;
  uint64_t writtenCs_ = 0;  // the delays given so far, in hundredths
  std::vector<HeldText> held_;
};

// The larger of the text screen and `width` x `height` (each dimension on its own), as
// captured: with `aspect`, each picture at least 3/4 as tall as it is wide.
void RecordingSize(int width, int height, int& recordingWidth, int& recordingHeight, bool aspect = false);
// The index of black in `palette`, added when it has none and room for it, else its
// darkest colour.
uint8_t BlackIndex(std::vector<dos::Rgb>& palette);
// `picture` centred on black in a canvas of `width` x `height`, with indices past its
// palette shown black; the palette gains a black entry if it needs one and has none.
IndexedImage CentreOnBlack(const IndexedImage& picture, int width, int height);

}  // namespace host::record
