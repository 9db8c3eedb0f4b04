// What the window must show for a picture of the PC's screen: the picture placed 4:3 by
// the stage's rule (host::stage::PlacePicture), black around it. Where both axes are
// whole multiples every window pixel is the colour of the PC pixel it repeats, worked out
// here on its own; between or below whole scales (400 text rows on 480, 1024x768 in
// 990x743) it is the PC's picture through the one scaler (host::stage::Scaler, tested
// against its own reference in tests/stage), exactly. Compared pixel by pixel with what
// the screen shows; a mismatch names the first differing pixel.
#pragma once

#include <string>

#include "XScreen.h"
#include "host/record/Picture.h"

namespace windowtest {

RgbImage ExpectedWindow(const host::record::IndexedImage& picture, int windowWidth, int windowHeight);

// Empty when equal; else where and how the first pixel differs.
std::string FirstDifference(const RgbImage& actual, const RgbImage& expected);

}  // namespace windowtest
