// GIF streams through giflib's encoder, the command's (GifEncoder.h).
#include <gif_lib.h>

#include "host/record/GifEncoder.h"

namespace host::record {

namespace {

// A giflib colour map of `table`; the caller frees it with GifFreeMapObject.
ColorMapObject* MapOf(const std::vector<dos::Rgb>& table) {
  // GifMakeMapObject accepts only power-of-two sizes, so the table must come padded. It copies the
  // colours, so `colors` need not outlive the call.
  std::vector<GifColorType> colors(table.size());
  for (size_t i = 0; i < table.size(); ++i) colors[i] = {table[i].r, table[i].g, table[i].b};
  return GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
}

// Owns the giflib handle from Start to Close. giflib calls back into Output with this object as
// its user data, so the encoder must not move while the handle is open. After a failure PutFrame
// writes nothing more.
class GiflibEncoder final : public GifEncoder {
 public:
  explicit GiflibEncoder(GifSink sink) : sink_(std::move(sink)) {}
  ~GiflibEncoder() override {
    // The handle is still open here when Close was not called; Close nulls gif_, so it is freed
    // only once.
    if (gif_) {
      int error = 0;
      EGifCloseFile(gif_, &error);
    }
  }

  bool Start(int width, int height, const std::vector<dos::Rgb>& globalTable) override {
    int error = 0;
    gif_ = EGifOpen(this, Output, &error);
    if (!gif_) return Fail("starting the GIF", error);
    // Must precede the screen descriptor, which writes the version stamp; the extensions used here
    // need GIF89a.
    EGifSetGifVersion(gif_, true);
    ColorMapObject* map = MapOf(globalTable);
    const int status = EGifPutScreenDesc(gif_, width, height, 8, 0, map);
    // giflib makes its own copy of the map, so this one is freed whether or not the call
    // succeeded.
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

  bool PutFrame(int left, int top, int width, int height, const uint8_t* pixels,
                const std::vector<dos::Rgb>* localTable, int transparent, uint16_t delayCs) override {
    if (!gif_ || !failure_.empty()) return false;
    GraphicsControlBlock control{};
    // Leaving each frame in place lets the transparent pixels of the next one show the picture so
    // far.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayCs;
    control.TransparentColor = transparent == NoTransparentIndex ? NO_TRANSPARENT_COLOR : transparent;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    // The control extension applies to the image that follows it, so it goes out before the
    // descriptor.
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK) {
      return Fail("writing a GIF frame", gif_->Error);
    }
    ColorMapObject* local = localTable ? MapOf(*localTable) : nullptr;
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
      // Rows are packed without gaps: at width 3, row 2 starts at pixel 6. EGifPutLine takes a
      // non-const pointer, hence the cast.
      auto* row = const_cast<GifPixelType*>(pixels + static_cast<size_t>(y) * static_cast<size_t>(width));
      if (EGifPutLine(gif_, row, width) != GIF_OK) return Fail("writing a GIF frame", gif_->Error);
    }
    return true;
  }

  bool Close() override {
    if (!gif_) return failure_.empty();
    int error = 0;
    const int status = EGifCloseFile(gif_, &error);
    // EGifCloseFile frees the handle even when it reports an error, so the pointer is dropped at
    // once and the reason comes from `error`, not gif_->Error.
    gif_ = nullptr;
    if (status != GIF_OK) return Fail("finishing the GIF", error);
    return failure_.empty();
  }

  const std::string& Failure() const override { return failure_; }

 private:
  static int Output(GifFileType* gif, const GifByteType* data, int size) {
    auto* encoder = static_cast<GiflibEncoder*>(gif->UserData);
    // giflib takes a count other than `size` as a failed write, so a refusal by the sink is
    // returned as 0.
    return encoder->sink_(std::string_view(reinterpret_cast<const char*>(data), static_cast<size_t>(size))) ? size : 0;
  }

  bool Fail(const char* what, int gifError) {
    // Only the first failure is kept; the result is false every time, so callers can return it
    // directly.
    if (failure_.empty()) {
      const char* reason = GifErrorString(gifError);
      failure_ = std::string(what) + ": " + (reason ? reason : "GIF encoder error");
    }
    return false;
  }

  GifSink sink_;
  GifFileType* gif_ = nullptr;
  std::string failure_;
};

}  // namespace

std::unique_ptr<GifEncoder> MakeGifEncoder(GifSink sink) { return std::make_unique<GiflibEncoder>(std::move(sink)); }

}  // namespace host::record
