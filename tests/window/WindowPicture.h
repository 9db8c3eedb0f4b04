// What the window must show for a picture of the PC's screen: the picture stretched to
// 4:3 and scaled by the window's rule (ViewGeometry.h), black around it. Compared pixel
// by pixel with what the screen shows; a mismatch names the first differing pixel.
#pragma once

#include <string>

#include "XScreen.h"
#include "host/record/Picture.h"

namespace windowtest {

RgbImage ExpectedWindow(const record::IndexedImage& picture, int windowWidth, int windowHeight);

// Empty when equal; else where and how the first pixel differs.
std::string FirstDifference(const RgbImage& actual, const RgbImage& expected);

}  // namespace windowtest
