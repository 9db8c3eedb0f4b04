// Decoding an indexed PNG with libpng: one byte per pixel, whatever the file's bit depth.
#include "PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace windowtest {

// Checks the colour type from the header before it touches image, then copies the palette and lets
// libpng write the indices straight into image.pixels. If the data breaks off later, it returns
// false with image already partly filled.
bool ReadIndexedPng(const std::string& path, host::record::IndexedImage& image, std::string& error) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = "libpng failed";
    return false;
  }
  // With no error handlers given above, libpng reports a failure in any call below by jumping back
  // here, so this must come before the first read.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = path + " is not a readable PNG";
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = path + " is not an indexed PNG";
    return false;
  }
  // Must precede png_read_update_info to take effect: 4-bit pixels, two to a byte, are spread to
  // one each, so a row fills exactly width bytes.
  png_set_packing(png);
  png_read_update_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  image.palette.clear();
  // The colours belong to info, so they are copied before it is destroyed.
  for (int i = 0; i < count; ++i) image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  // These pointers lead into image.pixels, which must not be resized until the read ends.
  for (int y = 0; y < image.height; ++y) rows[static_cast<size_t>(y)] = &image.pixels[static_cast<size_t>(y * image.width)];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace windowtest
