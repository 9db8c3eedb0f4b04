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
  most = 1;
  for (int64_t i = 0; i < d; ++i) most = std::max(most, first[static_cast<size_t>(i) + 1] - first[static_cast<size_t>(i)]);
  evenSource.assign(static_cast<size_t>(d) * static_cast<size_t>(most), 0);
  evenWeight.assign(static_cast<size_t>(d) * static_cast<size_t>(most), 0);
  for (int64_t i = 0; i < d; ++i) {
    const size_t at = static_cast<size_t>(i) * static_cast<size_t>(most);
    const int begin = first[static_cast<size_t>(i)], end = first[static_cast<size_t>(i) + 1];
    for (int t = begin; t < begin + most; ++t) {
      // A missing tap reads the pixel's last real one, with no weight.
      const Tap& tap = taps[static_cast<size_t>(std::min(t, end - 1))];
      evenSource[at + static_cast<size_t>(t - begin)] = tap.source;
      evenWeight[at + static_cast<size_t>(t - begin)] = t < end ? tap.weight : 0;
    }
  }
  // Every shown pixel one source pixel or two neighbours: the first of a pair and its
  // weight (a lone pixel at the end is the second of a pair whose first weighs 0).
  pairs = most == 2 && sourceCount >= 2;
  for (int64_t i = 0; i < d && pairs; ++i) {
    const size_t at = static_cast<size_t>(i) * 2;
    pairs = evenWeight[at + 1] == 0 || evenSource[at + 1] == evenSource[at] + 1;
  }
  pairSource.clear();
  pairWeight.clear();
  if (!pairs) return;
  pairSource.resize(static_cast<size_t>(d));
  pairWeight.resize(static_cast<size_t>(d));
  for (size_t i = 0; i < static_cast<size_t>(d); ++i) {
    const int first = evenSource[i * 2];
    const bool last = first + 1 >= sourceCount;
    pairSource[i] = last ? first - 1 : first;
    pairWeight[i] = last ? 0 : evenWeight[i * 2];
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

// One source row averaged along: for each shown column, its `Taps` taps (a fixed count,
// so that the loop unrolls) of the row's colours. Red and blue are summed side by side in
// one word (0x00RR00BB times a weight of at most 256 keeps each in its 16 bits) and kept
// in a 64-bit word's halves, for the weights of the other axis to come.
template <int Taps>
void AverageAlong(const uint8_t* row, const uint32_t* colours, const int* source, const uint32_t* weight, int taps,
                  size_t width, uint64_t* redBlue, uint32_t* green) {
  const int count = Taps > 0 ? Taps : taps;
  for (size_t x = 0; x < width; ++x) {
    uint32_t rb = 0, g = 0;
    for (int t = 0; t < count; ++t) {
      const uint32_t c = colours[row[source[t]]];
      rb += (c & 0xFF00FFu) * weight[t];
      g += ((c >> 8) & 0xFFu) * weight[t];
    }
    source += count;
    weight += count;
    redBlue[x] = (rb & 0xFFFFu) | (uint64_t{rb >> 16} << 32);
    green[x] = g;
  }
}

// The same for shown columns of at most two taps on neighbouring source pixels (every
// enlargement): the second pixel's weight is what the first leaves of 256.
void AverageAlongPairs(const uint8_t* row, const uint32_t* colours, const int* source, const uint32_t* weight,
                       size_t width, uint64_t* redBlue, uint32_t* green) {
  for (size_t x = 0; x < width; ++x) {
    const uint8_t* at = row + source[x];
    const uint32_t c0 = colours[at[0]], c1 = colours[at[1]];
    const uint32_t w0 = weight[x], w1 = 256 - w0;
    const uint32_t rb = (c0 & 0xFF00FFu) * w0 + (c1 & 0xFF00FFu) * w1;
    const uint32_t g = ((c0 >> 8) & 0xFFu) * w0 + ((c1 >> 8) & 0xFFu) * w1;
    redBlue[x] = (rb & 0xFFFFu) | (uint64_t{rb >> 16} << 32);
    green[x] = g;
  }
}

// Sums of weights of 256 x 256 (red and blue in the 64-bit word's halves), rounded
// already, as one pixel in the output's layout.
template <Scaler::Format F>
inline void Put(uint8_t* out, uint64_t redBlue, uint32_t green) {
  const uint8_t r = static_cast<uint8_t>(redBlue >> 48);
  const uint8_t g = static_cast<uint8_t>(green >> 16);
  const uint8_t b = static_cast<uint8_t>((redBlue & 0xFFFFFFFFu) >> 16);
  if constexpr (F == Scaler::Format::Argb32) {
    const uint32_t pixel = 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    std::memcpy(out, &pixel, 4);
  } else if constexpr (F == Scaler::Format::Rgb24) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
  } else {
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = 255;
  }
}

