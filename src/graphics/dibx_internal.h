// Helpers shared by the TDIBX implementation files: choosing the pixel format at run time,
// row pointers, and the clipping of positioned copies with flips.
#pragma once

#include <algorithm>
#include <cstdint>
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
  IndexedTable(std::span<const uint32_t> colours, int bits, int32_t alpha, bool add);

  template <class F>
  void Run(typename F::Pixel* d, const uint8_t* idx, int n, int64_t key, std::span<const uint32_t> colours,
           typename F::Word* scratch) const {
    if (!exact_) {
      for (int i = 0; i < n; ++i) {
        if (int64_t{idx[i]} <= key) continue;
        uint32_t c = colours[idx[i]], dv = d[i];
        if (c != dv) d[i] = static_cast<typename F::Pixel>(MixPx<F>(c, dv, alpha_, 255 - alpha_));
      }
      return;
    }
    for (int i = 0; i < n; ++i)
      scratch[i] = static_cast<typename F::Word>(int64_t{idx[i]} > key ? colours[idx[i]] : skip_);
    const auto& k = Kernels<F>();
    if (add_) k.add(d, scratch, n, alpha_, true, skip_);
    else if (alpha_ >= 255) k.copy(d, scratch, n, true, skip_);
    else k.translucent(d, scratch, n, alpha_, true, skip_);
  }

 private:
  uint32_t alpha_;
  bool add_;
  bool exact_;     // the kernels give the per-pixel result (see the constructor)
  uint32_t skip_;  // a pixel value no colour of the table has
};

}  // namespace vorn::dibx_detail
