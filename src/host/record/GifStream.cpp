// Frame encoding of recordings: change detection, transparency and colour tables.
#include "host/record/GifStream.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace record {

namespace {

// Full-size frames become a GIF through giflib, which hands its bytes to Output and so to the
// file. Start writes the header and must precede AddFrame; Close ends the stream. shown_ holds the
// packed colour of each pixel as the viewer has it so far, and AddFrame encodes only the box that
// differs from it, making unchanged pixels transparent when an index is free. The first failure
// stays in failure_ and stops further frames. Delay fields have 16 bits, which sets MaxDelayCs;
// AddFrame splits longer delays.
constexpr uint16_t MaxDelayCs = 65535;

// Frames are compared by colour and not by index, because each can bring its own palette: one
// index may mean two colours, and two indices the same one.
uint32_t Packed(const dos::Rgb& color) {
  return static_cast<uint32_t>(color.r) << 16 | static_cast<uint32_t>(color.g) << 8 | color.b;
}

// The palette padded with black to a colour-table size: a power of two from 2 to 256.
std::vector<dos::Rgb> TableOf(const std::vector<dos::Rgb>& palette) {
  // Three colours give a table of 4, sixteen stay at 16, and an empty palette gives two blacks.
  size_t size = 2;
  while (size < palette.size()) size *= 2;
  std::vector<dos::Rgb> table(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(palette.size(), 256)));
  table.resize(size);
  return table;
}

// A giflib colour map of `table`; the caller frees it with GifFreeMapObject.
ColorMapObject* MapOf(const std::vector<dos::Rgb>& table) {
  std::vector<GifColorType> colors(table.size());
  for (size_t i = 0; i < table.size(); ++i) colors[i] = {table[i].r, table[i].g, table[i].b};
  return GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
}

}  // namespace

// giflib's write callback. It finds the stream through UserData, which is the `this` that Start
// passes to EGifOpen. Returning less than `size` tells giflib that the write failed, and
// writeFailed_ marks the failure as the file's rather than the encoder's.
int GifStream::Output(GifFileType* gif, const GifByteType* data, int size) {
  auto* stream = static_cast<GifStream*>(gif->UserData);
  if (stream->file_->Write(std::string_view(reinterpret_cast<const char*>(data), static_cast<size_t>(size)))) {
    return size;
  }
  stream->writeFailed_ = true;
  return 0;
}

// Closing writes the GIF's trailer through Output, so the output file must still exist.
// GifRecorder declares file_ before stream_, so the stream is destroyed first.
GifStream::~GifStream() {
  if (gif_) {
    int error = 0;
    EGifCloseFile(gif_, &error);
  }
}

// Returns false in every case so that callers can return its result directly.
bool GifStream::Fail(const char* what, int gifError) {
  if (failure_.empty()) {
    const char* reason = GifErrorString(gifError);
    failure_ = std::string(what) + ": " + (reason ? reason : "GIF encoder error");
  }
  return false;
}

bool GifStream::Start(host::OutputFile& file, int width, int height, const std::vector<dos::Rgb>& globalPalette) {
  started_ = true;
  file_ = &file;
  int error = 0;
  gif_ = EGifOpen(this, Output, &error);
  if (!gif_) return Fail("starting the GIF", error);
  width_ = width;
  height_ = height;
  globalTable_ = TableOf(globalPalette);
  // Zero is also packed black, so anyFrame_, not this value, tells whether a pixel has been shown.
  shown_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // Selects GIF89a, which has the extensions for delays and transparency; it must be set before
  // the header is written.
  EGifSetGifVersion(gif_, true);
  ColorMapObject* map = MapOf(globalTable_);
  const int status = EGifPutScreenDesc(gif_, width, height, 8, 0, map);
  // giflib keeps its own copy of the map, so this one is freed whatever the status.
  GifFreeMapObject(map);
  if (status != GIF_OK) return Fail("writing the GIF header", gif_->Error);
  // NETSCAPE2.0 application extension: loop count 0, play forever.
  static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType loop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif_, sizeof application, application) != GIF_OK ||
      EGifPutExtensionBlock(gif_, sizeof loop, loop) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK) {
    return Fail("writing the GIF header", gif_->Error);
  }
  return true;
}

