// Pictures of the PC's screen for screenshots and recordings: the screen as an indexed
// image with its palette. Graphics modes give the framebuffer one pixel per pixel; text
// mode gives the PC's own picture of its text screen (platform/dos/TextScreen.h): 80x25
// cells of 8x16 pixels (640x400) in the 16 text colours, with the cursor where it shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/Video.h"

namespace host::record {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;     // width * height palette indices
  std::vector<dos::Rgb> palette;   // at most 256 entries
  // A picture of more colours than a palette holds (a scaled one): R, G, B bytes per
  // pixel, `pixels` then being the nearest palette entries for writers that need them.
  std::vector<uint8_t> rgb;
};

// The screen as the screenshot shows it. `cursorOn` is the text cursor's blink phase.
IndexedImage RenderScreen(const dos::Video& video, bool cursorOn = true);

// Writes an indexed PNG. False, with a one-line reason, when the file cannot be written;
// the file is written under a temporary name and renamed, so no partial file is left.
bool WritePng(const IndexedImage& image, const std::string& path, std::string& error);

}  // namespace host::record
