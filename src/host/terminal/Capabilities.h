// What the terminal on standard output can do, from its environment (TERM, COLORTERM
// and what libchafa's terminal database knows of them) and its window size.
#pragma once

#include "host/terminal/PictureView.h"
#include "host/terminal/TermColor.h"

namespace host::terminal {

struct TerminalSize {
  int columns = 80;
  int rows = 25;
  // One character cell in pixels; 0 when the terminal does not say.
  int cellWidthPx = 0;
  int cellHeightPx = 0;
};

// COLORTERM "truecolor" or "24bit" (or a TERM ending in "-direct"): 24-bit colour;
// a TERM naming 256 colours: 256; anything else: the 16 ANSI colours.
ColorDepth DetectColorDepth(const char* colorTerm, const char* term);

// Kitty or sixel images where the terminal is known to take them and tells its cell
// size in pixels (images are placed by cell); block symbols otherwise.
PixelMode DetectPixelMode(const TerminalSize& size);

// The size of the terminal on `fd`; empty values keep the defaults.
TerminalSize QueryTerminalSize(int fd);

}  // namespace host::terminal
