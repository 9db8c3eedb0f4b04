// The byte level of a GIF recording: the header, frames and trailer of an animated GIF89a,
// written through a sink as they are made. GifStream decides what each frame holds; an
// encoder only writes it.
//
// Two encoders write the same stream: giflib's (GiflibEncoder.cpp), which the command
// uses, and the project's own LZW encoder (LzwGifEncoder.cpp), for the web page, where
// giflib is not available to emscripten. MakeGifEncoder gives the platform's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/Video.h"

namespace host::record {

// Takes the GIF's bytes; false when they could not be written.
using GifSink = std::function<bool(std::string_view bytes)>;

// A frame's transparent index when it has none.
inline constexpr int NoTransparentIndex = -1;

class GifEncoder {
 public:
  virtual ~GifEncoder() = default;
  // The header: a screen of width x height whose global colour table is `globalTable`
  // (a power of two from 2 to 256 entries), looping forever.
  virtual bool Start(int width, int height, const std::vector<dos::Rgb>& globalTable) = 0;
  // One frame at (left, top), `width` x `height` indices row by row, shown for `delayCs`
  // hundredths of a second and not disposed of; with its own colour table when
  // `localTable` is given (sized as the global one), else the global table.
  virtual bool PutFrame(int left, int top, int width, int height, const uint8_t* pixels,
                        const std::vector<dos::Rgb>* localTable, int transparent, uint16_t delayCs) = 0;
  // The trailer.
  virtual bool Close() = 0;
  // Why the first call that failed failed; empty when none did.
  virtual const std::string& Failure() const = 0;
};

// The platform's encoder: giflib's natively, the own one on the web.
std::unique_ptr<GifEncoder> MakeGifEncoder(GifSink sink);
// The project's own encoder, on every platform.
std::unique_ptr<GifEncoder> MakeLzwGifEncoder(GifSink sink);

}  // namespace host::record
