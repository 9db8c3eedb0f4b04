// Timing, merging and sizing of recordings; the encoding is GifStream's.
#include "host/record/GifRecorder.h"

#include <algorithm>
#include <cstring>

#include "host/stage/Stage.h"
#include "platform/dos/TextScreen.h"

namespace host::record {

using dos::TextPictureHeight;
using dos::TextPictureWidth;

// Builds a recording from the stage's changes: ShowScreen takes them, TakeChanges folds them into
// the pending picture, and EndPending gives that picture its duration and passes it to the stream.
// The canvas size is fixed late, when the first graphics picture ends or, without one, in Finish;
// until then text pictures wait in held_, and FixSize replays them in order. An output must be
// open and a stage attached before ShowScreen records, and Finish comes last, once. Pictures
// smaller than the canvas are centred on black, for which a palette entry is found, added or
// approximated here.
uint8_t BlackIndex(std::vector<dos::Rgb>& palette) {
  const dos::Rgb black{};
  const auto found = std::find(palette.begin(), palette.end(), black);
  if (found != palette.end()) return static_cast<uint8_t>(found - palette.begin());
  if (palette.size() < 256) {
    palette.push_back(black);
    return static_cast<uint8_t>(palette.size() - 1);
  }
  // A full palette without black: its darkest colour stands in.
  const auto darkest = std::min_element(palette.begin(), palette.end(), [](const dos::Rgb& a, const dos::Rgb& b) {
    return a.r + a.g + a.b < b.r + b.g + b.b;
  });
  return static_cast<uint8_t>(darkest - palette.begin());
}

// The text picture's size is the least in both directions, so text and graphics share one canvas.
// Finish passes 0 x 0 to get the text size itself. With the 4:3 look a 320x200 mode counts as 240
// rows tall.
void RecordingSize(int width, int height, int& recordingWidth, int& recordingHeight, bool aspect) {
  // With the 4:3 look every picture is at least 3/4 as tall as it is wide.
  const auto captured = [aspect](int w, int h) { return aspect ? std::max(h, stage::MonitorHeight(w)) : h; };
  recordingWidth = std::max(width, TextPictureWidth);
  recordingHeight = std::max(captured(width, height), captured(TextPictureWidth, TextPictureHeight));
}

IndexedImage CentreOnBlack(const IndexedImage& picture, int width, int height) {
  IndexedImage canvas;
  canvas.width = width;
  canvas.height = height;
  canvas.palette = picture.palette;
  // Cut before BlackIndex runs, so that the index it returns fits a byte.
  if (canvas.palette.size() > 256) canvas.palette.resize(256);
  const size_t paletteSize = canvas.palette.size();
  const bool covers = picture.width == width && picture.height == height;
  const bool inRange = std::all_of(picture.pixels.begin(), picture.pixels.end(),
                                   [paletteSize](uint8_t index) { return index < paletteSize; });
  // Only an exact fit whose every index has a colour is copied as it is; its palette then gains no
  // black entry.
  if (covers && inRange) {
    canvas.pixels = picture.pixels;
    return canvas;
  }
  const uint8_t black = BlackIndex(canvas.palette);
  canvas.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), black);
  // A picture larger than the canvas gives a negative offset and loses its edges evenly: 720
  // columns on 640 give -40, so columns 40 to 679 are kept. An odd spare row or column falls at
  // the bottom or right.
  const int offsetX = (width - picture.width) / 2;
  const int offsetY = (height - picture.height) / 2;
  for (int y = std::max(0, -offsetY); y < picture.height && y + offsetY < height; ++y) {
    for (int x = std::max(0, -offsetX); x < picture.width && x + offsetX < width; ++x) {
      const uint8_t index = picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)];
      canvas.pixels[static_cast<size_t>(y + offsetY) * static_cast<size_t>(width) + static_cast<size_t>(x + offsetX)] =
          index < paletteSize ? index : black;
    }
  }
  return canvas;
}

namespace {

// Writes straight into the caller's string, which must outlive the recording. It is emptied at the
// start and again when the recording is abandoned.
class MemoryOutput final : public RecordingOutput {
 public:
  explicit MemoryOutput(std::string& bytes) : bytes_(bytes) { bytes_.clear(); }
  bool Write(std::string_view bytes) override {
    bytes_.append(bytes);
    return true;
  }
  bool Commit(std::string&) override { return true; }
  void Abandon() override { bytes_.clear(); }

 private:
  std::string& bytes_;
};

}  // namespace

