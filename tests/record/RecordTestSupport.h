// Shared pieces of the picture tests: a test with a scratch directory, a check run as
// another user, a PNG decoder (libpng's own reader, indices and palette as stored), a
// GIF player (giflib's reader, frames composed as a viewer shows them), and a
// comparison that names the first differing pixel.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "Spawn.h"
#include "host/record/Picture.h"
#include "platform/dos/Video.h"

namespace recordtest {

// A test with the tests' scratch directory as `dir`.
class ScratchDir : public ::testing::Test {
 protected:
  // The names in the scratch directory, hidden ones included.
  std::vector<std::string> Entries(const std::string& sub = "") const { return scratch_.Names(sub); }

 private:
  testsupport::ScratchDir scratch_{"record-test"};

 protected:
  std::string dir = scratch_.Path();
};

// Runs `check` where the file system's permissions apply: as root, in a child process
// (the tests' spawner) that has become the unprivileged user 65534. True when `check`
// returned true.
inline bool AsUnprivileged(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  testsupport::ChildOptions options;
  options.asNobody = true;
  return testsupport::Child([&check] { return check() ? 0 : 1; }, options).Wait().status == 0;
}

// Limits the size of files this process writes (writes past it fail with EFBIG) for
// the scope's lifetime.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

struct DecodedPng {
  int width = 0, height = 0, bitDepth = 0, colorType = -1;
  std::vector<uint8_t> pixels;
  std::vector<dos::Rgb> palette;
};

namespace detail {
inline bool ReadPngInto(std::FILE* file, DecodedPng& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.bitDepth = png_get_bit_depth(png, info);
  out.colorType = png_get_color_type(png, info);
  png_colorp colors = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colors, &count)) {
    for (int i = 0; i < count; ++i) out.palette.push_back({colors[i].red, colors[i].green, colors[i].blue});
  }
  png_set_packing(png);
  png_read_update_info(png, info);
  // Indices, one byte a pixel (packed depths unpacked); a true-colour PNG's R, G, B bytes.
  const size_t rowBytes = png_get_rowbytes(png, info);
  out.pixels.resize(rowBytes * static_cast<size_t>(out.height));
  std::vector<png_bytep> rows(static_cast<size_t>(out.height));
  for (int y = 0; y < out.height; ++y) rows[static_cast<size_t>(y)] = out.pixels.data() + static_cast<size_t>(y) * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}
}  // namespace detail

inline bool ReadPng(const std::string& path, DecodedPng& out) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  const bool ok = detail::ReadPngInto(file, out);
  std::fclose(file);
  return ok;
}

inline uint32_t Packed(const dos::Rgb& c) { return static_cast<uint32_t>(c.r) << 16 | c.g << 8 | c.b; }

// One frame of a GIF as stored, and the whole picture a viewer shows after it.
struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  int delayCs = 0;
  int transparent = -1;
  int disposal = 0;
  bool localTable = false;
  std::vector<dos::Rgb> table;   // the colour table in force for this frame
  std::vector<uint32_t> shown;   // the screen after this frame, 0xRRGGBB
};

struct PlayedGif {
  int width = 0, height = 0;
  std::vector<dos::Rgb> globalTable;
  bool loops = false;
  std::vector<GifFrame> frames;
};

// The GIF at `path` read whole with giflib's own reader; null with giflib's reason.
// The caller closes it with DGifCloseFile.
inline GifFileType* ReadWholeGif(const std::string& path, std::string& why) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) {
    why = GifErrorString(error);
    return nullptr;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    why = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return nullptr;
  }
  return gif;
}

inline bool PlayGif(const std::string& path, PlayedGif& out, std::string& why) {
  int error = 0;
  GifFileType* gif = ReadWholeGif(path, why);
  if (!gif) return false;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  if (gif->SColorMap) {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType c = gif->SColorMap->Colors[i];
      out.globalTable.push_back({c.Red, c.Green, c.Blue});
    }
  }
  std::vector<uint32_t> screen(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
        out.loops = true;
      }
    }
    GifFrame frame;
    frame.left = image.ImageDesc.Left;
    frame.top = image.ImageDesc.Top;
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      frame.delayCs = control.DelayTime;
      frame.transparent = control.TransparentColor;
      frame.disposal = control.DisposalMode;
    }
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    frame.localTable = image.ImageDesc.ColorMap != nullptr;
    for (int c = 0; c < map->ColorCount; ++c) frame.table.push_back({map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const int index = image.RasterBits[y * frame.width + x];
        if (index == frame.transparent) continue;
        screen[static_cast<size_t>(frame.top + y) * static_cast<size_t>(out.width) + static_cast<size_t>(frame.left + x)] =
            Packed(frame.table.at(static_cast<size_t>(index)));
      }
    }
    frame.shown = screen;
    out.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return true;
}

// `picture` as colours, centred on black in a width x height screen.
inline std::vector<uint32_t> Centred(const host::record::IndexedImage& picture, int width, int height) {
  std::vector<uint32_t> screen(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  const int offsetX = (width - picture.width) / 2, offsetY = (height - picture.height) / 2;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      screen[static_cast<size_t>(y + offsetY) * static_cast<size_t>(width) + static_cast<size_t>(x + offsetX)] =
          Packed(picture.palette[picture.pixels[static_cast<size_t>(y * picture.width + x)]]);
    }
  }
  return screen;
}

// Empty when equal; else where the first difference is.
template <typename T>
std::string FirstDifference(const std::vector<T>& actual, const std::vector<T>& expected, int width) {
  if (actual.size() != expected.size()) {
    return "sizes differ: " + std::to_string(actual.size()) + " vs " + std::to_string(expected.size());
  }
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] != expected[i]) {
      std::ostringstream text;
      text << "first difference at x " << i % static_cast<size_t>(width) << ", y " << i / static_cast<size_t>(width)
           << ": 0x" << std::hex << static_cast<uint32_t>(actual[i]) << " instead of 0x" << static_cast<uint32_t>(expected[i]);
      return text.str();
    }
  }
  return "";
}

// A graphics mode of the given size whose palette is `palette`, for building screens.
inline dos::GraphicsModeInfo Mode(int width, int height, std::vector<dos::Rgb> palette) {
  dos::GraphicsModeInfo info;
  info.driver = 9;
  info.mode = 2;
  info.width = width;
  info.height = height;
  info.colors = static_cast<int>(palette.size());
  info.biosMode = 0x12;
  info.palette = std::move(palette);
  return info;
}

}  // namespace recordtest
