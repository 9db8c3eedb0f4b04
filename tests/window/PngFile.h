// Reads the indexed PNGs that the kaleidrome command writes as screenshots, back into
// palette indices and palette, for comparison with the window.
#pragma once

#include <string>

#include "host/record/Picture.h"

namespace windowtest {

// False, with the reason, when the file is missing or not an indexed PNG.
bool ReadIndexedPng(const std::string& path, host::record::IndexedImage& image, std::string& error);

}  // namespace windowtest
