// Helpers shared by the TDIBX implementation files: choosing the pixel format at run time,
// row pointers, and the clipping of positioned copies with flips.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "graphics/dibx.h"
#include "graphics/dibx_kernels.h"
#include "graphics/pixel_format.h"

namespace vorn::dibx_detail {

// Calls fn(Fmt{}) for the native formats; false for palette depths.
template <class Fn>
bool WithFormat(int bits, Fn&& fn) {
  switch (bits) {
    case 15: fn(Fmt555{}); return true;
    case 16: fn(Fmt565{}); return true;
    case 32: fn(Fmt8888{}); return true;
    default: return false;
  }
}

template <class F>
typename F::Pixel* DstRow(TDIBSurface& s, int32_t y) {
  return reinterpret_cast<typename F::Pixel*>(s.Row(y));
}
template <class F>
const typename F::Pixel* SrcRow(const TCustomDIBX& s, int32_t y) {
  return reinterpret_cast<const typename F::Pixel*>(s.RowAddress(y));
}

// A positioned copy after clipping: destination (x, y), size w x h, and the source rectangle
// it reads; flipped reads start at src.right - 1 / src.bottom - 1.
struct Placement {
  int32_t x, y, w, h;
  TRect src;
  bool flipV, flipH;
  int32_t SrcRowFor(int32_t j) const { return flipV ? src.bottom - 1 - j : src.top + j; }
};

// Cuts srcRect to `limit` (the source's, or source and mask's, bounds) and the destination
// to `area`, moving the other side as the flips require. False when nothing is left.
inline bool Place(const TRect& area, int32_t x, int32_t y, const TRect& srcRect, const TRect& limit, bool flipV,
                  bool flipH, Placement& p) {
  int64_t sl = srcRect.left, st = srcRect.top, sr = srcRect.right, sb = srcRect.bottom, dx = x, dy = y;
  if (sl < limit.left) { if (!flipH) dx += limit.left - sl; sl = limit.left; }
  if (sr > limit.right) { if (flipH) dx += sr - limit.right; sr = limit.right; }
  if (st < limit.top) { if (!flipV) dy += limit.top - st; st = limit.top; }
  if (sb > limit.bottom) { if (flipV) dy += sb - limit.bottom; sb = limit.bottom; }
  if (sl >= sr || st >= sb) return false;
  int64_t d;
  if ((d = area.left - dx) > 0) { if (flipH) sr -= d; else sl += d; dx += d; }
  if ((d = dx + (sr - sl) - area.right) > 0) { if (flipH) sl += d; else sr -= d; }
  if ((d = area.top - dy) > 0) { if (flipV) sb -= d; else st += d; dy += d; }
  if ((d = dy + (sb - st) - area.bottom) > 0) { if (flipV) st += d; else sb -= d; }
  if (sl >= sr || st >= sb) return false;
  p = {static_cast<int32_t>(dx), static_cast<int32_t>(dy), static_cast<int32_t>(sr - sl), static_cast<int32_t>(sb - st),
       {static_cast<int32_t>(sl), static_cast<int32_t>(st), static_cast<int32_t>(sr), static_cast<int32_t>(sb)}, flipV, flipH};
  return true;
}

// The surface a draw reads from: the source itself when it lends row addresses that lie
// outside the destination's pixel block; otherwise a private copy taken before anything is
// written. A wave surface lends no rows (its pixels are its target's, displaced: the copy
// holds what its GetPixel reads), and a copy within one surface must read every source pixel
// before it writes one, as memmove does.
class SourceView {
 public:
  SourceView(const TCustomDIBX& src, const TDIBSurface& dst);
  SourceView(const SourceView&) = delete;
  SourceView& operator=(const SourceView&) = delete;
  const TCustomDIBX& operator*() const { return *view_; }
  const TCustomDIBX* operator->() const { return view_; }

