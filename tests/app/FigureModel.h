// A model of the figures the demo paints, written from the figure table: it replays
// the random generator from a seed and gives the graphics calls (as the trace writes
// them) that each figure must make, in order. Colour and pattern history carry over
// from figure to figure and from one display to the other, as the generator does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demotest {

class FigureModel {
 public:
  FigureModel(uint32_t seed, int maxX, int maxY, unsigned maxColor);

  uint16_t R(uint16_t n);
  // One figure of the random display: its kind is drawn, then the figure.
  std::vector<std::string> RandomFigure();
  // One picture of the polygon display: clear, polygon, caption.
  std::vector<std::string> PolygonPicture(int captionX, int captionY);
  // How many figures of each kind (1 to 9) RandomFigure has given.
  const std::vector<int>& KindCounts() const { return kindCounts_; }

 private:
  void Pick(std::vector<std::string>& out);
  void Polygon(int count, std::vector<std::string>& out);
  int ShiftedX() { return R(static_cast<uint16_t>(maxX_)) + 1; }
  int ShiftedY() { return R(static_cast<uint16_t>(maxY_)) + 1; }
  int PlainX() { return R(static_cast<uint16_t>(maxX_)); }
  int PlainY() { return R(static_cast<uint16_t>(maxY_)); }

  uint32_t state_;
  int maxX_, maxY_;
  unsigned maxColor_;
  int color_ = 0, previousColor_ = 0, previousPattern_ = 0;
  std::vector<int> kindCounts_ = std::vector<int>(10, 0);
};

}  // namespace demotest
