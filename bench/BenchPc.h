// A PC for the benchmarks that go through the graphics library: a machine with the
// virtual clock and a fixed seed, its graphics library on an SVGA card with 1 MB, and
// the external 256-colour driver in one of its modes, both made current for the PC's
// lifetime. Mode 4 is 1024x768, mode 0 320x200.
#pragma once

#include <cstdint>

#include "platform/bgi/Library.h"
#include "platform/dos/Machine.h"

namespace bench {

inline constexpr int16_t LargeMode = 4;
inline constexpr int16_t SmallMode = 0;

class BenchPc {
 public:
  // Throws std::runtime_error when the driver cannot set the mode.
  explicit BenchPc(int16_t mode = LargeMode);
  BenchPc(const BenchPc&) = delete;
  BenchPc& operator=(const BenchPc&) = delete;

  dos::Machine& Machine() { return machine_; }
  dos::Video& Video() { return machine_.GetVideo(); }
  bgi::Library& Library() { return library_; }

 private:
  dos::Machine machine_;
  bgi::Library library_;
  dos::MachineScope machineScope_;
  bgi::LibraryScope libraryScope_;
};

}  // namespace bench
