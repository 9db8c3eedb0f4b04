// The palette indices of each frame of a GIF as stored (giflib's reader), which the
// composed pictures of RecordTestSupport's PlayGif do not keep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picturetest {

// Frame N's indices, its rectangle's rows top to bottom. False, with the reason in
// `why`, when the file is not a GIF that giflib reads.
bool ReadGifIndices(const std::string& path, std::vector<std::vector<uint8_t>>& frames, std::string& why);

}  // namespace picturetest
