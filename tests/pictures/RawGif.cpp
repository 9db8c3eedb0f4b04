// Reading the frames' index rasters with DGifSlurp.
#include "RawGif.h"

#include <gif_lib.h>

#include "RecordTestSupport.h"

namespace picturetest {

// Copies each image's raster, width times height bytes, into a vector of its own, because
// DGifCloseFile frees the rasters with the rest of the GIF. When ReadWholeGif fails, frames keeps
// its earlier content.
bool ReadGifIndices(const std::string& path, std::vector<std::vector<uint8_t>>& frames, std::string& why) {
  int error = 0;
  GifFileType* gif = recordtest::ReadWholeGif(path, why);
  if (!gif) return false;
  frames.clear();
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const size_t size = static_cast<size_t>(image.ImageDesc.Width) * static_cast<size_t>(image.ImageDesc.Height);
    frames.emplace_back(image.RasterBits, image.RasterBits + size);
  }
  DGifCloseFile(gif, &error);
  return true;
}

}  // namespace picturetest
