// Helpers of the transitions that mix their pictures pixel by pixel: the native format the
// three surfaces share, rows to read and write, the area all three cover, and the grey
// pixels that brighten and darken.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "graphics/dibx.h"
#include "graphics/pixel_format.h"

namespace vorn::wipe_detail {

// Calls fn(Fmt{}) when all three surfaces hold the same native format (15, 16 or 32 bits);
// false otherwise (nothing is drawn then).
template <class Fn>
bool WithSharedFormat(const TCustomDIBX& a, const TCustomDIBX& b, const TCustomDIBX& c, Fn&& fn) {
  int bits = a.BitCount();
  if (b.BitCount() != bits || c.BitCount() != bits) return false;
  switch (bits) {
    case 15:
      fn(Fmt555{});
      return true;
    case 16:
      fn(Fmt565{});
      return true;
    case 32:
      fn(Fmt8888{});
      return true;
    default:
      return false;
  }
}

template <class F>
typename F::Pixel* WriteRow(TCustomDIBX& s, int32_t y) {
  return reinterpret_cast<typename F::Pixel*>(s.PixelAddress(0, y));
}
template <class F>
const typename F::Pixel* ReadRow(const TCustomDIBX& s, int32_t y) {
  return reinterpret_cast<const typename F::Pixel*>(s.RowAddress(y));
}

// The row addresses of a picture, read once, for the kinds that sample rows in any order.
template <class F>
class PixelRows {
 public:
  PixelRows(const TCustomDIBX& s, int32_t rows) : rows_(static_cast<size_t>(std::max(rows, 0))) {
    for (size_t y = 0; y < rows_.size(); ++y) rows_[y] = s.RowAddress(static_cast<int32_t>(y));
  }
  const typename F::Pixel* operator[](int64_t y) const {
    return reinterpret_cast<const typename F::Pixel*>(rows_[static_cast<size_t>(y)]);
  }

 private:
  std::vector<const uint8_t*> rows_;
};

// The width and height every one of the surfaces has (the pictures are normally the
// target's size; a smaller one must not be read past its edge).
inline TRect CommonArea(const TCustomDIBX& a, const TCustomDIBX& b, const TCustomDIBX& c) {
  return {0, 0, std::min({a.Width(), b.Width(), c.Width()}), std::min({a.Height(), b.Height(), c.Height()})};
}

// The surface's raw pixel of the grey (g, g, g).
inline uint32_t GreyPixel(const TCustomDIBX& s, uint32_t g) {
  return static_cast<uint32_t>(s.ColorToPixel(g | (g << 8) | (g << 16)));
}

// The raw pixels of all 256 greys in a surface's format.
inline std::array<uint32_t, 256> GreyPixels(const TCustomDIBX& s) {
  std::array<uint32_t, 256> out{};
  for (uint32_t g = 0; g < 256; ++g) out[g] = GreyPixel(s, g);
  return out;
}

// Brightening (AddColor) or darkening (SubColor) of one pixel by a grey pixel.
template <class F>
inline uint32_t Shade(uint32_t pixel, uint32_t grey, bool darken) {
  return darken ? SatSubPx<F>(grey, pixel) : SatAddPx<F>(grey, pixel);
}

// The ramp through white (or black) of the spot and the rule kinds: each pixel has a level v
// of 0..511; up to 255 it shows `from` brightened (darkened) by v, from 256 `to` by 511 - v.
// level(x, y) gives the level; only the area all three surfaces cover is drawn.
template <class Level>
void LightRamp(TCustomDIBX& target, const TCustomDIBX& from, const TCustomDIBX& to, bool darken,
               Level&& level) {
  const std::array<uint32_t, 256> grey = GreyPixels(target);
  const TRect area = CommonArea(target, from, to);
  WithSharedFormat(target, from, to, [&](auto f) {
    using F = decltype(f);
    for (int32_t y = 0; y < area.bottom; ++y) {
      auto* d = WriteRow<F>(target, y);
      const auto* a = ReadRow<F>(from, y);
      const auto* b = ReadRow<F>(to, y);
      for (int32_t x = 0; x < area.right; ++x) {
        const uint32_t v = level(x, y);
        d[x] = static_cast<typename F::Pixel>(v <= 255 ? Shade<F>(a[x], grey[v], darken)
                                                       : Shade<F>(b[x], grey[511 - v], darken));
      }
    }
  });
  target.Unlock();
}

}  // namespace vorn::wipe_detail