void GifRecorder::OpenOutput(std::unique_ptr<RecordingOutput> output, const std::string& name) {
  output_ = std::move(output);
  path_ = name;
  open_ = true;
}

void GifRecorder::OpenInMemory(std::string& bytes, const std::string& name) {
  OpenOutput(std::make_unique<MemoryOutput>(bytes), name);
}

// The stage is not owned: it must live until DetachStage. The consumer number from Join is what
// Take and Leave are called with.
void GifRecorder::AttachStage(host::stage::Stage& stage) {
  stage_ = &stage;
  consumer_ = stage.Join();
}

// A second call does nothing. The pending picture stays, so Finish works without a stage.
void GifRecorder::DetachStage() {
  if (stage_) stage_->Leave(consumer_);
  stage_ = nullptr;
}

// Rows and columns are those of the pending picture, after any 4:3 scaling, not those of the
// stage's frame.
void GifRecorder::NoteChanged(int row, int first, int end) {
  host::stage::WidenSpan(changed_.first, changed_.end, row, first, end);
}

void GifRecorder::TakeChanges(const host::stage::Changes& changes) {
  const host::stage::ShownFrame& frame = stage_->Frame();
  const int width = frame.Width();
  const int height = look_.aspect ? std::max(frame.Height(), stage::MonitorHeight(width)) : frame.Height();
  const bool scaled = height != frame.Height();
  // The 4:3 look's blends are made from the colours: new colours make them anew.
  const bool sameColours = !scaled || std::equal(frame.Palette().begin(), frame.Palette().end(), pending_.palette.begin(),
                                                 pending_.palette.begin() + static_cast<std::ptrdiff_t>(std::min(pending_.palette.size(), frame.Palette().size())));
  // The pending palette may be longer than the frame's, since blends follow its own colours; a
  // shorter one means that the frame gained colours, and the picture is made anew.
  const bool sameShape = havePending_ && pending_.width == width && pending_.height == height &&
                         pending_.palette.size() >= frame.Palette().size() && sameColours;
  if (changes.whole || !sameShape) {
    IndexedImage picture;
    picture.width = frame.Width();
    picture.height = frame.Height();
    picture.pixels.assign(frame.Pixels(), frame.Pixels() + static_cast<size_t>(width) * static_cast<size_t>(frame.Height()));
    picture.palette = frame.Palette();
    pending_ = look_.aspect ? AspectCorrected(picture) : std::move(picture);
    pendingWhole_ = true;
    pendingIsGraphics_ = frame.Graphics();
    // The whole picture is marked as changed, so earlier spans no longer matter; the table is
    // sized for the new height.
    changed_.Clear(pending_.height);
    return;
  }
  if (!scaled) {
    pending_.palette = frame.Palette();
    for (const host::stage::Span& span : changes.spans) {
      std::memcpy(pending_.pixels.data() + static_cast<size_t>(span.row) * static_cast<size_t>(width) + span.first,
                  frame.Row(span.row) + span.first, static_cast<size_t>(span.end - span.first));
      NoteChanged(span.row, span.first, span.end);
    }
    return;
  }
  // The 4:3 look: the rows that the changes reach, through the scaler again.
  std::vector<host::stage::Rect> reached;
  if (scaler_.SourceWidth() != width || scaler_.SourceHeight() != frame.Height() || scaler_.DestHeight() != height) {
    scaler_ = host::stage::Scaler(width, frame.Height(), width, height);
  }
  // A changed row reaches more than one scaled row. From 200 rows to 240, each scaled row covers
  // 0.83 of a source row, so source row 1 reaches scaled rows 1 and 2.
  scaler_.Reach(changes, reached);
  for (const host::stage::Rect& rect : reached) {
    std::vector<uint8_t> rgb(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height) * 3);
    scaler_.Scale(frame, rect, host::stage::Scaler::Format::Rgb24, rgb.data(), rect.width * 3);
    // Starting from the pending palette keeps the indices of the pixels outside this rectangle
    // valid; new blends go after them and serve the next rectangle too.
    const IndexedImage part = Indexed(rgb.data(), rect.width, rect.height, pending_.palette);
    pending_.palette = part.palette;
    for (int y = 0; y < rect.height; ++y) {
      std::memcpy(pending_.pixels.data() + static_cast<size_t>(rect.y + y) * static_cast<size_t>(width) + rect.x,
                  part.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(rect.width),
                  static_cast<size_t>(rect.width));
      NoteChanged(rect.y + y, rect.x, rect.x + rect.width);
    }
  }
}

