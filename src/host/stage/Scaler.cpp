// The placement rule and the area-averaging scaler (see Scaler.h).
#include "host/stage/Scaler.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  triples.clear();
  pairs.clear();
  if (sourceCount >= 2) {
    for (int64_t i = 0; i < d; ++i) {
      const int from = first[static_cast<size_t>(i)], to = first[static_cast<size_t>(i) + 1];
      const int start = to > from ? std::min(taps[static_cast<size_t>(from)].source, sourceCount - 2) : 0;
      if (to - from > 2 || to == from || taps[static_cast<size_t>(to - 1)].source - start > 1) {
        pairs.clear();
        break;
      }
      Pair pair{start, {0, 0}};
      for (int t = from; t < to; ++t) pair.weight[taps[static_cast<size_t>(t)].source - start] = taps[static_cast<size_t>(t)].weight;
      pairs.push_back(pair);
    }
  }
  if (sourceCount < 3) return;
  for (int64_t i = 0; i < d; ++i) {
    const int from = first[static_cast<size_t>(i)], to = first[static_cast<size_t>(i) + 1];
    if (to - from > 3 || to == from) {
      triples.clear();
      return;
    }
    Triple triple{std::min(taps[static_cast<size_t>(from)].source, sourceCount - 3), {0, 0, 0}};
    for (int t = from; t < to; ++t) {
      const Tap tap = taps[static_cast<size_t>(t)];
      if (tap.source - triple.first > 2) {  // taps further apart (far below half size)
        triples.clear();
        return;
      }
      triple.weight[tap.source - triple.first] = tap.weight;
    }
    triples.push_back(triple);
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

// Whether a 4-byte layout is stored as one word: ARGB always, RGBA where the word's
// bytes lie in memory lowest first.
template <Scaler::Format format>
constexpr bool OneWord = format == Scaler::Format::Argb32 ||
                         (format == Scaler::Format::Rgba32 && std::endian::native == std::endian::little);

// The word a pixel 0xFFRRGGBB is stored as in a one-word layout: for RGBA, red and blue
// swapped, so that the bytes in memory are R, G, B, A.
template <Scaler::Format format>
inline uint32_t InLayout(uint32_t pixel) {
  if constexpr (format == Scaler::Format::Rgba32) {
    return (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
  } else {
    return pixel;
  }
}

// One shown pixel, 0xFFRRGGBB, in the output's layout.
template <Scaler::Format format>
inline void Put(uint8_t* out, int x, uint32_t pixel) {
  if constexpr (OneWord<format>) {
    const uint32_t word = InLayout<format>(pixel);
    std::memcpy(out + static_cast<size_t>(x) * 4, &word, 4);
  } else if constexpr (format == Scaler::Format::Rgb24) {
    out[x * 3] = static_cast<uint8_t>(pixel >> 16);
    out[x * 3 + 1] = static_cast<uint8_t>(pixel >> 8);
    out[x * 3 + 2] = static_cast<uint8_t>(pixel);
  } else {
    out[x * 4] = static_cast<uint8_t>(pixel >> 16);
    out[x * 4 + 1] = static_cast<uint8_t>(pixel >> 8);
    out[x * 4 + 2] = static_cast<uint8_t>(pixel);
    out[x * 4 + 3] = 255;
  }
}

// A line's word: three 16-bit lanes, red at bit 32, green at 16, blue at 0. A shown
// pixel's weights add up to 256, so a lane holds at most 255 x 256 and never carries.
constexpr int RedLane = 32;
constexpr int GreenLane = 16;
// Red and blue of a word, each in a 32-bit lane of its own: weighed by a row's 256ths
// they stay below 2^24.
constexpr uint64_t RedBlue = 0x0000FFFF0000FFFFull;

// The shown pixel of one line's sums (its row's one tap weighs 256): each channel rounded
// from 256ths.
inline uint32_t FromSums(uint64_t sums) {
  const uint64_t v = sums + ((uint64_t{128} << RedLane) | (uint64_t{128} << GreenLane) | 128);
  return 0xFF000000u | static_cast<uint32_t>(((v >> (RedLane + 8)) & 0xFF) << 16) |
         static_cast<uint32_t>(((v >> (GreenLane + 8)) & 0xFF) << 8) | static_cast<uint32_t>((v >> 8) & 0xFF);
}

// The shown pixel of red and blue (32-bit lanes) and green weighed by the rows' 256ths
// of 65536ths: each channel rounded.
inline uint32_t FromWeighed(uint64_t redBlue, uint64_t green) {
  const uint64_t v = redBlue + ((uint64_t{32768} << 32) | 32768);
  return 0xFF000000u | static_cast<uint32_t>(((v >> 48) & 0xFF) << 16) |
         static_cast<uint32_t>(((green + 32768) >> 16) << 8) | static_cast<uint32_t>((v >> 16) & 0xFF);
}

inline void Store(uint8_t* out, int x, uint32_t pixel) { std::memcpy(out + static_cast<size_t>(x) * 4, &pixel, 4); }

// A pixel already in the output's word layout (one-word layouts), else 0xFFRRGGBB.
template <Scaler::Format format>
inline void Copy(uint8_t* out, int x, uint32_t word) {
  if constexpr (OneWord<format>) {
    Store(out, x, word);
  } else {
    Put<format>(out, x, word);
  }
}

// A shown row from one line (its one tap weighs 256): `count` ARGB words to `out`. The
// line's words are four 16-bit lanes each (blue, green, red, nothing), so two pixels
// make a vector: rounded, shifted and packed to bytes they are the ARGB words' bytes.
void RowFromOne(const uint64_t* line, int count, uint8_t* out) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i half = _mm_set1_epi16(128);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= count; x += 4) {
    const __m128i first = _mm_srli_epi16(_mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x)), half), 8);
    const __m128i second =
        _mm_srli_epi16(_mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x + 2)), half), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<size_t>(x) * 4),
                     _mm_or_si128(_mm_packus_epi16(first, second), alpha));
  }
