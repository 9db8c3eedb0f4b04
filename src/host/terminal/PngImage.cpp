// PNG images for the terminal (see PngImage.h).
#include "host/terminal/PngImage.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>

namespace host::terminal {

namespace {

// zlib's level: 3 gives about 12% more bytes than 9 at less than half the time (the
// random display's kitty frames: 2.6 against 2.3 KB, 0.35 against 0.81 ms).
constexpr int CompressionLevel = 3;
constexpr size_t Slots = 1024;  // four times the most colours kept: short probes

// The product wraps to 32 bits and the shift keeps its top 10, so the result is already 0 to 1023;
// a larger Slots would need a smaller shift to reach the added slots.
size_t SlotOf(uint32_t colour) { return (colour * 2654435761u >> 22) & (Slots - 1); }

// libpng hands back the pointer given to png_set_write_fn, here Encode's `out`, so the bytes land
// behind whatever the string already held.
void AppendData(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Given because libpng would otherwise use its default flush, which takes the I/O pointer for a
// FILE.
void Flush(png_structp) {}

}  // namespace

bool PngImage::Palettize(const uint8_t* rgb, int width, int height, int stride) {
  colours_.assign(Slots, Empty);
  slotIndex_.assign(Slots, 0);
  palette_.clear();
  indices_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  // Empty lies above any 24-bit colour, so the first pixel always goes through the table.
  uint32_t last = Empty;
  uint8_t lastIndex = 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = rgb + static_cast<size_t>(y) * static_cast<size_t>(stride);
    uint8_t* to = indices_.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x, p += 3) {
      const uint32_t colour = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      // Within a run of one colour the table is looked up only once.
      if (colour != last) {
        size_t slot = SlotOf(colour);
        while (colours_[slot] != Empty && colours_[slot] != colour) slot = (slot + 1) & (Slots - 1);
        if (colours_[slot] == Empty) {
          // Checked only for a new colour: exactly 256 pass, with indices 0 to 255 that fit a
          // byte, and the 257th gives up, leaving indices_ partly filled.
          if (palette_.size() == 256 * 3) return false;
          colours_[slot] = colour;
          slotIndex_[slot] = static_cast<uint8_t>(palette_.size() / 3);
          palette_.insert(palette_.end(), {p[0], p[1], p[2]});
        }
        last = colour;
        lastIndex = slotIndex_[slot];
      }
      to[x] = lastIndex;
    }
  }
  return true;
}

bool PngImage::Encode(const uint8_t* rgb, int width, int height, int stride, std::string& out) {
  if (width <= 0 || height <= 0) return false;
  const bool indexed = Palettize(rgb, width, height, stride);
  const size_t colours = palette_.size() / 3;
  // The smallest depth that holds the highest index: 3 colours take 2 bits, 5 take 4, 17 take 8.
  const int depth = !indexed ? 8 : colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
  const size_t was = out.size();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // An error inside any later libpng call jumps back here with a nonzero value; `out` is then cut
  // to its old length, dropping a half-written image.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    out.resize(was);
    return false;
  }
  png_set_write_fn(png, &out, AppendData, Flush);
  png_set_compression_level(png, CompressionLevel);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) {
    // png_color is three bytes, R, G, B, as palette_ holds them.
    static_assert(sizeof(png_color) == 3);
    png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(palette_.data()), static_cast<int>(colours));
  }
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  if (indexed) {
    const int perByte = 8 / depth;
    // Rounded up for a partly filled last byte: 10 pixels at 2 bits take 3 bytes.
    packed_.resize(static_cast<size_t>((width + perByte - 1) / perByte));
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = indices_.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
      if (depth == 8) {
        png_write_row(png, const_cast<png_bytep>(row));
        continue;
      }
      // Pixels are ORed in below, so the previous row's bits must go first.
      std::fill(packed_.begin(), packed_.end(), 0);
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel takes the highest bits: at depth 2, x = 5 is the second pixel of byte
        // 1, shifted by 4.
        const int shift = 8 - depth * (x % perByte + 1);
        packed_[static_cast<size_t>(x / perByte)] |= static_cast<uint8_t>(row[x] << shift);
      }
      png_write_row(png, packed_.data());
    }
  } else {
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rgb) + static_cast<size_t>(y) * static_cast<size_t>(stride));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace host::terminal
