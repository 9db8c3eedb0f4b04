// A graphics mode of the given size in the PC's 16 standard colours, for the terminal
// tests that build screens of their own.
#pragma once

#include "platform/dos/Video.h"

namespace terminal_test {

inline dos::GraphicsModeInfo StandardMode(int width, int height) {
  dos::GraphicsModeInfo mode;
  mode.width = width;
  mode.height = height;
  mode.colors = 16;
  mode.palette.assign(dos::StandardColors().begin(), dos::StandardColors().end());
  return mode;
}

}  // namespace terminal_test
