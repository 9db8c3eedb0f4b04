// PNG files through libpng's simplified API, indexed (true colour for a picture of more
// colours than a palette holds): the image is encoded in memory
// (libpng picks the smallest bit depth that holds the palette), then written through a
// host::OutputFile so that a failed write leaves no file behind.
#include <png.h>

#include <algorithm>
#include <string_view>

#include "host/OutputFile.h"
#include "host/record/Picture.h"

namespace host::record {

bool WritePng(const IndexedImage& image, const std::string& path, std::string& error) {
  const size_t pixelCount = static_cast<size_t>(std::max(image.width, 0)) * static_cast<size_t>(std::max(image.height, 0));
  if (pixelCount == 0 || image.pixels.size() != pixelCount || image.palette.size() > 256) {
    error = "cannot write '" + path + "': the picture is empty or malformed";
    return false;
  }
  // Indices past the palette would make an invalid PNG: such pixels show black.
  const uint8_t highest = *std::max_element(image.pixels.begin(), image.pixels.end());
  const size_t entries = std::max(image.palette.size(), static_cast<size_t>(highest) + 1);
  std::vector<png_byte> colormap(entries * 3, 0);
  for (size_t i = 0; i < image.palette.size(); ++i) {
    colormap[i * 3] = image.palette[i].r;
    colormap[i * 3 + 1] = image.palette[i].g;
    colormap[i * 3 + 2] = image.palette[i].b;
  }

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  // More colours than a palette holds: a true-colour PNG.
  const bool trueColour = image.rgb.size() == pixelCount * 3;
  png.format = trueColour ? PNG_FORMAT_RGB : PNG_FORMAT_RGB_COLORMAP;
  png.colormap_entries = trueColour ? 0 : static_cast<png_uint_32>(entries);
  const void* pixels = trueColour ? static_cast<const void*>(image.rgb.data()) : image.pixels.data();
  const png_int_32 stride = trueColour ? image.width * 3 : image.width;
  const void* map = trueColour ? nullptr : colormap.data();
  png_alloc_size_t size = 0;
  std::vector<uint8_t> encoded;
  bool ok = png_image_write_to_memory(&png, nullptr, &size, 0, pixels, stride, map);
  if (ok) {
    encoded.resize(size);
    ok = png_image_write_to_memory(&png, encoded.data(), &size, 0, pixels, stride, map);
  }
  if (!ok) {
    error = "cannot write '" + path + "': " + png.message;
    png_image_free(&png);
    return false;
  }
  encoded.resize(size);

  host::OutputFile file;
  if (!file.Open(path, "", error)) return false;
  file.Write(std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()));
  return file.Commit(error);
}

}  // namespace host::record
