// Pictures of the PC's screen for screenshots and recordings: the screen as an indexed
// image with its palette. Graphics modes give the framebuffer one pixel per pixel; text
// mode gives 80x25 cells of 8x16 pixels (640x400) in the 16 text colours, drawn with the
// PC's 8x16 font, with the cursor where it is visible.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/Video.h"

namespace record {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;     // width * height palette indices
  std::vector<dos::Rgb> palette;   // at most 256 entries
};

inline constexpr int TextCellWidth = 8;
inline constexpr int TextCellHeight = 16;

// The text screen drawn into `out` (640x400 bytes, indices into the 16 text colours).
// `cursorOn` is the cursor's blink phase; a hidden cursor is never drawn.
void RenderTextScreen(const dos::Video& video, uint8_t* out, bool cursorOn = true);
// The screen as the screenshot shows it.
IndexedImage RenderScreen(const dos::Video& video, bool cursorOn = true);

// Writes an indexed PNG. False, with a one-line reason, when the file cannot be written;
// the file is written under a temporary name and renamed, so no partial file is left.
bool WritePng(const IndexedImage& image, const std::string& path, std::string& error);

}  // namespace record