#endif
  for (; x < count; ++x) Store(out, x, FromSums(line[x]));
}

// A shown row from two lines weighed `wa` and `wb` (adding up to 256): `count` ARGB
// words to `out`. With SSE2 the lanes are taken as signed, 32768 less, so that one
// multiply-add of 16-bit lanes weighs both lines exactly; the 256 x 32768 taken off is
// added back with the rounding.
void RowFromTwo(const uint64_t* a, const uint64_t* b, uint32_t wa, uint32_t wb, int count, uint8_t* out) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
  const __m128i weights = _mm_set1_epi32(static_cast<int>(wa | (wb << 16)));
  const __m128i back = _mm_set1_epi32(256 * 32768 + 32768);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  auto two = [&](int at) {
    const __m128i la = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at)), bias);
    const __m128i lb = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at)), bias);
    const __m128i low = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(la, lb), weights), back), 16);
    const __m128i high = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(la, lb), weights), back), 16);
    return _mm_packs_epi32(low, high);
  };
  for (; x + 4 <= count; x += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<size_t>(x) * 4),
                     _mm_or_si128(_mm_packus_epi16(two(x), two(x + 2)), alpha));
  }
#endif
  for (; x < count; ++x) {
    const uint64_t redBlue = (a[x] & RedBlue) * wa + (b[x] & RedBlue) * wb;
    const uint64_t green = ((a[x] >> GreenLane) & 0xFFFF) * wa + ((b[x] >> GreenLane) & 0xFFFF) * wb;
    Store(out, x, FromWeighed(redBlue, green));
  }
}

// The same from three lines (`w` adding up to 256), the third paired with itself at no
// weight for the multiply-add.
void RowFromThree(const uint64_t* const lines[3], const uint32_t w[3], int count, uint8_t* out) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
  const __m128i firstTwo = _mm_set1_epi32(static_cast<int>(w[0] | (w[1] << 16)));
  const __m128i third = _mm_set1_epi32(static_cast<int>(w[2]));
  const __m128i back = _mm_set1_epi32(256 * 32768 + 32768);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  auto two = [&](int at) {
    const __m128i la = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lines[0] + at)), bias);
    const __m128i lb = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lines[1] + at)), bias);
    const __m128i lc = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lines[2] + at)), bias);
    const __m128i low = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(la, lb), firstTwo),
                                      _mm_madd_epi16(_mm_unpacklo_epi16(lc, lc), third));
    const __m128i high = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(la, lb), firstTwo),
                                       _mm_madd_epi16(_mm_unpackhi_epi16(lc, lc), third));
    return _mm_packs_epi32(_mm_srli_epi32(_mm_add_epi32(low, back), 16), _mm_srli_epi32(_mm_add_epi32(high, back), 16));
  };
  for (; x + 4 <= count; x += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<size_t>(x) * 4),
                     _mm_or_si128(_mm_packus_epi16(two(x), two(x + 2)), alpha));
  }
