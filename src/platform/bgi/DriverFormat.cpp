// Reading and writing driver images. Everything is little-endian. The reader checks the
// lengths before it reads a field, so it never reads outside the image it is given.
#include "platform/bgi/DriverFormat.h"

#include <array>

namespace bgi {

namespace {

// Converts between a driver image's bytes and a DriverInfo. ParseDriverImage works from the
// outside in: size, magic, version, mode count, lengths and checksum must hold before the name and
// the mode records are looked at. Read16 and Read32 do no bounds check of their own and rely on
// that order. BuildDriverImage writes the same fields in the same order and parses its own output
// before handing it out, so a change to the layout has to be made in both.
constexpr std::array<uint8_t, 8> Magic = {'K', 'F', 'R', 'D', 'R', 'V', 0x1A, 0x00};

// The caller guarantees that `at + 1` is inside the span. The low byte comes first: 0x40, 0x01
// reads as 0x0140, which is 320.
uint16_t Read16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t Read32(std::span<const uint8_t> bytes, size_t at) {
  // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 as a plain
  // int would reach the sign bit.
  return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Ties the palette to the colour count. Standard16 is the one kind that serves two counts; a kind
// without a case is refused.
bool PaletteFits(PaletteKind palette, uint16_t colors) {
  switch (palette) {
    case PaletteKind::BlackWhite: return colors == 2;
    case PaletteKind::Cga0:
    case PaletteKind::Cga1:
    case PaletteKind::Cga2:
    case PaletteKind::Cga3: return colors == 4;
    case PaletteKind::Standard16: return colors == 4 || colors == 16;
    case PaletteKind::Vga256: return colors == 256;
  }
  return false;
}

// One mode record; nothing when a field is out of its range.
std::optional<DriverMode> ParseMode(std::span<const uint8_t> record) {
  DriverMode mode;
  mode.driver = record[0];
  mode.mode = record[1];
  mode.width = Read16(record, 2);
  mode.height = Read16(record, 4);
  mode.colors = Read16(record, 6);
  // Palette and hardware stay raw bytes until their ranges are checked, so an enum never holds a
  // code outside its list.
  const uint8_t palette = record[8];
  const uint8_t hardware = record[9];
  mode.biosMode = record[10];
  const uint8_t reserved = record[11];
  mode.memoryBytes = Read32(record, 12);
  // 0 passes, as the mark of a record that serves whichever number the driver is used under.
  if (mode.driver > 10) return std::nullopt;
  if (mode.width < 1 || mode.width > MaxModeSide || mode.height < 1 || mode.height > MaxModeSide) {
    return std::nullopt;
  }
  if (mode.colors != 2 && mode.colors != 4 && mode.colors != 16 && mode.colors != 256) return std::nullopt;
  if (palette > PaletteCodeLimit || hardware < 1 || hardware > HardwareCodeLimit || reserved != 0) {
    return std::nullopt;
  }
  mode.palette = static_cast<PaletteKind>(palette);
  mode.hardware = static_cast<Hardware>(hardware);
  if (!PaletteFits(mode.palette, mode.colors)) return std::nullopt;
  if (mode.memoryBytes < 1 || mode.memoryBytes > MaxModeMemory) return std::nullopt;
  return mode;
}

}  // namespace

// The first match in table order wins, so a record with driver 0 placed before an exact one is the
// one returned. The pointer leads into `modes` and lasts only as long as that vector is unchanged.
const DriverMode* DriverInfo::FindMode(int driver, int mode) const {
  for (const DriverMode& entry : modes) {
    if (entry.mode == mode && (entry.driver == driver || entry.driver == 0)) return &entry;
  }
  return nullptr;
}

// Lower case is refused, so a caller with free-form input must raise it first, as
// InstallUserDriver does.
bool ValidDriverName(std::string_view name) {
  if (name.empty() || name.size() > DriverNameLength) return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// The table is built once, on the first call. Empty input gives 0, because the starting value and
// the final inversion cancel out.
uint32_t DriverChecksum(std::span<const uint8_t> bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::optional<DriverInfo> ParseDriverImage(std::span<const uint8_t> image) {
  // The smallest image holds one mode: 24 + 16 + 4 = 44 bytes. This also covers the fixed header
  // reads below.
  if (image.size() < DriverHeaderBytes + DriverModeBytes + DriverChecksumBytes) return std::nullopt;
  for (size_t i = 0; i < Magic.size(); ++i) {
    if (image[i] != Magic[i]) return std::nullopt;
  }
  if (Read16(image, 8) != DriverFormatVersion) return std::nullopt;
  const uint16_t modeCount = Read16(image, 10);
  if (modeCount < 1 || modeCount > MaxDriverModes) return std::nullopt;
  const uint32_t totalLength = Read32(image, 12);
  const size_t expected = DriverHeaderBytes + modeCount * DriverModeBytes + DriverChecksumBytes;
  // Both the stated length and the real size must match, so trailing bytes are refused. Two modes
  // make 24 + 32 + 4 = 60.
  if (totalLength != expected || image.size() != expected) return std::nullopt;
  const size_t checked = expected - DriverChecksumBytes;
  if (DriverChecksum(image.first(checked)) != Read32(image, checked)) return std::nullopt;

  DriverInfo info;
  // The name ends at the first zero or after eight bytes, so a full-length name has no terminator.
  size_t nameLength = 0;
  while (nameLength < DriverNameLength && image[16 + nameLength] != 0) ++nameLength;
  for (size_t i = nameLength; i < DriverNameLength; ++i) {
    if (image[16 + i] != 0) return std::nullopt;  // padding is zeros only
  }
  info.name.assign(reinterpret_cast<const char*>(image.data() + 16), nameLength);
  if (!ValidDriverName(info.name)) return std::nullopt;

  for (size_t i = 0; i < modeCount; ++i) {
    const std::optional<DriverMode> mode =
        ParseMode(image.subspan(DriverHeaderBytes + i * DriverModeBytes, DriverModeBytes));
    if (!mode) return std::nullopt;
    // A driver and mode pair may appear once only; the same mode under driver 0 and under a
    // specific number counts as two pairs.
    for (const DriverMode& before : info.modes) {
      if (before.driver == mode->driver && before.mode == mode->mode) return std::nullopt;
    }
    info.modes.push_back(*mode);
  }
  return info;
}

std::vector<uint8_t> BuildDriverImage(const DriverInfo& info) {
  std::vector<uint8_t> out(Magic.begin(), Magic.end());
  Put16(out, DriverFormatVersion);
  Put16(out, static_cast<uint16_t>(info.modes.size()));
  Put32(out, static_cast<uint32_t>(DriverHeaderBytes + info.modes.size() * DriverModeBytes + DriverChecksumBytes));
  for (size_t i = 0; i < DriverNameLength; ++i) {
    // A name longer than eight is cut here, and the comparison at the end then rejects the result.
    out.push_back(i < info.name.size() ? static_cast<uint8_t>(info.name[i]) : 0);
  }
  for (const DriverMode& mode : info.modes) {
    out.push_back(mode.driver);
    out.push_back(mode.mode);
    Put16(out, mode.width);
    Put16(out, mode.height);
    Put16(out, mode.colors);
    out.push_back(static_cast<uint8_t>(mode.palette));
    out.push_back(static_cast<uint8_t>(mode.hardware));
    out.push_back(mode.biosMode);
    out.push_back(0);
    Put32(out, mode.memoryBytes);
  }
  // The checksum is computed before Put32 appends anything, so it covers every byte ahead of
  // itself.
  Put32(out, DriverChecksum(out));
  // Only what reads back as the same driver is a driver.
  const std::optional<DriverInfo> check = ParseDriverImage(out);
  if (!check || !(*check == info)) return {};
  return out;
}

}  // namespace bgi
