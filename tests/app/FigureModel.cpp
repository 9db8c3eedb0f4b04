// The figure model. Each figure is written out as its calls; the draws are made in the
// order the figure table lists them.
#include "FigureModel.h"

namespace demotest {

namespace {

// Replays a random generator and turns its draws into the call texts that a trace should hold. One
// state feeds every figure and moves on with each draw, so a draw that is added, dropped or moved
// shifts all that follow. RandomFigure and PolygonPicture share that state and the last colour and
// pattern, so a caller must ask for figures in the order the display paints them.
std::string Call(const std::string& op, std::initializer_list<int> args) {
  std::string call = op;
  for (int arg : args) call += " " + std::to_string(arg);
  return call;
}

}  // namespace

FigureModel::FigureModel(uint32_t seed, int maxX, int maxY, unsigned maxColor)
    : state_(seed), maxX_(maxX), maxY_(maxY), maxColor_(maxColor) {}

// Steps the state modulo 2^32, then scales it to 0 to n - 1 by keeping the high half of the
// product: a state of 0x80000000 with n = 10 gives 5. With n = 0 the result is 0, yet the state
// still moves.
uint16_t FigureModel::R(uint16_t n) {
  state_ = state_ * 134775813u + 1u;
  return static_cast<uint16_t>((static_cast<uint64_t>(state_) * n) >> 32);
}

void FigureModel::Pick(std::vector<std::string>& out) {
  // Redraws until the colour differs from the last one. With maxColor_ 1 the draw can only give 1,
  // so the second condition stops an endless loop; the draw is still used up.
  do {
    color_ = R(static_cast<uint16_t>(maxColor_)) + 1;
  } while (color_ == previousColor_ && maxColor_ > 1);
  previousColor_ = color_;
  int pattern;
  do {
    pattern = R(11) + 1;
  } while (pattern == previousPattern_);
  previousPattern_ = pattern;
  out.push_back(Call("SetColor", {color_}));
  out.push_back(Call("SetFillStyle", {pattern, color_}));
}

void FigureModel::Polygon(int count, std::vector<std::string>& out) {
  Pick(out);
  std::string call = "FillPoly " + std::to_string(count);
  for (int i = 0; i < count; ++i) {
    // Separate statements fix x before y; as arguments of one call their order would be
    // unspecified.
    const int x = PlainX();
    const int y = PlainY();
    call += " " + std::to_string(x) + " " + std::to_string(y);
  }
  out.push_back(call);
}

std::vector<std::string> FigureModel::RandomFigure() {
  std::vector<std::string> out;
  const int kind = R(9) + 1;
  ++kindCounts_[kind];
  switch (kind) {
    case 1: {  // block
      Pick(out);
      const int x = ShiftedX(), y = ShiftedY();
      const int w = R(100), h = R(10);
      out.push_back(Call("Bar", {x, y, x + 50 + w, y + 5 + h}));
      break;
    }
    case 2: {  // line
      const int style = R(4);
      out.push_back(Call("SetLineStyle", {style, 0, 3}));
      Pick(out);
      const int x1 = ShiftedX(), y1 = ShiftedY();
      const int x2 = ShiftedX(), y2 = ShiftedY();
      out.push_back(Call("Line", {x1, y1, x2, y2}));
      out.push_back("SetLineStyle 0 0 1");
      break;
    }
    case 3: {  // flooded circle
      Pick(out);
      const int x = ShiftedX(), y = ShiftedY();
      const int r = R(35) + 2;
      // Drawn whether or not the line follows, to keep the state in step; 901 to 999 add it, 99
      // values in 1000.
      const int t = R(1000);
      out.push_back(Call("Circle", {x, y, r}));
      out.push_back(Call("FloodFill", {x, y, color_}));
      if (t > 900) {
        const int style = R(4);
        out.push_back(Call("SetLineStyle", {style, 0, 3}));
        const int ex = PlainX(), ey = PlainY();
        out.push_back(Call("LineTo", {ex, ey}));
        out.push_back("SetLineStyle 0 0 1");
      }
      break;
    }
    case 4: {  // growing bar
      Pick(out);
      const int x = ShiftedX(), y = ShiftedY();
      // The bar's size is bounded by its own corner: x = 200 gives w 0 to 199, so the right edge
      // lies from 201 to 400.
      const int w = R(static_cast<uint16_t>(x)), h = R(static_cast<uint16_t>(y));
      out.push_back(Call("Bar", {x, y, x + w + 1, y + h + 1}));
      break;
    }
    case 5: {  // pie slice
      Pick(out);
      const int x = ShiftedX(), y = ShiftedY();
      const int e = R(270) + 45, r = R(35) + 5;
      out.push_back(Call("PieSlice", {x, y, 0, e, r}));
      break;
    }
    case 6: {  // ellipse
      Pick(out);
      const int x = ShiftedX(), y = ShiftedY();
      const int ry = R(35) + 6;
      out.push_back(Call("FillEllipse", {x, y, 25, ry}));
      break;
    }
    case 7: {  // thick circle
      out.push_back("SetLineStyle 0 0 3");
      Pick(out);
      const int x = ShiftedX(), y = ShiftedY();
      const int r = R(75) + 2;
      const int t = R(1000);
      out.push_back(Call("Circle", {x, y, r}));
      if (t > 900) {
        const int ex = PlainX(), ey = PlainY();
        out.push_back(Call("LineTo", {ex, ey}));
      }
      out.push_back("SetLineStyle 0 0 1");
      break;
    }
    case 8: {  // polygon of 6 to 9 points
      const int count = R(4) + 6;
      Polygon(count, out);
      break;
    }
    case 9: {  // rings
      // Here the centre is drawn before the colour, unlike the other kinds.
      const int cx = PlainX(), cy = PlainY();
      Pick(out);
      out.push_back("SetLineStyle 0 0 3");
      const int n = R(50) + 6;
      const int o = R(5000);
      // The same n radii either way, growing from 1 or shrinking from n.
      for (int i = 1; i <= n; ++i) out.push_back(Call("Circle", {cx, cy, o > 2500 ? i : n + 1 - i}));
      out.push_back("SetLineStyle 0 0 1");
      break;
    }
  }
  return out;
}

std::vector<std::string> FigureModel::PolygonPicture(int captionX, int captionY) {
  std::vector<std::string> out{"ClearDevice"};
  // 3 to 34 points, drawn ahead of the colour and pattern.
  const int count = R(32) + 3;
  Polygon(count, out);
  out.push_back("SetColor 14");
  out.push_back("OutTextXY " + std::to_string(captionX) + " " + std::to_string(captionY) + " \"" +
                std::to_string(count) + " pts\"");
  return out;
}

}  // namespace demotest
