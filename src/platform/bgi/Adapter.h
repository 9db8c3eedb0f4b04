// The emulated video adapters: what each is called on the command line, which hardware
// features (modes) it provides, how much video memory it has, and what the library's
// autodetection finds on it.
#pragma once

#include <optional>
#include <string_view>

#include "platform/bgi/DriverFormat.h"

namespace bgi {

enum class AdapterKind { Svga, Vga, Ega, Cga, Mcga, Herc, Att, Pc3270, Ibm8514, None };

struct AdapterConfig {
  AdapterKind kind = AdapterKind::Svga;
  int videoMemoryKb = 1024;  // counts for the svga adapter only
};

// "svga", "vga", "ega", "cga", "mcga", "herc", "att", "pc3270", "ibm8514", "none".
std::optional<AdapterKind> ParseAdapterName(std::string_view name);
std::string_view AdapterName(AdapterKind kind);
// The adapter's text display is monochrome (the Hercules card).
bool AdapterHasMonoText(AdapterKind kind);

// Whether the adapter can set modes that need `hardware`. An SVGA or VGA runs the CGA,
// MCGA, EGA and VGA modes (the EGA's monochrome mode too); an EGA runs the CGA and EGA
// colour modes; an MCGA the CGA and MCGA modes; the AT&T 6300 the CGA modes and its own;
// the IBM 8514 sits beside a VGA and runs the VGA's modes and its own.
bool AdapterProvides(AdapterKind kind, Hardware hardware);
// Bytes of video memory: the configured amount on the svga adapter, the card's own
// elsewhere (VGA, EGA 256 KB; 8514 1 MB; MCGA, Hercules 64 KB; AT&T, 3270 32 KB; CGA 16 KB).
uint32_t AdapterVideoMemory(const AdapterConfig& adapter);

// What autodetection finds: the driver number and its highest mode. Nothing for `none`.
struct Detection {
  int driver = 0;
  int mode = 0;
};
std::optional<Detection> DetectAdapter(AdapterKind kind);

}  // namespace bgi
