// A pixel terminal in memory for reading back the image modes: cursor moves, screen
// clears and text cells (which cover pixels in black, as the display only writes black
// cells in the image modes), kitty images kept by id until deleted, and sixel images
// painted where they land. Good enough to compare what a terminal would show with the
// PC's screen, pixel by pixel.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace terminal_test {

class ImageScreen {
 public:
  ImageScreen(int columns, int rows, int cellWidth, int cellHeight);

  void Feed(std::string_view bytes);
  // The pixel at (x, y) as 0xRRGGBB: kitty images over the cells and sixel pixels.
  uint32_t Pixel(int x, int y) const;
  int Width() const { return width_; }
  int Height() const { return height_; }
  size_t KittyImages() const { return kitty_.size(); }
  // Set when a sixel image would have gone past the bottom row (the screen scrolls).
  bool Scrolled() const { return scrolled_; }

 private:
  struct KittyImage {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> rgba;
  };
  void Csi(std::string_view params, char final);
  void Apc(std::string_view body);
  void Sixel(std::string_view body);
  void Place(int id, const KittyImage& image);
  // Takes image `id` and its pixels away, as a delete or a new image of that id does.
  void Unplace(int id);

  int columns_, rows_, cellWidth_, cellHeight_, width_, height_;
  int column_ = 0, row_ = 0;
  std::vector<uint32_t> cells_;  // the cell layer with sixel pixels in it
  std::map<int, KittyImage> kitty_;
  // Kitty images painted in a layer over the cells, each pixel with the id that painted
  // it (0: none); an image deleted or replaced no longer shows where it painted.
  std::vector<uint32_t> layer_;
  std::vector<int> owner_;
  KittyImage pending_;
  int pendingId_ = 0;
  std::string payload_;
  bool scrolled_ = false;
};

}  // namespace terminal_test
