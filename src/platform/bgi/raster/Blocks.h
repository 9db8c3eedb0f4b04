// PaintBlocks: the flood fill's inner loop, a row painted 64 pixels at a time for as
// long as no border pixel is met, in the widest stores the processor has.
#pragma once

#include <cstdint>

namespace bgi::raster {

// Paints whole blocks of 64 pixels from x on, the last ending by `end` (excluded), as
// long as a block holds no `border` pixel; returns where it stopped (x + a multiple of
// 64). `paint` is the 8 pixels of the pattern row at x's phase, repeated. Each block is
// compared and then stored whole, and every block is read before it is written, so the
// paint may be the border colour.
int PaintBlocks(uint8_t* row, int x, int end, uint8_t border, uint64_t paint);

// The same backwards: whole blocks of 64 pixels ending at `end`, `end` - 64, ... down to
// `begin` (included), as long as a block holds no border pixel; returns where the
// painted pixels begin (end less a multiple of 64). `paint` is the 8 pixels at the phase
// of `end`.
int PaintBlocksBack(uint8_t* row, int begin, int end, uint8_t border, uint64_t paint);

// The ways PaintBlocks may go on this processor, each of them alike in effect, for the
// tests: AVX2, SSE2, or none (it stops at once, and the caller does it all).
enum class BlockPath { Avx2, Sse2, None };
bool HasBlockPath(BlockPath path);
int PaintBlocksBy(BlockPath path, uint8_t* row, int x, int end, uint8_t border, uint64_t paint);
int PaintBlocksBackBy(BlockPath path, uint8_t* row, int begin, int end, uint8_t border, uint64_t paint);

}  // namespace bgi::raster
