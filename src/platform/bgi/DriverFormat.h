// The graphics library's driver format: a driver is data only, a named table of the
// modes it serves. Nothing in a driver is ever executed. The layout, field by field, is
// written down in docs/driver-format.md; ParseDriverImage checks every field and every
// length, so a driver image or file of any content is either a DriverInfo or nothing.
// This file depends on the standard library alone: the build-time driver maker
// compiles it in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bgi {

// The video hardware a mode needs; an adapter provides a set of these.
enum class Hardware : uint8_t {
  Cga = 1,      // CGA-compatible 320x200x4 and 640x200x2 modes
  Mcga = 2,     // the MCGA's modes, 640x480x2 among them
  Ega = 3,      // EGA 16-colour planar modes
  EgaMono = 4,  // the EGA's 640x350 monochrome mode
  Vga = 5,      // the VGA's modes, 640x480x16 among them
  Ibm8514 = 6,
  Herc = 7,
  Att400 = 8,   // the AT&T 6300's 640x400 mode
  Pc3270 = 9,
  Svga = 10,    // packed 256-colour modes beyond the VGA's
};
inline constexpr uint8_t HardwareCodeLimit = 10;

// The palette a mode starts with.
enum class PaletteKind : uint8_t {
  BlackWhite = 0,  // two colours
  Cga0 = 1,        // four colours: black and CGA palette 0 (light green, light red, yellow)
  Cga1 = 2,        // black, light cyan, light magenta, white
  Cga2 = 3,        // black, green, red, brown
  Cga3 = 4,        // black, cyan, magenta, light grey
  Standard16 = 5,  // the first `colors` of the 16 standard EGA/VGA colours (4 or 16)
  Vga256 = 6,      // the VGA's default 256-colour palette
};
inline constexpr uint8_t PaletteCodeLimit = 6;

struct DriverMode {
  uint8_t driver = 0;  // the standard driver number it belongs to; 0: the number the driver is used under
  uint8_t mode = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t colors = 0;  // 2, 4, 16 or 256
  PaletteKind palette = PaletteKind::BlackWhite;
  Hardware hardware = Hardware::Cga;
  uint8_t biosMode = 0;      // what video BIOS function 0Fh reports in this mode
  uint32_t memoryBytes = 0;  // video memory the mode needs
  bool operator==(const DriverMode&) const = default;
};

struct DriverInfo {
  std::string name;  // 1 to 8 of A-Z, 0-9, _
  std::vector<DriverMode> modes;
  bool operator==(const DriverInfo&) const = default;

  // The mode `mode` of driver number `driver`: a record of that driver, or a record
  // that belongs to whichever number the driver is used under. Null when none.
  const DriverMode* FindMode(int driver, int mode) const;
};

inline constexpr size_t DriverNameLength = 8;
inline constexpr size_t DriverHeaderBytes = 24;
inline constexpr size_t DriverModeBytes = 16;
inline constexpr size_t DriverChecksumBytes = 4;
inline constexpr size_t MaxDriverModes = 32;
inline constexpr uint16_t DriverFormatVersion = 1;
inline constexpr uint16_t MaxModeSide = 4096;
inline constexpr uint32_t MaxModeMemory = 16u << 20;

// True for a name that a driver may carry.
bool ValidDriverName(std::string_view name);
// The image's content, or nothing when any field or length is wrong.
std::optional<DriverInfo> ParseDriverImage(std::span<const uint8_t> image);
// The image of a valid DriverInfo; an empty vector when `info` could not be parsed back.
std::vector<uint8_t> BuildDriverImage(const DriverInfo& info);
// CRC-32 (the IEEE polynomial, as zip and PNG use it) of `bytes`.
uint32_t DriverChecksum(std::span<const uint8_t> bytes);

}  // namespace bgi
