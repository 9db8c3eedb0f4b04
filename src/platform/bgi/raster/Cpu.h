// Which wider vector instructions this processor has, found once at start-up, for the
// few loops built twice: for every x86-64 and for those with AVX2.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KFR_RASTER_X86 1
#endif

namespace bgi::raster {

// AVX2, with the BMI2 that comes with it (shifts by a register's count in one instruction).
bool HasAvx2();

}  // namespace bgi::raster
