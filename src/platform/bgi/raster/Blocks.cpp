// PaintBlocks (Blocks.h): AVX2 where the processor has it, found once at start-up, else
// SSE2 on x86-64; elsewhere nothing, and the flood's memchr and runs do the work.
#include "platform/bgi/raster/Blocks.h"

#include "platform/bgi/raster/Cpu.h"

#ifdef KFR_RASTER_X86
#include <immintrin.h>
#endif

namespace bgi::raster {

namespace {

#ifdef KFR_RASTER_X86
// A block's border pixels, as bytes of all ones.
__attribute__((target("avx2"))) inline __m256i WallsAvx2(const uint8_t* at, __m256i walls) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
  // Merging the two halves loses the position of a border pixel; the callers only learn whether
  // the 64 bytes hold one.
  return _mm256_or_si256(_mm256_cmpeq_epi8(a, walls), _mm256_cmpeq_epi8(b, walls));
}

__attribute__((target("avx2"))) inline void PaintAvx2(uint8_t* at, __m256i pixels) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), pixels);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + 32), pixels);
}

__attribute__((target("avx2"))) int PaintBlocksAvx2(uint8_t* row, int x, int end, uint8_t border, uint64_t paint) {
  const __m256i walls = _mm256_set1_epi8(static_cast<char>(border));
  // The eight bytes of `paint` repeat across the register. Steps are multiples of 8, so its lowest
  // byte falls on the starting x and on each eighth pixel after it.
  const __m256i pixels = _mm256_set1_epi64x(static_cast<long long>(paint));
  for (; x + 128 <= end; x += 128) {  // two blocks a step, one test for both
    const __m256i hit = _mm256_or_si256(WallsAvx2(row + x, walls), WallsAvx2(row + x + 64, walls));
    // Tested before either store, so a pair with a border pixel in it stays untouched and the loop
    // below retries its first block alone. With x = 0, end = 200 and a border pixel at 70, this
    // loop stops at 0, the next paints 0-63 and the result is 64.
    if (!_mm256_testz_si256(hit, hit)) break;
    PaintAvx2(row + x, pixels);
    PaintAvx2(row + x + 64, pixels);
  }
  for (; x + 64 <= end; x += 64) {
    const __m256i hit = WallsAvx2(row + x, walls);
    if (!_mm256_testz_si256(hit, hit)) break;
    PaintAvx2(row + x, pixels);
  }
  // The first column not painted. It need not be a border pixel: one may lie further on in the
  // block, or fewer than 64 pixels may remain before `end`.
  return x;
}

__attribute__((target("avx2"))) int PaintBlocksBackAvx2(uint8_t* row, int begin, int end, uint8_t border,
                                                        uint64_t paint) {
  const __m256i walls = _mm256_set1_epi8(static_cast<char>(border));
  const __m256i pixels = _mm256_set1_epi64x(static_cast<long long>(paint));
  // x is the exclusive right edge of what is left to paint. Blocks are laid out from `end`, so the
  // lowest byte of `paint` falls on columns a multiple of 8 away from `end`, not from `begin`.
  int x = end;
  for (; x - 128 >= begin; x -= 128) {
    const __m256i hit = _mm256_or_si256(WallsAvx2(row + x - 64, walls), WallsAvx2(row + x - 128, walls));
    if (!_mm256_testz_si256(hit, hit)) break;
    PaintAvx2(row + x - 64, pixels);
    PaintAvx2(row + x - 128, pixels);
  }
  // For begin = 10 and end = 210 the pair loop paints 82-209, this one 18-81, and 18 is returned
  // with 10-17 left over.
  for (; x - 64 >= begin; x -= 64) {
    const __m256i hit = WallsAvx2(row + x - 64, walls);
    if (!_mm256_testz_si256(hit, hit)) break;
    PaintAvx2(row + x - 64, pixels);
  }
  return x;
}

// A block of 64 pixels at `at`, painted unless it holds a border pixel; says which.
inline bool PaintBlockSse2(uint8_t* at, __m128i walls, __m128i pixels) {
  __m128i hit = _mm_setzero_si128();
  for (int k = 0; k < 64; k += 16) {
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k)), walls));
  }
  // All 64 pixels are compared before the first store, so a false result means that the block is
  // unchanged.
  if (_mm_movemask_epi8(hit) != 0) return false;
  for (int k = 0; k < 64; k += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(at + k), pixels);
  return true;
}

int PaintBlocksBackSse2(uint8_t* row, int begin, int end, uint8_t border, uint64_t paint) {
  const __m128i walls = _mm_set1_epi8(static_cast<char>(border));
  const __m128i pixels = _mm_set1_epi64x(static_cast<long long>(paint));
  int x = end;
  while (x - 64 >= begin && PaintBlockSse2(row + x - 64, walls, pixels)) x -= 64;
  return x;
}

int PaintBlocksSse2(uint8_t* row, int x, int end, uint8_t border, uint64_t paint) {
  const __m128i walls = _mm_set1_epi8(static_cast<char>(border));
  const __m128i pixels = _mm_set1_epi64x(static_cast<long long>(paint));
  while (x + 64 <= end && PaintBlockSse2(row + x, walls, pixels)) x += 64;
  return x;
}
#endif

}  // namespace

int PaintBlocks(uint8_t* row, int x, int end, uint8_t border, uint64_t paint) {
#ifdef KFR_RASTER_X86
  // The processor check has to come before the call, since AVX2 instructions fault on a processor
  // without them.
  return HasAvx2() ? PaintBlocksAvx2(row, x, end, border, paint) : PaintBlocksSse2(row, x, end, border, paint);
#else
  (void)row, (void)end, (void)border, (void)paint;
  // An unchanged x means that no pixel was painted.
  return x;
#endif
}

int PaintBlocksBack(uint8_t* row, int begin, int end, uint8_t border, uint64_t paint) {
#ifdef KFR_RASTER_X86
  return HasAvx2() ? PaintBlocksBackAvx2(row, begin, end, border, paint)
                   : PaintBlocksBackSse2(row, begin, end, border, paint);
#else
  (void)row, (void)begin, (void)border, (void)paint;
  return end;
#endif
}

bool HasBlockPath(BlockPath path) {
#ifdef KFR_RASTER_X86
  // In an x86 build the None and Sse2 paths can always run; only Avx2 depends on the processor.
  return path != BlockPath::Avx2 || HasAvx2();
#else
  return path == BlockPath::None;
#endif
}

int PaintBlocksBy(BlockPath path, uint8_t* row, int x, int end, uint8_t border, uint64_t paint) {
#ifdef KFR_RASTER_X86
  // The path is taken as given, with no processor check here, so ask HasBlockPath before passing
  // Avx2.
  if (path == BlockPath::Avx2) return PaintBlocksAvx2(row, x, end, border, paint);
  if (path == BlockPath::Sse2) return PaintBlocksSse2(row, x, end, border, paint);
#else
  (void)path, (void)row, (void)end, (void)border, (void)paint;
#endif
  return x;
}

int PaintBlocksBackBy(BlockPath path, uint8_t* row, int begin, int end, uint8_t border, uint64_t paint) {
#ifdef KFR_RASTER_X86
  if (path == BlockPath::Avx2) return PaintBlocksBackAvx2(row, begin, end, border, paint);
  if (path == BlockPath::Sse2) return PaintBlocksBackSse2(row, begin, end, border, paint);
#else
  (void)path, (void)row, (void)begin, (void)border, (void)paint;
#endif
  // Path None paints nothing and hands back the whole range.
  return end;
}

}  // namespace bgi::raster