void GifRecorder::ShowScreen(const dos::Video&, uint64_t clockMs) {
  // Once a write has failed the file cannot be completed: encoding more is wasted work,
  // and Finish reports the failure.
  if (!open_ || finished_ || stream_.WriteFailed() || !stage_) return;
  const host::stage::Changes& changes = stage_->Take(consumer_);
  if (!havePending_) {
    if (changes.Empty()) return;
    TakeChanges(changes);
    havePending_ = true;
    // The recording's time starts at the first picture, not at clock zero.
    pendingStartMs_ = clockMs;
    firstMs_ = clockMs;
    return;
  }
  if (changes.Empty()) return;  // the same picture
  // A change this soon replaces the pending picture without a frame of its own. The start time
  // stays, so steady changes still end a frame once MergeMs has passed.
  if (clockMs < pendingStartMs_ + MergeMs) {
    TakeChanges(changes);
    return;
  }
  // Must come before TakeChanges, which overwrites the pending picture.
  EndPending(clockMs);
  TakeChanges(changes);
  pendingStartMs_ = clockMs;
}

void GifRecorder::EndPending(uint64_t endMs) {
  // Ends are rounded from the recording's start, not frame by frame, so errors do not add up: ends
  // at 33, 66 and 99 ms become 3, 7 and 10, giving delays of 3, 4 and 3.
  const uint64_t endCs = (std::max(endMs, firstMs_) - firstMs_ + 5) / 10;
  const uint64_t delayCs = endCs > writtenCs_ ? endCs - writtenCs_ : 0;
  writtenCs_ += delayCs;
  if (stream_.Started()) {
    FrameChanges changes = changed_;
    changes.whole = pendingWhole_;
    stream_.AddFrame(pending_, changes, delayCs);
  } else if (pendingIsGraphics_) {
    int width = 0, height = 0;
    RecordingSize(pending_.width, pending_.height, width, height, look_.aspect);
    FixSize(width, height, pending_);
    FrameChanges changes = changed_;
    changes.whole = true;
    stream_.AddFrame(pending_, changes, delayCs);
  } else {
    FrameChanges changes = changed_;
    changes.whole = pendingWhole_ || held_.empty();
    // No graphics yet, so the canvas size is still unknown: the picture is kept with its changes
    // and delay for FixSize.
    held_.push_back({pending_, std::move(changes), delayCs});
  }
  pendingWhole_ = false;
  changed_.Clear(pending_.height);
}

// The global palette comes from the recording's opening picture, a held one if there is any. Held
// frames are added here, before the caller adds its own.
void GifRecorder::FixSize(int width, int height, const IndexedImage& first) {
  const IndexedImage& opening = held_.empty() ? first : held_.front().picture;
  const IndexedImage firstPicture = CentreOnBlack(opening, width, height);
  if (!stream_.Start([this](std::string_view bytes) { return output_->Write(bytes); }, width, height,
                     firstPicture.palette)) {
    return;
  }
  for (const HeldText& text : held_) stream_.AddFrame(text.picture, text.changes, text.delayCs);
  held_.clear();
  held_.shrink_to_fit();
}

bool GifRecorder::Finish(uint64_t endClockMs, std::string& error) {
  if (!open_ || finished_) {
    error = "cannot write '" + path_ + "': the recording is not open";
    return false;
  }
  // Set before the work, so a second Finish is refused even if this one fails.
  finished_ = true;
  // A run that showed nothing still gets a picture: the blank text screen.
  if (!havePending_) {
    // Counts as text, so EndPending holds it and the size is fixed below.
    pending_ = RenderCapture(dos::Video(), look_);
    pendingWhole_ = true;
    pendingIsGraphics_ = false;
    changed_.Clear(pending_.height);
    havePending_ = true;
    pendingStartMs_ = firstMs_ = endClockMs;
  }
  EndPending(std::max(endClockMs, pendingStartMs_));
  // No graphics picture started the stream: EndPending has just held the last picture, and FixSize
  // writes all the held ones at the text size.
  if (!stream_.Started()) {
    int width = 0, height = 0;
    RecordingSize(0, 0, width, height, look_.aspect);
    FixSize(width, height, pending_);
  }
  havePending_ = false;
  // A failed write explains an encoder failure best: then the file's Commit reports the
  // write's error (and removes the temporary file).
  if (stream_.Close() || stream_.WriteFailed()) return output_->Commit(error);
  // Reached only when encoding failed though no write did; the output is dropped and the encoder's
  // reason reported.
  output_->Abandon();
  error = "cannot write '" + path_ + "': " + stream_.Failure();
  return false;
}

}  // namespace host::record
