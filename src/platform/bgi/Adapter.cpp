// The adapter table.
#include "platform/bgi/Adapter.h"

#include <array>

namespace bgi {

namespace {

// Answers questions about an emulated adapter from one constant table, searched by name for
// parsing and by kind for the lookups. Two answers bypass the table: monochrome text is a plain
// comparison, and svga memory comes from the configuration.
struct AdapterRow {
  AdapterKind kind;
  std::string_view name;
  std::optional<Detection> detection;
  uint32_t memoryKb;  // unused for svga
  uint32_t provides;  // bit n: Hardware code n
};

using H = Hardware;

// The shift is defined only for hardware codes 0 to 31.
constexpr uint32_t Bit(H h) { return 1u << static_cast<unsigned>(h); }
constexpr uint32_t VgaFamily = Bit(H::Cga) | Bit(H::Mcga) | Bit(H::Ega) | Bit(H::EgaMono) | Bit(H::Vga);

// The `none` row must stay last, because RowOf falls back on it. The array size must match the row
// count: a spare element would be zero-filled and become that fallback.
const std::array<AdapterRow, 10>& Rows() {
  static const std::array<AdapterRow, 10> rows = {{
      {AdapterKind::Svga, "svga", Detection{9, 2}, 0, VgaFamily | Bit(H::Svga)},
      {AdapterKind::Vga, "vga", Detection{9, 2}, 256, VgaFamily},
      {AdapterKind::Ega, "ega", Detection{3, 1}, 256, Bit(H::Cga) | Bit(H::Ega)},
      {AdapterKind::Cga, "cga", Detection{1, 4}, 16, Bit(H::Cga)},
      {AdapterKind::Mcga, "mcga", Detection{2, 5}, 64, Bit(H::Cga) | Bit(H::Mcga)},
      {AdapterKind::Herc, "herc", Detection{7, 0}, 64, Bit(H::Herc)},
      {AdapterKind::Att, "att", Detection{8, 5}, 32, Bit(H::Cga) | Bit(H::Att400)},
      {AdapterKind::Pc3270, "pc3270", Detection{10, 0}, 32, Bit(H::Pc3270)},
      {AdapterKind::Ibm8514, "ibm8514", Detection{6, 1}, 1024, VgaFamily | Bit(H::Ibm8514)},
      {AdapterKind::None, "none", std::nullopt, 0, 0},
  }};
  return rows;
}

const AdapterRow& RowOf(AdapterKind kind) {
  for (const AdapterRow& row : Rows()) {
    if (row.kind == kind) return row;
  }
  // A kind without a row counts as `none`: no modes, no memory, no detection.
  return Rows().back();
}

}  // namespace

std::optional<AdapterKind> ParseAdapterName(std::string_view name) {
  for (const AdapterRow& row : Rows()) {
    // The match is exact, so "VGA" finds nothing.
    if (row.name == name) return row.kind;
  }
  return std::nullopt;
}

std::string_view AdapterName(AdapterKind kind) { return RowOf(kind).name; }

bool AdapterHasMonoText(AdapterKind kind) { return kind == AdapterKind::Herc; }

bool AdapterProvides(AdapterKind kind, Hardware hardware) {
  return (RowOf(kind).provides & Bit(hardware)) != 0;
}

uint32_t AdapterVideoMemory(const AdapterConfig& adapter) {
  if (adapter.kind == AdapterKind::Svga) {
    // Zero or negative settings give 0 bytes; the default 1024 gives 1048576. The 32-bit product
    // wraps from 4194304 KB up.
    return adapter.videoMemoryKb > 0 ? static_cast<uint32_t>(adapter.videoMemoryKb) * 1024u : 0u;
  }
  return RowOf(adapter.kind).memoryKb * 1024u;
}

std::optional<Detection> DetectAdapter(AdapterKind kind) { return RowOf(kind).detection; }

}  // namespace bgi
