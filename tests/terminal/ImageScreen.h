// A pixel terminal in memory for reading back the image modes: cursor moves, screen
// clears and text cells (which cover pixels in black, as the display only writes black
// cells in the image modes); kitty images (raw RGB or RGBA, zlib-compressed or not, or
// PNG, in chunks) kept by id until deleted or replaced, and their pixels rewritten in
// place by frame edits of the image itself; iTerm2 inline images (PNG) and sixel images
// painted into the cells where they land. Good enough to compare what a terminal would
// show with the PC's screen, pixel by pixel, and strict about what a real terminal
// would refuse or show otherwise: each such command is noted in Errors().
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
  // The pixel at (x, y) as 0xRRGGBB: kitty images over the cells, iTerm2 and sixel
  // pixels in them.
  uint32_t Pixel(int x, int y) const;
  int Width() const { return width_; }
  int Height() const { return height_; }
  size_t KittyImages() const { return kitty_.size(); }
  // Set when a sixel or iTerm2 image would have gone past the bottom row (the screen scrolls).
  bool Scrolled() const { return scrolled_; }
  // What a terminal would have refused or shown otherwise, one line each.
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  struct KittyImage {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> rgba;
  };
  using Keys = std::map<std::string, std::string>;
  void Csi(std::string_view params, char final);
  void Apc(std::string_view body);
  void Osc(std::string_view body);
  void Sixel(std::string_view body);
  // The whole command, its chunks put together.
  void Kitty(const Keys& keys, const std::string& payload);
  // A kitty payload as `width` x `height` RGBA pixels (sizes from the keys, or the PNG's).
  bool DecodeKitty(const Keys& keys, const std::string& payload, int& width, int& height, std::vector<uint8_t>& rgba);
  void Place(int id, const KittyImage& image);
  // Takes image `id` and its pixels away, as a delete or a new image of that id does.
  void Unplace(int id);
  void Error(std::string what) { errors_.push_back(std::move(what)); }

  int columns_, rows_, cellWidth_, cellHeight_, width_, height_;
  int column_ = 0, row_ = 0;
  std::vector<uint32_t> cells_;  // the cell layer with sixel and iTerm2 pixels in it
  std::map<int, KittyImage> kitty_;
  // Kitty images painted in a layer over the cells, each pixel with the id that painted
  // it (0: none); an image deleted or replaced no longer shows where it painted.
  std::vector<uint32_t> layer_;
  std::vector<int> owner_;
  // A chunked kitty command: the first chunk's keys, the payload so far, and where the
  // cursor was when it began.
  Keys pendingKeys_;
  std::string payload_;
  bool chunking_ = false;
  int pendingColumn_ = 0, pendingRow_ = 0;
  bool scrolled_ = false;
  std::vector<std::string> errors_;
};

}  // namespace terminal_test
