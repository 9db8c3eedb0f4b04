// The sixel palette of an averaged picture and the mapping of its pixels (see
// SixelPalette.h).
#include "host/terminal/SixelPalette.h"

#include <algorithm>
#include <cstring>

namespace host::terminal {

namespace {

constexpr uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }
constexpr uint32_t Used = 1u << 31;

size_t Slot(uint32_t rgb, size_t mask) { return (rgb * 2654435761u >> 8) & mask; }

}  // namespace

SixelPalette::SixelPalette(int registers)
    : registers_(registers <= 0 ? MaxColors : std::clamp(registers, 2, MaxColors)) {}

void SixelPalette::Use(const std::vector<dos::Rgb>& pc) {
  if (haveFrom_ && pc == pc_) return;
  haveFrom_ = true;
  pc_ = pc;
  colors_.clear();
  nearest_.clear();
  const int own = std::min(static_cast<int>(pc.size()), registers_);
  for (int i = 0; i < own; ++i) {
    colors_.insert(colors_.end(), {pc[static_cast<size_t>(i)].r, pc[static_cast<size_t>(i)].g, pc[static_cast<size_t>(i)].b});
  }
  // The largest cube of blends that the registers left hold (6 levels a channel at most:
  // 51 apart, so that no blend is more than 25 off).
  cubeLevels_ = 0;
  for (int levels = 6; levels >= 2; --levels) {
    if (own + levels * levels * levels <= registers_) {
      cubeLevels_ = levels;
      break;
    }
  }
  for (int r = 0; r < cubeLevels_; ++r) {
    for (int g = 0; g < cubeLevels_; ++g) {
      for (int b = 0; b < cubeLevels_; ++b) {
        auto level = [this](int i) { return static_cast<uint8_t>(i * 255 / (cubeLevels_ - 1)); };
        colors_.insert(colors_.end(), {level(r), level(g), level(b)});
      }
    }
  }
  // Black for the margin where neither the PC nor a cube gives it, if there is room.
  const bool hasBlack = std::any_of(pc.begin(), pc.begin() + own, [](dos::Rgb c) { return c == dos::Rgb{}; });
  if (cubeLevels_ == 0 && !hasBlack && Count() < registers_) colors_.insert(colors_.end(), {0, 0, 0});
  if (colors_.empty()) colors_.assign(3, 0);

  size_t size = 64;
  while (size < static_cast<size_t>(Count()) * 4) size *= 2;
  exactKeys_.assign(size, 0);
  exactIndex_.assign(size, 0);
  for (int i = 0; i < Count(); ++i) {
    const uint32_t rgb = Pack(colors_[static_cast<size_t>(i) * 3], colors_[static_cast<size_t>(i) * 3 + 1],
                              colors_[static_cast<size_t>(i) * 3 + 2]);
    if (Exact(rgb) >= 0) continue;  // of equal colours, the first is the one sent
    size_t at = Slot(rgb, size - 1);
    while (exactKeys_[at] & Used) at = (at + 1) & (size - 1);
    exactKeys_[at] = Used | rgb;
    exactIndex_[at] = static_cast<uint8_t>(i);
  }
}

int SixelPalette::Exact(uint32_t rgb) const {
  if (exactKeys_.empty()) return -1;
  const size_t mask = exactKeys_.size() - 1;
  for (size_t at = Slot(rgb, mask);; at = (at + 1) & mask) {
    const uint32_t key = exactKeys_[at];
    if (!(key & Used)) return -1;
    if ((key & 0xFFFFFF) == rgb) return exactIndex_[at];
  }
}

uint8_t SixelPalette::Nearest(int r, int g, int b) {
  if (nearest_.empty()) {
    // Each box's nearest colour to its centre, once for the palette: 32768 boxes.
    nearest_.resize(32 * 32 * 32);
    for (int br = 0; br < 32; ++br) {
      for (int bg = 0; bg < 32; ++bg) {
        for (int bb = 0; bb < 32; ++bb) {
          const int cr = br * 8 + 4, cg = bg * 8 + 4, cb = bb * 8 + 4;
          int best = 0, bestDistance = 1 << 30;
          for (int i = 0; i < Count(); ++i) {
            const int dr = colors_[static_cast<size_t>(i) * 3] - cr, dg = colors_[static_cast<size_t>(i) * 3 + 1] - cg,
                      db = colors_[static_cast<size_t>(i) * 3 + 2] - cb;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
              bestDistance = d;
              best = i;
            }
          }
          nearest_[static_cast<size_t>(br << 10 | bg << 5 | bb)] = static_cast<uint8_t>(best);
        }
      }
    }
  }
  return nearest_[static_cast<size_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))];
}

void SixelPalette::Map(const uint8_t* rgb, int width, int height, int stride, uint8_t* indices) {
  const bool diffuse = !HasBlends();
  const size_t rowErrors = static_cast<size_t>(width + 2) * 3;
  if (diffuse) errors_.assign(rowErrors * 2, 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = rgb + static_cast<ptrdiff_t>(y) * stride;
    uint8_t* out = indices + static_cast<ptrdiff_t>(y) * width;
    // This row's carried errors (offset by one pixel, so that x - 1 is always there) and
    // the next row's, which start empty.
    int16_t* here = errors_.data() + (y % 2) * rowErrors;
    int16_t* below = errors_.data() + ((y + 1) % 2) * rowErrors;
    if (diffuse) std::fill_n(below, rowErrors, int16_t{0});
    for (int x = 0; x < width; ++x) {
      int r = in[x * 3], g = in[x * 3 + 1], b = in[x * 3 + 2];
      int16_t* e = diffuse ? here + (x + 1) * 3 : nullptr;
      if (e && (e[0] | e[1] | e[2])) {
        r = std::clamp(r + e[0] / 16, 0, 255);
        g = std::clamp(g + e[1] / 16, 0, 255);
        b = std::clamp(b + e[2] / 16, 0, 255);
      }
      const int exact = Exact(Pack(static_cast<uint32_t>(r), static_cast<uint32_t>(g), static_cast<uint32_t>(b)));
      const uint8_t index = exact >= 0 ? static_cast<uint8_t>(exact) : Nearest(r, g, b);
      out[x] = index;
      if (!e || exact >= 0) continue;
      // The difference, in sixteenths: 7 to the right, 3, 5 and 1 to the row below.
      const int dr = r - colors_[static_cast<size_t>(index) * 3], dg = g - colors_[static_cast<size_t>(index) * 3 + 1],
                db = b - colors_[static_cast<size_t>(index) * 3 + 2];
      const int d[3] = {dr, dg, db};
      for (int c = 0; c < 3; ++c) {
        e[3 + c] = static_cast<int16_t>(e[3 + c] + d[c] * 7);
        int16_t* under = below + (x + 1) * 3 + c;
        under[-3] = static_cast<int16_t>(under[-3] + d[c] * 3);
        under[0] = static_cast<int16_t>(under[0] + d[c] * 5);
        under[3] = static_cast<int16_t>(under[3] + d[c] * 1);
      }
    }
  }
}

}  // namespace host::terminal
