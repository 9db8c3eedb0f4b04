// A PC for the benchmarks that go through the graphics library, on the headless host
// as a headless run of the command has it: the virtual clock and a fixed seed, its graphics library on an SVGA card with 1 MB, and
// the external 256-colour driver in one of its modes, both made current for the PC's
// lifetime. Mode 4 is 1024x768, mode 0 320x200.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bgi/Library.h"
#include "platform/dos/Machine.h"
#include "host/headless/HeadlessPc.h"

namespace bench {

inline constexpr int16_t LargeMode = 4;
inline constexpr int16_t SmallMode = 0;

class BenchPc {
 public:
  // Throws std::runtime_error when the driver cannot set the mode.
  explicit BenchPc(int16_t mode = LargeMode);
  BenchPc(const BenchPc&) = delete;
  BenchPc& operator=(const BenchPc&) = delete;

  dos::Machine& Machine() { return pc_.Machine(); }
  dos::Video& Video() { return pc_.Machine().GetVideo(); }
  bgi::Library& Library() { return pc_.Library(); }

 private:
  host::HeadlessPc pc_;
};

// The polygon display's screens, made once: 16 cleared 1024x768x256 screens, each with
// one of Work.h's polygons of 34 points filled, the mode they were drawn in and its palette.
struct PolygonScreens {
  std::vector<std::vector<uint8_t>> screens;
  std::vector<dos::Rgb> palette;
  dos::GraphicsModeInfo mode;
};
const PolygonScreens& PolygonDisplayScreens();

}  // namespace bench