 private:
  std::unique_ptr<TDIBX> copy_;
  const TCustomDIBX* view_;
};

// A usable mask: 8 bits; the source rectangle is limited to what both cover.
inline bool MaskLimit(const TCustomDIBX& mask, const TCustomDIBX& src, TRect& limit) {
  if (mask.BitCount() != 8 || mask.IsEmpty()) return false;
  limit = Intersect(src.Bounds(), mask.Bounds());
  return !limit.IsEmpty();
}

// Indexed sources: index values above the source's key become table colours, which are then
// copied (alpha 255 or more), mixed with formula 1 where they differ from the destination
// (below 255), or added (amount alpha). A row of indices becomes a row of pixels, with a value
// no table colour has standing for the keyed ones, and goes through the row kernels.
class IndexedTable {
 public:
  IndexedTable(std::span<const uint32_t> colours, int bits, int32_t alpha, bool add, int64_t key);

  // False when a colour has bits beyond the pixel word and must be blended as a whole value
  // (see the constructor): the caller then uses BlendIndices.
  bool Exact() const { return exact_; }

  // out[i] := the pixel for index column first + i of a row of 4-bit or 8-bit indices.
  // 4-bit rows go a byte (two pixels) at a time through a table of pixel pairs.
  template <class W>
  void Pixels4(W* out, const uint8_t* row, int32_t first, int n) const {
    static_assert(sizeof(W) == 2 || sizeof(W) == 4);
    if (!pairsFor_ || pairsFor_ != sizeof(W)) {
      for (int b = 0; b < 256; ++b) {
        W two[2] = {static_cast<W>(pixel_[static_cast<size_t>(b >> 4)]), static_cast<W>(pixel_[static_cast<size_t>(b & 15)])};
        std::memcpy(&pairs_[static_cast<size_t>(b)], two, sizeof two);
      }
      pairsFor_ = sizeof(W);
    }
    int i = 0, c = first;
    if (n > 0 && (c & 1)) out[i++] = static_cast<W>(pixel_[row[c >> 1] & 15]), ++c;
    const uint8_t* bytes = row + (c >> 1);
    for (; i + 1 < n; i += 2) std::memcpy(out + i, &pairs_[*bytes++], 2 * sizeof(W));
    if (i < n) out[i] = static_cast<W>(pixel_[*bytes >> 4]);
  }
  template <class W>
  void Pixels8(W* out, const uint8_t* idx, int n) const {
    for (int i = 0; i < n; ++i) out[i] = static_cast<W>(pixel_[idx[i]]);
  }

  // Blends a row made by Pixels4/Pixels8.
  template <class F>
  void Blend(typename F::Pixel* d, const typename F::Pixel* pixels, int n) const {
    const auto& k = Kernels<F>();
    if (add_) k.add(d, pixels, n, alpha_, true, skip_);
    else if (alpha_ >= 255) k.copy(d, pixels, n, true, skip_);
    else k.translucent(d, pixels, n, alpha_, true, skip_);
  }

  // The per-pixel form for tables that are not Exact (mixing only).
  template <class F>
  void BlendIndices(typename F::Pixel* d, const uint8_t* idx, int n, std::span<const uint32_t> colours) const {
    for (int i = 0; i < n; ++i) {
      if (int64_t{idx[i]} <= key_) continue;
      uint32_t c = colours[idx[i]], dv = d[i];
      if (c != dv) d[i] = static_cast<typename F::Pixel>(MixPx<F>(c, dv, alpha_, 255 - alpha_));
    }
  }

 private:
  uint32_t alpha_;
  bool add_;
  int64_t key_;
  bool exact_;
  uint32_t skip_;                        // a pixel value no colour of the table has
  std::array<uint32_t, 256> pixel_{};   // per index: its colour, or skip_ at or below the key
  mutable std::array<uint64_t, 256> pairs_;  // per byte of a 4-bit row: its two pixels
  mutable size_t pairsFor_ = 0;              // the pixel size pairs_ was made for
};

}  // namespace vorn::dibx_detail
