// Mode tables of the shipped drivers. A mode's memory is what its framebuffer takes:
// width * height * bits per pixel / 8, so the packed 256-colour modes need a byte per
// pixel. Driver numbers are the standard ones (1 CGA ... 10 PC3270); BGI256's modes
// carry 0, since it serves whichever number InstallUserDriver gave it.
#include "StandardDrivers.h"

#include <string>

namespace drivergen {

namespace {

using bgi::DriverInfo;
using bgi::DriverMode;
using bgi::Hardware;
using bgi::PaletteKind;

uint32_t MemoryOf(int width, int height, int colors) {
  int bits = 0;
  while ((1 << bits) < colors) ++bits;
  return static_cast<uint32_t>((static_cast<uint64_t>(width) * height * bits + 7) / 8);
}

DriverMode Mode(int driver, int mode, int width, int height, int colors, PaletteKind palette,
                Hardware hardware, int biosMode) {
  DriverMode m;
  m.driver = static_cast<uint8_t>(driver);
  m.mode = static_cast<uint8_t>(mode);
  m.width = static_cast<uint16_t>(width);
  m.height = static_cast<uint16_t>(height);
  m.colors = static_cast<uint16_t>(colors);
  m.palette = palette;
  m.hardware = hardware;
  m.biosMode = static_cast<uint8_t>(biosMode);
  m.memoryBytes = MemoryOf(width, height, colors);
  return m;
}

constexpr PaletteKind CgaPalettes[4] = {PaletteKind::Cga0, PaletteKind::Cga1, PaletteKind::Cga2,
                                        PaletteKind::Cga3};

// Modes 0-3 (320x200 in the four CGA palettes) and 4 (640x200 two colours), which the
// CGA, MCGA and AT&T drivers share.
void AddCgaModes(std::vector<DriverMode>& modes, int driver, Hardware hardware) {
  for (int p = 0; p < 4; ++p) modes.push_back(Mode(driver, p, 320, 200, 4, CgaPalettes[p], hardware, 0x04));
  modes.push_back(Mode(driver, 4, 640, 200, 2, PaletteKind::BlackWhite, hardware, 0x06));
}

DriverInfo Cga() {
  DriverInfo info{"CGA", {}};
  AddCgaModes(info.modes, 1, Hardware::Cga);
  AddCgaModes(info.modes, 2, Hardware::Mcga);
  info.modes.push_back(Mode(2, 5, 640, 480, 2, PaletteKind::BlackWhite, Hardware::Mcga, 0x11));
  return info;
}

DriverInfo EgaVga() {
  DriverInfo info{"EGAVGA", {}};
  auto& m = info.modes;
  m.push_back(Mode(3, 0, 640, 200, 16, PaletteKind::Standard16, Hardware::Ega, 0x0E));
  m.push_back(Mode(3, 1, 640, 350, 16, PaletteKind::Standard16, Hardware::Ega, 0x10));
  m.push_back(Mode(4, 0, 640, 200, 16, PaletteKind::Standard16, Hardware::Ega, 0x0E));
  m.push_back(Mode(4, 1, 640, 350, 4, PaletteKind::Standard16, Hardware::Ega, 0x10));
  m.push_back(Mode(5, 3, 640, 350, 2, PaletteKind::BlackWhite, Hardware::EgaMono, 0x0F));
  m.push_back(Mode(9, 0, 640, 200, 16, PaletteKind::Standard16, Hardware::Vga, 0x0E));
  m.push_back(Mode(9, 1, 640, 350, 16, PaletteKind::Standard16, Hardware::Vga, 0x10));
  m.push_back(Mode(9, 2, 640, 480, 16, PaletteKind::Standard16, Hardware::Vga, 0x12));
  return info;
}

// The Hercules card has no BIOS graphics mode: the BIOS goes on reporting mode 7.
DriverInfo Herc() {
  return {"HERC", {Mode(7, 0, 720, 348, 2, PaletteKind::BlackWhite, Hardware::Herc, 0x07)}};
}

DriverInfo Att() {
  DriverInfo info{"ATT", {}};
  AddCgaModes(info.modes, 8, Hardware::Cga);
  info.modes.push_back(Mode(8, 5, 640, 400, 2, PaletteKind::BlackWhite, Hardware::Att400, 0x40));
  return info;
}

// The 3270 PC's and the 8514's graphics are separate display planes: the video BIOS
// keeps reporting the colour text mode.
DriverInfo Pc3270() {
  return {"PC3270", {Mode(10, 0, 720, 350, 2, PaletteKind::BlackWhite, Hardware::Pc3270, 0x03)}};
}

DriverInfo Ibm8514() {
  return {"IBM8514",
          {Mode(6, 0, 640, 480, 256, PaletteKind::Vga256, Hardware::Ibm8514, 0x03),
           Mode(6, 1, 1024, 768, 256, PaletteKind::Vga256, Hardware::Ibm8514, 0x03)}};
}

// Packed-pixel SVGA modes, with the BIOS numbers of a common SVGA chip set.
DriverInfo Bgi256() {
  return {"BGI256",
          {Mode(0, 0, 320, 200, 256, PaletteKind::Vga256, Hardware::Svga, 0x13),
           Mode(0, 1, 640, 400, 256, PaletteKind::Vga256, Hardware::Svga, 0x2F),
           Mode(0, 2, 640, 480, 256, PaletteKind::Vga256, Hardware::Svga, 0x2E),
           Mode(0, 3, 800, 600, 256, PaletteKind::Vga256, Hardware::Svga, 0x30),
           Mode(0, 4, 1024, 768, 256, PaletteKind::Vga256, Hardware::Svga, 0x38)}};
}

}  // namespace

std::optional<bgi::DriverInfo> StandardDriver(std::string_view name) {
  if (name == "CGA") return Cga();
  if (name == "EGAVGA") return EgaVga();
  if (name == "HERC") return Herc();
  if (name == "ATT") return Att();
  if (name == "PC3270") return Pc3270();
  if (name == "IBM8514") return Ibm8514();
  if (name == "BGI256") return Bgi256();
  return std::nullopt;
}

std::vector<std::string_view> StandardDriverNames() {
  return {"CGA", "EGAVGA", "HERC", "ATT", "PC3270", "IBM8514", "BGI256"};
}

}  // namespace drivergen