bool GifStream::PutFrame(int left, int top, int width, int height, const std::vector<uint8_t>& rows,
                         const std::vector<dos::Rgb>& table, int transparent, uint16_t delayCs) {
  GraphicsControlBlock control{};
  // Each frame stays on screen under the next one; without this, transparent pixels and the area
  // outside a frame's box would not show the earlier picture.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delayCs;
  control.TransparentColor = transparent;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  // The delay and the transparent index apply to the image that follows, so this block has to come
  // before the image descriptor.
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK) {
    return Fail("writing a GIF frame", gif_->Error);
  }
  // A table equal to the global one is left out, which saves up to 768 bytes in a frame.
  ColorMapObject* local = table == globalTable_ ? nullptr : MapOf(table);
  // giflib 5.2 drops (without freeing) its copy of the previous frame's local table
  // when a frame has none; free it first.
  if (!local && gif_->Image.ColorMap) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  const int status = EGifPutImageDesc(gif_, left, top, width, height, false, local);
  if (local) GifFreeMapObject(local);
  if (status != GIF_OK) return Fail("writing a GIF frame", gif_->Error);
  for (int y = 0; y < height; ++y) {
    // EGifPutLine takes a non-const row and may mask it in place, so `rows` must be a buffer made
    // for this frame, as it is in both calls from AddFrame.
    auto* row = const_cast<GifPixelType*>(rows.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
    if (EGifPutLine(gif_, row, width) != GIF_OK) return Fail("writing a GIF frame", gif_->Error);
  }
  return true;
}

bool GifStream::AddFrame(const IndexedImage& frame, uint64_t delayCs) {
  if (!gif_ || !failure_.empty()) return false;
  const std::vector<dos::Rgb> table = TableOf(frame.palette);
  std::array<uint32_t, 256> colorOf{};
  for (size_t i = 0; i < table.size(); ++i) colorOf[i] = Packed(table[i]);

  // The bounding box of the pixels whose colour differs from what is shown.
  int left = width_, top = height_, right = -1, bottom = -1;
  for (int y = 0; y < height_; ++y) {
    const size_t base = static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int x = 0; x < width_; ++x) {
      // Until a first frame is written every pixel counts as changed, so that frame covers the
      // whole canvas.
      if (anyFrame_ && colorOf[frame.pixels[base + static_cast<size_t>(x)]] == shown_[base + static_cast<size_t>(x)]) {
        continue;
      }
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // An unchanged picture still needs a frame, because something has to carry its delay.
  if (right < 0) left = top = right = bottom = 0;  // nothing changed: repaint one pixel
  const int width = right - left + 1;
  const int height = bottom - top + 1;

  // Unchanged pixels in the box, and the indices the changed ones use.
  std::array<bool, 256> used{};
  size_t unchanged = 0;
  std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(top + y) * static_cast<size_t>(width_) + static_cast<size_t>(left + x);
      const uint8_t index = frame.pixels[at];
      rows[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = index;
      if (anyFrame_ && colorOf[index] == shown_[at]) {
        ++unchanged;
      } else {
        used[index] = true;
      }
    }
  }
  // The transparent index must be one that no changed pixel uses, or that pixel would let the old
  // colour through. If indices 0, 1 and 3 of a table of 4 are used, 2 is taken; if none is free,
  // the real indices stay and the picture is the same, only less compressible.
  int transparent = NO_TRANSPARENT_COLOR;
  if (unchanged > 0 && right >= 0) {
    for (size_t i = 0; i < table.size(); ++i) {
      if (!used[i]) {
        transparent = static_cast<int>(i);
        break;
      }
    }
  }
  if (transparent != NO_TRANSPARENT_COLOR) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const size_t at = static_cast<size_t>(top + y) * static_cast<size_t>(width_) + static_cast<size_t>(left + x);
        uint8_t& index = rows[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        // Long runs of a single index suit the GIF's LZW compression better than the varied pixels
        // they replace.
        if (colorOf[index] == shown_[at]) index = static_cast<uint8_t>(transparent);
      }
    }
  }

  const uint16_t firstDelay = static_cast<uint16_t>(std::min<uint64_t>(delayCs, MaxDelayCs));
  if (!PutFrame(left, top, width, height, rows, table, transparent, firstDelay)) return false;
  // Done only after the frame is written, since the comparisons above need the earlier colours;
  // pixels outside the box already match.
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
      shown_[at] = colorOf[frame.pixels[at]];
    }
  }
  anyFrame_ = true;

  // The rest of a long delay: 1x1 frames that repaint the top-left pixel as it is.
  for (uint64_t remaining = delayCs - firstDelay; remaining > 0;) {
    // A delay of 70000 hundredths is written as 65535 on the frame itself and 4465 on one extra
    // frame.
    const uint16_t part = static_cast<uint16_t>(std::min<uint64_t>(remaining, MaxDelayCs));
    if (!PutFrame(0, 0, 1, 1, {frame.pixels[0]}, table, NO_TRANSPARENT_COLOR, part)) return false;
    remaining -= part;
  }
  return true;
}

bool GifStream::Close() {
  if (!gif_) return failure_.empty();
  int error = 0;
  const int status = EGifCloseFile(gif_, &error);
  // Cleared whatever the status, so that the destructor does not close the same handle again.
  gif_ = nullptr;
  if (status != GIF_OK) return Fail("finishing the GIF", error);
  return failure_.empty();
}

}  // namespace record
