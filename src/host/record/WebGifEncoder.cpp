// The web page's GIF encoder: emscripten has no giflib, so the page's recordings are
// written by the project's own LZW encoder (LzwGifEncoder.cpp).
#include "host/record/GifEncoder.h"

namespace host::record {

std::unique_ptr<GifEncoder> MakeGifEncoder(GifSink sink) { return MakeLzwGifEncoder(std::move(sink)); }

}  // namespace host::record