#endif
  for (; x < count; ++x) {
    uint64_t redBlue = 0, green = 0;
    for (int t = 0; t < 3; ++t) {
      redBlue += (lines[t][x] & RedBlue) * w[t];
      green += ((lines[t][x] >> GreenLane) & 0xFFFF) * w[t];
    }
    Store(out, x, FromWeighed(redBlue, green));
  }
}

}  // namespace

void Scaler::Scale(const uint8_t* source, int sourceStride, const std::vector<dos::Rgb>& palette, Rect area,
                   Format format, uint8_t* out, int outStride) {
  area.width = std::min(area.width, DestWidth() - area.x);
  area.height = std::min(area.height, DestHeight() - area.y);
  if (area.x < 0 || area.y < 0 || area.Empty() || !source) return;
  colours_.fill(0xFF000000u);  // past the palette: black
  spread_.fill(0);
  for (size_t i = 0; i < std::min<size_t>(palette.size(), colours_.size()); ++i) {
    const dos::Rgb c = palette[i];
    colours_[i] = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    spread_[i] = (uint64_t{c.r} << RedLane) | (uint64_t{c.g} << GreenLane) | c.b;
  }
  switch (format) {
    case Format::Argb32: ScaleIn<Format::Argb32>(source, sourceStride, area, out, outStride); break;
    case Format::Rgb24: ScaleIn<Format::Rgb24>(source, sourceStride, area, out, outStride); break;
    case Format::Rgba32: ScaleIn<Format::Rgba32>(source, sourceStride, area, out, outStride); break;
  }
}

template <Scaler::Format format>
void Scaler::ScaleWhole(const uint8_t* source, int sourceStride, Rect area, uint8_t* out, int outStride) {
  // One source colour per shown pixel: each source row's run of the area once, its
  // repeats copied.
  const size_t bytes = format == Format::Rgb24 ? 3 : 4;
  const int factor = columns_.whole;
  // The palette in the output's word layout, so that a pixel is one look-up and one store.
  std::array<uint32_t, 256> words;
  for (size_t i = 0; i < words.size(); ++i) words[i] = OneWord<format> ? InLayout<format>(colours_[i]) : colours_[i];
  uint8_t* previous = nullptr;
  int previousSource = -1;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const int sy = y / rows_.whole;
    uint8_t* to = out + static_cast<ptrdiff_t>(y - area.y) * outStride;
    if (sy == previousSource && previous) {
      std::memcpy(to, previous, bytes * static_cast<size_t>(area.width));
      continue;
    }
    const uint8_t* row = source + static_cast<ptrdiff_t>(sy) * sourceStride;
    if (factor == 1) {
      for (int x = 0; x < area.width; ++x) Copy<format>(to, x, words[row[area.x + x]]);
    } else {
      int sx = area.x / factor, repeat = area.x % factor;
      for (int x = 0; x < area.width; ++x) {
        Copy<format>(to, x, words[row[sx]]);
        if (++repeat == factor) {
          repeat = 0;
          ++sx;
        }
      }
    }
    previous = to;
    previousSource = sy;
  }
}

