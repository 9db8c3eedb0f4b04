// kfr_icongen FILE [SCALE]: writes the program's icon as a PNG, for the desktop entry, or
// each of its pixels SCALE pixels square (the web page's app icons, 192 and 512 pixels:
// a picture of whole pixels stays sharp at whole multiples).
#include <cstdlib>
#include <iostream>
#include <string>

#include "host/icon/Icon.h"

namespace {

host::record::IndexedImage Scaled(const host::record::IndexedImage& image, int scale) {
  host::record::IndexedImage scaled;
  scaled.width = image.width * scale;
  scaled.height = image.height * scale;
  scaled.palette = image.palette;
  scaled.pixels.resize(static_cast<size_t>(scaled.width) * static_cast<size_t>(scaled.height));
  for (int y = 0; y < scaled.height; ++y) {
    for (int x = 0; x < scaled.width; ++x) {
      scaled.pixels[static_cast<size_t>(y) * static_cast<size_t>(scaled.width) + static_cast<size_t>(x)] =
          image.pixels[static_cast<size_t>(y / scale) * static_cast<size_t>(image.width) + static_cast<size_t>(x / scale)];
    }
  }
  return scaled;
}

}  // namespace

int main(int argc, char** argv) {
  int scale = 1;
  if (argc == 3) scale = std::atoi(argv[2]);
  if ((argc != 2 && argc != 3) || scale < 1 || scale > 16) {
    std::cerr << "usage: kfr_icongen FILE.png [SCALE, 1 to 16]\n";
    return 2;
  }
  std::string error;
  if (!host::record::WritePng(Scaled(icon::KaleidromeIcon(), scale), argv[1], error)) {
    std::cerr << "kfr_icongen: " << error << "\n";
    return 1;
  }
  return 0;
}
