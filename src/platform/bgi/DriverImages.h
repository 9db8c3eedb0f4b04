// The five driver images that the demo holds in its own memory and registers at start:
// complete drivers in the library's driver format, produced by the build.
#pragma once

#include <cstdint>
#include <span>

std::span<const uint8_t> CgaDriverImage();
std::span<const uint8_t> EgaVgaDriverImage();
std::span<const uint8_t> HercDriverImage();
std::span<const uint8_t> AttDriverImage();
std::span<const uint8_t> Pc3270DriverImage();
