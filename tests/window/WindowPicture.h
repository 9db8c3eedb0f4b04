// What the window must show for a picture of the PC's screen: the picture stretched to
// 4:3 and scaled by the window's rule (ViewGeometry.h), black around it: at a whole
// scale every window pixel the colour of the PC pixel under its centre; below one PC
// pixel per pixel the mean colour of the PC's area under it, worked out here on its own
// in floating point (one step of rounding either way allowed). Compared pixel by pixel
// with what the screen shows; a mismatch names the first differing pixel.
#pragma once

#include <string>

#include "XScreen.h"
#include "host/record/Picture.h"

namespace windowtest {

RgbImage ExpectedWindow(const record::IndexedImage& picture, int windowWidth, int windowHeight);

// Empty when equal; else where and how the first pixel differs.
std::string FirstDifference(const RgbImage& actual, const RgbImage& expected);

}  // namespace windowtest
