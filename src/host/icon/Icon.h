// The program's icon: the window shows it, and the build writes it as the PNG that the
// desktop entry names, so both are the same picture.
#pragma once

#include "host/record/Picture.h"

namespace icon {

inline constexpr int IconSize = 64;

// A kaleidoscope of the demo's rings in the PC's 16 colours on black, IconSize square.
host::record::IndexedImage KaleidromeIcon();

}  // namespace icon
