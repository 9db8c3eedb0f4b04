// The placement rule and the area-averaging scaler (see Scaler.h).
#include "host/stage/Scaler.h"

#include <algorithm>
#include <cstring>

namespace host::stage {

Rect ScaledPicture(int sourceWidth, int scale) {
  return {0, 0, sourceWidth * scale, MonitorHeight(sourceWidth) * scale};
}

Placement PlacePicture(int sourceWidth, int roomWidth, int roomHeight) {
  Placement placement;
  if (sourceWidth <= 0 || roomWidth <= 0 || roomHeight <= 0) return placement;
  const int pictureHeight = MonitorHeight(sourceWidth);
  const int scale = std::min(roomWidth / sourceWidth, roomHeight / pictureHeight);
  int width = 0, height = 0;
  if (scale >= 1) {
    placement.scale = scale;
    width = sourceWidth * scale;
    height = pictureHeight * scale;
  } else {
    // The largest 4:3 rectangle: as wide as the room unless that is too tall.
    width = std::min(roomWidth, static_cast<int>(static_cast<int64_t>(roomHeight) * 4 / 3));
    height = std::min(roomHeight, MonitorHeight(width));
    width = std::max(width, 1);
    height = std::max(height, 1);
  }
  placement.rect = {(roomWidth - width) / 2, (roomHeight - height) / 2, width, height};
  return placement;
}

void Scaler::Axis::Build(int source, int dest) {
  sourceCount = std::max(0, source);
  destCount = std::max(0, dest);
  whole = sourceCount > 0 && destCount % sourceCount == 0 ? destCount / sourceCount : 0;
  taps.clear();
  first.assign(1, 0);
  reachFrom.assign(static_cast<size_t>(sourceCount), destCount);
  reachTo.assign(static_cast<size_t>(sourceCount), 0);
  if (sourceCount == 0 || destCount == 0) {
    first.assign(static_cast<size_t>(destCount) + 1, 0);
    return;
  }
  // In units of 1/destCount of a source pixel, shown pixel i spans [i * S, (i + 1) * S)
  // and source pixel j [j * D, (j + 1) * D). The weights are the overlaps in 256ths of
  // the shown pixel, rounded on their running sum so that they add up to exactly 256.
  const int64_t s = sourceCount, d = destCount;
  for (int64_t i = 0; i < d; ++i) {
    const int64_t low = i * s, high = (i + 1) * s;
    int64_t covered = 0;
    uint32_t given = 0;
    for (int64_t j = low / d; j < s && j * d < high; ++j) {
      const int64_t overlap = std::min(high, (j + 1) * d) - std::max(low, j * d);
      if (overlap <= 0) continue;
      covered += overlap;
      const uint32_t upTo = static_cast<uint32_t>((covered * 256 + s / 2) / s);
      const uint32_t weight = upTo - given;
      given = upTo;
      if (weight == 0) continue;
      taps.push_back({static_cast<int>(j), weight});
      reachFrom[static_cast<size_t>(j)] = std::min(reachFrom[static_cast<size_t>(j)], static_cast<int>(i));
      reachTo[static_cast<size_t>(j)] = std::max(reachTo[static_cast<size_t>(j)], static_cast<int>(i) + 1);
    }
    first.push_back(static_cast<int>(taps.size()));
  }
}

Scaler::Scaler(int sourceWidth, int sourceHeight, int destWidth, int destHeight) {
  columns_.Build(sourceWidth, destWidth);
  rows_.Build(sourceHeight, destHeight);
}

Rect Scaler::Reach(int x0, int y0, int x1, int y1) const {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, columns_.sourceCount);
  y1 = std::min(y1, rows_.sourceCount);
  if (x1 <= x0 || y1 <= y0) return {};
  // A source pixel whose weights all rounded away reaches nothing: take the nearest that do.
  int left = columns_.destCount, right = 0, top = rows_.destCount, bottom = 0;
  for (int x : {x0, x1 - 1}) {
    left = std::min(left, columns_.reachFrom[static_cast<size_t>(x)]);
    right = std::max(right, columns_.reachTo[static_cast<size_t>(x)]);
  }
  for (int y : {y0, y1 - 1}) {
    top = std::min(top, rows_.reachFrom[static_cast<size_t>(y)]);
    bottom = std::max(bottom, rows_.reachTo[static_cast<size_t>(y)]);
  }
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

void Scaler::Reach(const Changes& changes, std::vector<Rect>& out) const {
  out.clear();
  if (changes.whole) {
    if (DestWidth() > 0 && DestHeight() > 0) out.push_back({0, 0, DestWidth(), DestHeight()});
    return;
  }
  for (const Span& span : changes.spans) {
    const Rect reach = Reach(span.first, span.row, span.end, span.row + 1);
    if (reach.Empty()) continue;
    if (!out.empty()) {
      Rect& last = out.back();
      if (reach.y <= last.y + last.height) {
        const int x0 = std::min(last.x, reach.x);
        const int x1 = std::max(last.x + last.width, reach.x + reach.width);
        const int y1 = std::max(last.y + last.height, reach.y + reach.height);
        last = {x0, last.y, x1 - x0, y1 - last.y};
        continue;
      }
    }
    out.push_back(reach);
  }
}

namespace {

// One shown row of 0x00RRGGBB pixels in the output's layout.
void Emit(const uint32_t* row, size_t width, Scaler::Format format, uint8_t* out) {
  switch (format) {
    case Scaler::Format::Argb32:
      for (size_t x = 0; x < width; ++x) {
        const uint32_t pixel = 0xFF000000u | row[x];
        std::memcpy(out + x * 4, &pixel, 4);
      }
      break;
    case Scaler::Format::Rgb24:
      for (size_t x = 0; x < width; ++x) {
        out[x * 3] = static_cast<uint8_t>(row[x] >> 16);
        out[x * 3 + 1] = static_cast<uint8_t>(row[x] >> 8);
        out[x * 3 + 2] = static_cast<uint8_t>(row[x]);
      }
      break;
    case Scaler::Format::Rgba32:
      for (size_t x = 0; x < width; ++x) {
        out[x * 4] = static_cast<uint8_t>(row[x] >> 16);
        out[x * 4 + 1] = static_cast<uint8_t>(row[x] >> 8);
        out[x * 4 + 2] = static_cast<uint8_t>(row[x]);
        out[x * 4 + 3] = 255;
      }
      break;
  }
}

// Sums of weights of 256 x 256 (red and blue in the 64-bit word's halves) as one pixel.
inline uint32_t Pixel(uint64_t redBlue, uint32_t green) {
  return static_cast<uint32_t>((redBlue >> 48) << 16) | ((green >> 16) << 8) |
         static_cast<uint32_t>((redBlue & 0xFFFFFFFFu) >> 16);
}

}  // namespace

void Scaler::Scale(const uint8_t* source, int sourceStride, const std::vector<dos::Rgb>& palette, Rect area,
                   Format format, uint8_t* out, int outStride) {
  area.width = std::min(area.width, DestWidth() - area.x);
  area.height = std::min(area.height, DestHeight() - area.y);
  if (area.x < 0 || area.y < 0 || area.Empty() || !source) return;
  colours_.fill(0);
  for (size_t i = 0; i < std::min<size_t>(palette.size(), colours_.size()); ++i) {
    colours_[i] = (uint32_t{palette[i].r} << 16) | (uint32_t{palette[i].g} << 8) | palette[i].b;
  }

  const size_t width = static_cast<size_t>(area.width);
  row_.resize(width);
  const size_t bytes = format == Format::Rgb24 ? 3 : 4;
  if (Whole()) {
    // One source colour per shown pixel: each source row's run of the area once, each
    // colour repeated the scale's times across, the row's repeats copied.
    const int across = columns_.whole;
    uint8_t* previous = nullptr;
    int previousSource = -1;
    for (int y = area.y; y < area.y + area.height; ++y) {
      const int sy = y / rows_.whole;
      uint8_t* to = out + static_cast<ptrdiff_t>(y - area.y) * outStride;
      if (sy == previousSource && previous) {
        std::memcpy(to, previous, bytes * width);
        continue;
      }
      const uint8_t* row = source + static_cast<ptrdiff_t>(sy) * sourceStride;
      if (across == 1) {
        for (size_t x = 0; x < width; ++x) row_[x] = colours_[row[area.x + static_cast<int>(x)]];
      } else {
        for (size_t x = 0; x < width; ++x) row_[x] = colours_[row[(area.x + static_cast<int>(x)) / across]];
      }
      Emit(row_.data(), width, format, to);
      previous = to;
      previousSource = sy;
    }
    return;
  }

  // Each source row the area needs, averaged along once into a line of sums (weights of
  // 256; red and blue side by side in one 64-bit word, green in its own), kept while the
  // shown rows below still use it. A shown row's source rows are consecutive, so a ring
  // of as many lines as a shown row has taps at most holds them all at once.
  int mostTaps = 1;
  for (int y = area.y; y < area.y + area.height; ++y) {
    mostTaps = std::max(mostTaps, rows_.first[static_cast<size_t>(y) + 1] - rows_.first[static_cast<size_t>(y)]);
  }
  lines_.resize(static_cast<size_t>(mostTaps));
  for (Line& kept : lines_) kept.source = -1;  // another area, another set of columns
  auto line = [&](int sy) -> const Line& {
    Line& slot = lines_[static_cast<size_t>(sy) % lines_.size()];
    if (slot.source == sy) return slot;
    slot.source = sy;
    slot.redBlue.resize(width);
    slot.green.resize(width);
    const uint8_t* row = source + static_cast<ptrdiff_t>(sy) * sourceStride;
    const Tap* taps = columns_.taps.data();
    const int* first = columns_.first.data() + area.x;
    for (size_t x = 0; x < width; ++x) {
      // 0x00RR00BB times a weight of at most 256 keeps each channel in its 16 bits.
      uint32_t redBlue = 0, green = 0;
      for (int t = first[x]; t < first[x + 1]; ++t) {
        const uint32_t c = colours_[row[taps[t].source]];
        redBlue += (c & 0xFF00FFu) * taps[t].weight;
        green += ((c >> 8) & 0xFFu) * taps[t].weight;
      }
      slot.redBlue[x] = (redBlue & 0xFFFFu) | (uint64_t{redBlue >> 16} << 32);
      slot.green[x] = green;
    }
    return slot;
  };

  std::vector<std::pair<const Line*, uint32_t>> taps;
  for (int y = area.y; y < area.y + area.height; ++y) {
    uint8_t* to = out + static_cast<ptrdiff_t>(y - area.y) * outStride;
    const size_t d = static_cast<size_t>(y);
    taps.clear();
    for (int t = rows_.first[d]; t < rows_.first[d + 1]; ++t) {
      const Tap tap = rows_.taps[static_cast<size_t>(t)];
      taps.emplace_back(&line(tap.source), tap.weight);
    }
    if (taps.size() == 1) {
      const uint64_t* redBlue = taps[0].first->redBlue.data();
      const uint32_t* green = taps[0].first->green.data();
      for (size_t x = 0; x < width; ++x) {
        row_[x] = Pixel((redBlue[x] + ((uint64_t{128} << 32) | 128u)) << 8, (green[x] + 128u) << 8);
      }
    } else if (taps.size() == 2) {
      const uint64_t* rb0 = taps[0].first->redBlue.data();
      const uint64_t* rb1 = taps[1].first->redBlue.data();
      const uint32_t* g0 = taps[0].first->green.data();
      const uint32_t* g1 = taps[1].first->green.data();
      const uint32_t w0 = taps[0].second, w1 = taps[1].second;
      for (size_t x = 0; x < width; ++x) {
        row_[x] = Pixel(rb0[x] * w0 + rb1[x] * w1 + ((uint64_t{32768} << 32) | 32768u), g0[x] * w0 + g1[x] * w1 + 32768u);
      }
    } else {
      for (size_t x = 0; x < width; ++x) {
        uint64_t redBlue = (uint64_t{32768} << 32) | 32768u;
        uint32_t green = 32768u;
        for (const auto& [kept, weight] : taps) {
          redBlue += kept->redBlue[x] * weight;
          green += kept->green[x] * weight;
        }
        row_[x] = Pixel(redBlue, green);
      }
    }
    Emit(row_.data(), width, format, to);
  }
}

}  // namespace host::stage
