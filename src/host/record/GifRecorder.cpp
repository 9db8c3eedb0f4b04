// Timing, merging and sizing of recordings; the encoding is GifStream's.
#include "host/record/GifRecorder.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/TextScreen.h"

namespace record {

namespace {

using dos::TextPictureHeight;
using dos::TextPictureWidth;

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

}  // namespace

void RecordingSize(int width, int height, int& recordingWidth, int& recordingHeight, bool aspect) {
  // With the 4:3 look every picture is at least 3/4 as tall as it is wide.
  const auto captured = [aspect](int w, int h) { return aspect ? std::max(h, MonitorHeight(w)) : h; };
  recordingWidth = std::max(width, TextPictureWidth);
  recordingHeight = std::max(captured(width, height), captured(TextPictureWidth, TextPictureHeight));
}

IndexedImage CentreOnBlack(const IndexedImage& picture, int width, int height) {
  IndexedImage canvas;
  canvas.width = width;
  canvas.height = height;
  canvas.palette = picture.palette;
  if (canvas.palette.size() > 256) canvas.palette.resize(256);
  const size_t paletteSize = canvas.palette.size();
  const bool covers = picture.width == width && picture.height == height;
  const bool inRange = std::all_of(picture.pixels.begin(), picture.pixels.end(),
                                   [paletteSize](uint8_t index) { return index < paletteSize; });
  if (covers && inRange) {
    canvas.pixels = picture.pixels;
    return canvas;
  }
  const uint8_t black = BlackIndex(canvas.palette);
  canvas.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), black);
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

bool SameScreen(const dos::Video& a, const dos::Video& b) {
  if (a.Graphics() != b.Graphics()) return false;
  if (!a.Graphics()) {
    // A cursor that does not show shows nothing wherever it stands and whatever its shape.
    const dos::CursorLook cursorA = dos::CursorLookOf(a);
    const dos::CursorLook cursorB = dos::CursorLookOf(b);
    const bool sameCursor = (!cursorA.visible && !cursorB.visible) || cursorA == cursorB;
    return a.MonoText() == b.MonoText() && a.Cells() == b.Cells() && sameCursor;
  }
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Palette() != b.Palette()) return false;
  const size_t size = static_cast<size_t>(a.Width()) * static_cast<size_t>(a.Height());
  return size == 0 || std::memcmp(a.Pixels(), b.Pixels(), size) == 0;
}

namespace {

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

void GifRecorder::ShowScreen(const dos::Video& video, uint64_t clockMs) {
  // Once a write has failed the file cannot be completed: encoding more is wasted work,
  // and Finish reports the failure.
  if (!open_ || finished_ || stream_.WriteFailed()) return;
  if (!pending_) {
    pending_ = video;
    pendingStartMs_ = clockMs;
    firstMs_ = clockMs;
    return;
  }
  if (SameScreen(*pending_, video)) return;
  if (clockMs < pendingStartMs_ + MergeMs) {
    *pending_ = video;
    return;
  }
  EndPending(clockMs);
  *pending_ = video;
  pendingStartMs_ = clockMs;
}

void GifRecorder::EndPending(uint64_t endMs) {
  const uint64_t endCs = (std::max(endMs, firstMs_) - firstMs_ + 5) / 10;
  const uint64_t delayCs = endCs > writtenCs_ ? endCs - writtenCs_ : 0;
  writtenCs_ += delayCs;
  const dos::Video& video = *pending_;
  if (stream_.Started()) {
    WriteFrame(video, delayCs);
  } else if (video.Graphics()) {
    int width = 0, height = 0;
    RecordingSize(video.Width(), video.Height(), width, height, look_.aspect);
    FixSize(width, height, video);
    WriteFrame(video, delayCs);
  } else {
    held_.push_back({video, delayCs});
  }
}

void GifRecorder::FixSize(int width, int height, const dos::Video& first) {
  const dos::Video& opening = held_.empty() ? first : held_.front().video;
  const IndexedImage firstPicture = CentreOnBlack(RenderCapture(opening, look_), width, height);
  if (!stream_.Start([this](std::string_view bytes) { return output_->Write(bytes); }, width, height,
                     firstPicture.palette)) {
    return;
  }
  for (const HeldText& text : held_) WriteFrame(text.video, text.delayCs);
  held_.clear();
  held_.shrink_to_fit();
}

void GifRecorder::WriteFrame(const dos::Video& video, uint64_t delayCs) {
  stream_.AddFrame(CentreOnBlack(RenderCapture(video, look_), stream_.Width(), stream_.Height()), delayCs);
}

bool GifRecorder::Finish(uint64_t endClockMs, std::string& error) {
  if (!open_ || finished_) {
    error = "cannot write '" + path_ + "': the recording is not open";
    return false;
  }
  finished_ = true;
  // A run that showed nothing still gets a picture: the blank text screen.
  if (!pending_) {
    pending_ = dos::Video();
    pendingStartMs_ = firstMs_ = endClockMs;
  }
  EndPending(std::max(endClockMs, pendingStartMs_));
  if (!stream_.Started()) {
    int width = 0, height = 0;
    RecordingSize(0, 0, width, height, look_.aspect);
    FixSize(width, height, *pending_);
  }
  pending_.reset();
  // A failed write explains an encoder failure best: then the file's Commit reports the
  // write's error (and removes the temporary file).
  if (stream_.Close() || stream_.WriteFailed()) return output_->Commit(error);
  output_->Abandon();
  error = "cannot write '" + path_ + "': " + stream_.Failure();
  return false;
}

}  // namespace record
