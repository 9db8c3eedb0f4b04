// The palettes a graphics mode starts with.
#pragma once

#include <vector>

#include "platform/bgi/DriverFormat.h"
#include "platform/dos/Video.h"

namespace bgi {

// `colors` entries of the palette `kind`.
std::vector<dos::Rgb> DefaultPalette(PaletteKind kind, int colors);
// The VGA's default 256-colour palette: the 16 EGA colours, 16 greys, a 24-hue wheel in
// three saturations at each of three intensities (216 entries), 8 blacks.
const std::vector<dos::Rgb>& Vga256Palette();

}  // namespace bgi