// One averaged source row for a shown row: its sums and its weight down.
struct Down {
  const uint64_t* redBlue;
  const uint32_t* green;
  uint32_t weight;
};

// A shown row from the averaged source rows under it (`Taps` of them, or `count` when 0).
template <int Taps, Scaler::Format F>
void AverageDown(const Down* down, int count, size_t width, uint8_t* out) {
  constexpr size_t Bytes = F == Scaler::Format::Rgb24 ? 3 : 4;
  const int n = Taps > 0 ? Taps : count;
  for (size_t x = 0; x < width; ++x) {
    uint64_t redBlue = (uint64_t{32768} << 32) | 32768u;
    uint32_t green = 32768u;
    for (int t = 0; t < n; ++t) {
      redBlue += down[t].redBlue[x] * down[t].weight;
      green += down[t].green[x] * down[t].weight;
    }
    Put<F>(out + x * Bytes, redBlue, green);
  }
}

template <Scaler::Format F>
void AverageDownAny(const Down* down, int count, size_t width, uint8_t* out) {
  switch (count) {
    case 1: return AverageDown<1, F>(down, count, width, out);
    case 2: return AverageDown<2, F>(down, count, width, out);
    case 3: return AverageDown<3, F>(down, count, width, out);
    default: return AverageDown<0, F>(down, count, width, out);
  }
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

  // Each source row the area needs, averaged along once into a line of sums, kept while
  // the shown rows below still use it. A shown row's source rows are consecutive, so a
  // ring of as many lines as a shown row has taps at most holds them all at once.
  lines_.resize(static_cast<size_t>(rows_.most));
  for (Line& kept : lines_) kept.source = -1;  // another area, another set of columns
  const int across = columns_.most;
  const int* sources = columns_.evenSource.data() + static_cast<ptrdiff_t>(area.x) * across;
  const uint32_t* weights = columns_.evenWeight.data() + static_cast<ptrdiff_t>(area.x) * across;
  auto line = [&](int sy) -> const Line& {
    Line& slot = lines_[static_cast<size_t>(sy) % lines_.size()];
    if (slot.source == sy) return slot;
    slot.source = sy;
    slot.redBlue.resize(width);
    slot.green.resize(width);
    const uint8_t* row = source + static_cast<ptrdiff_t>(sy) * sourceStride;
    uint64_t* redBlue = slot.redBlue.data();
    uint32_t* green = slot.green.data();
    switch (across) {
      case 1: AverageAlong<1>(row, colours_.data(), sources, weights, across, width, redBlue, green); break;
      case 2:
        if (columns_.pairs) {
          AverageAlongPairs(row, colours_.data(), columns_.pairSource.data() + area.x, columns_.pairWeight.data() + area.x,
                            width, redBlue, green);
        } else {
          AverageAlong<2>(row, colours_.data(), sources, weights, across, width, redBlue, green);
        }
        break;
      case 3: AverageAlong<3>(row, colours_.data(), sources, weights, across, width, redBlue, green); break;
      default: AverageAlong<0>(row, colours_.data(), sources, weights, across, width, redBlue, green); break;
    }
    return slot;
  };

  std::vector<Down> down;
  down.reserve(static_cast<size_t>(rows_.most));
  for (int y = area.y; y < area.y + area.height; ++y) {
    uint8_t* to = out + static_cast<ptrdiff_t>(y - area.y) * outStride;
    const size_t d = static_cast<size_t>(y);
    down.clear();
    for (int t = rows_.first[d]; t < rows_.first[d + 1]; ++t) {
      const Tap tap = rows_.taps[static_cast<size_t>(t)];
      const Line& kept = line(tap.source);
      down.push_back({kept.redBlue.data(), kept.green.data(), tap.weight});
    }
    const int count = static_cast<int>(down.size());
    switch (format) {
      case Format::Argb32: AverageDownAny<Format::Argb32>(down.data(), count, width, to); break;
      case Format::Rgb24: AverageDownAny<Format::Rgb24>(down.data(), count, width, to); break;
      case Format::Rgba32: AverageDownAny<Format::Rgba32>(down.data(), count, width, to); break;
    }
  }
}

}  // namespace host::stage
