// HasAvx2 (Cpu.h).
#include "platform/bgi/raster/Cpu.h"

namespace bgi::raster {

namespace {

#ifdef KFR_RASTER_X86
const bool Avx2 = [] {
  // This runs during static initialisation, perhaps before the runtime has gathered the processor
  // data that the checks read.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi2") != 0;
}();
#else
const bool Avx2 = false;
#endif

}  // namespace

bool HasAvx2() { return Avx2; }

}  // namespace bgi::raster