// Source row `sourceRow` averaged along the area's columns, from the ring when the row
// above took it already.
const uint64_t* Scaler::Line(const uint8_t* source, int sourceStride, Rect area, int sourceRow) {
  LineSums& slot = lines_[static_cast<size_t>(sourceRow) % lines_.size()];
  if (slot.source == sourceRow) return slot.sums.data();
  slot.source = sourceRow;
  slot.sums.resize(static_cast<size_t>(area.width));
  const uint8_t* row = source + static_cast<ptrdiff_t>(sourceRow) * sourceStride;
  uint64_t* sums = slot.sums.data();
  if (!columns_.pairs.empty()) {
    const Pair* pairs = columns_.pairs.data() + area.x;
    for (int x = 0; x < area.width; ++x) {
      const Pair p = pairs[x];
      const uint8_t* at = row + p.first;
      sums[x] = p.weight[0] * spread_[at[0]] + p.weight[1] * spread_[at[1]];
    }
    return sums;
  }
  if (!columns_.triples.empty()) {
    const Triple* triples = columns_.triples.data() + area.x;
    for (int x = 0; x < area.width; ++x) {
      const Triple t = triples[x];
      const uint8_t* at = row + t.first;
      sums[x] = t.weight[0] * spread_[at[0]] + t.weight[1] * spread_[at[1]] + t.weight[2] * spread_[at[2]];
    }
    return sums;
  }
  for (int x = 0; x < area.width; ++x) {
    const size_t d = static_cast<size_t>(area.x + x);
    uint64_t sum = 0;
    for (int t = columns_.first[d]; t < columns_.first[d + 1]; ++t) {
      const Tap tap = columns_.taps[static_cast<size_t>(t)];
      sum += tap.weight * spread_[row[tap.source]];
    }
    sums[x] = sum;
  }
  return sums;
}

template <Scaler::Format format>
void Scaler::ScaleIn(const uint8_t* source, int sourceStride, Rect area, uint8_t* out, int outStride) {
  if (Whole()) {
    ScaleWhole<format>(source, sourceStride, area, out, outStride);
    return;
  }
  // Each source row the area needs, averaged along once into a line, kept while the
  // shown rows below still use it. A shown row's source rows are consecutive, so a ring
  // of as many lines as a shown row has taps at most holds them all at once.
  int mostTaps = 1;
  for (int y = area.y; y < area.y + area.height; ++y) {
    mostTaps = std::max(mostTaps, rows_.first[static_cast<size_t>(y) + 1] - rows_.first[static_cast<size_t>(y)]);
  }
  lines_.resize(static_cast<size_t>(mostTaps));
  for (LineSums& kept : lines_) kept.source = -1;  // another area, another set of columns

  // ARGB words go straight to the output; other layouts are made from a row of them.
  if (format != Format::Argb32) rowWords_.resize(static_cast<size_t>(area.width));
  for (int y = area.y; y < area.y + area.height; ++y) {
    uint8_t* to = out + static_cast<ptrdiff_t>(y - area.y) * outStride;
    uint8_t* words = format == Format::Argb32 ? to : reinterpret_cast<uint8_t*>(rowWords_.data());
    const size_t d = static_cast<size_t>(y);
    rowTaps_.clear();
    for (int t = rows_.first[d]; t < rows_.first[d + 1]; ++t) {
      const Tap tap = rows_.taps[static_cast<size_t>(t)];
      rowTaps_.emplace_back(Line(source, sourceStride, area, tap.source), tap.weight);
    }
    if (rowTaps_.size() == 1) {
      RowFromOne(rowTaps_[0].first, area.width, words);
    } else if (rowTaps_.size() == 2) {
      RowFromTwo(rowTaps_[0].first, rowTaps_[1].first, rowTaps_[0].second, rowTaps_[1].second, area.width, words);
    } else if (rowTaps_.size() == 3) {
      const uint64_t* const lines[3] = {rowTaps_[0].first, rowTaps_[1].first, rowTaps_[2].first};
      const uint32_t weights[3] = {rowTaps_[0].second, rowTaps_[1].second, rowTaps_[2].second};
      RowFromThree(lines, weights, area.width, words);
    } else {
      for (int x = 0; x < area.width; ++x) {
        uint64_t redBlue = 0, green = 0;
        for (const auto& [sums, weight] : rowTaps_) {
          redBlue += (sums[x] & RedBlue) * weight;
          green += ((sums[x] >> GreenLane) & 0xFFFF) * weight;
        }
        Store(words, x, FromWeighed(redBlue, green));
      }
    }
    if constexpr (format != Format::Argb32) {
      for (int x = 0; x < area.width; ++x) Put<format>(to, x, rowWords_[static_cast<size_t>(x)]);
    }
  }
}

}  // namespace host::stage
