// The row kernels of the compositing surface: one template per operation over the pixel
// format traits, compiled once per instruction set (see dibx_kernels_*.cpp) and chosen at
// run time. Each kernel blends n pixels of one row; flips are resolved by the caller, and
// source and destination never overlap.
#pragma once

#include <cstdint>

#include "graphics/pixel_format.h"

namespace vorn {

template <class F>
struct DibxKernels {
  using P = typename F::Pixel;
  const char* isa;
  // Pixels per group of gatherGroups, 0 when it has no vector path.
  int groupLanes;
  // Opaque copy; with useKey, source pixels equal to key are skipped.
  void (*copy)(P* d, const P* s, int n, bool useKey, uint32_t key);
  // d[i] := s[n - 1 - i], for mirrored reads.
  void (*reverse)(P* d, const P* s, int n);
  void (*reverseBytes)(uint8_t* d, const uint8_t* s, int n);
  // Formula 1; skips key pixels (useKey) and pixels where source equals destination.
  void (*translucent)(P* d, const P* s, int n, uint32_t alpha, bool useKey, uint32_t key);
  // Formula 1 on every pixel but the key pixels (no equal-pixel skip).
  void (*mix)(P* d, const P* s, int n, uint32_t alpha, bool useKey, uint32_t key);
  // Per channel ((s AND m) x alpha + (d AND m) x (255 - alpha)) div 255 AND m, key pixels
  // skipped: the pixel surface's own translucent copy at 15/16 bits.
  void (*mixDiv255)(P* d, const P* s, int n, uint32_t alpha, bool useKey, uint32_t key);
  // Formula 2: k 0 leaves, 255 copies, else formula 1 with k.
  void (*mask)(P* d, const P* s, const uint8_t* m, int n);
  // Formula 3: b = (alpha x k) shr 8; k 0 leaves.
  void (*maskTranslucent)(P* d, const P* s, const uint8_t* m, int n, uint32_t alpha);
  // Formula 4 with amount 0..255; key pixels skipped when useKey.
  void (*add)(P* d, const P* s, int n, uint32_t amount, bool useKey, uint32_t key);
  // Formula 5: amount (amount x k) shr 8.
  void (*maskAdd)(P* d, const P* s, const uint8_t* m, int n, uint32_t amount);
  // out[i] := the pixel at row (v + i dv) shr 16, column (u + i du) shr 16 of the pixel block
  // at base, `stride` bytes a row (may be negative); every such pixel lies inside the block.
  void (*gatherAffine)(P* out, const uint8_t* base, int32_t stride, int64_t u, int64_t v, int64_t du, int64_t dv,
                       int n);
  // out[i] := row[cols[i]]; groups of groupLanes pixels with bases[g] >= 0 read the
  // groupLanes pixels from row + bases[g] and shuffle them by lanes[g groupLanes ..].
  void (*gatherGroups)(P* out, const P* row, const int32_t* cols, const int32_t* bases, const typename F::Word* lanes,
                       int n);
  // Every pixel := pixel.
  void (*fill)(P* d, int n, uint32_t pixel);
  // Formula 1 with the fill pixel as source; destination pixels equal to it are skipped.
  void (*fillTranslucent)(P* d, int n, uint32_t pixel, uint32_t alpha);
  void (*addColor)(P* d, int n, uint32_t pixel);
  void (*subColor)(P* d, int n, uint32_t pixel);
  // Formula 7: k != 0 mixes the pixel with b = (alpha x k) shr 8.
  void (*fillMask)(P* d, const uint8_t* m, int n, uint32_t pixel, uint32_t alpha);
  // Glyph coverage with blocks of 2^shift samples (at most 64), c[i] of them ink: c 0 leaves;
  // else per channel ((pixel AND m) x c + (d AND m) x (2^shift - c)) shr shift AND m.
  void (*coverage)(P* d, const uint8_t* c, int n, uint32_t pixel, int shift);
  // Per byte (s x alpha + d x (255 - alpha)) div 255, over n bytes (24-bit pixel rows).
  void (*mixBytes255)(uint8_t* d, const uint8_t* s, int n, uint32_t alpha);
};

// The kernels for the best instruction set this processor has (chosen once).
template <class F>
const DibxKernels<F>& Kernels();
// Every compiled variant this processor can run, the baseline first and the best last (for
// tests and benches).
template <class F>
int KernelVariantCount();
template <class F>
const DibxKernels<F>& KernelVariant(int i);

}  // namespace vorn
