// TDIBSurface copies: opaque with a colour key, translucent with a global opacity (ordered
// dither at palette depths), and through the source's alpha plane; one loop per depth, the
// 15/16/32-bit ones through the vector row kernels. A copy within one surface reads a private
// copy of it first, so overlapping rectangles behave as memmove does.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "graphics/dib_surface.h"
#include "graphics/dibx_kernels.h"

namespace vorn {

namespace {

// The standard 4 by 4 ordered-dither thresholds, row y mod 4, column x mod 4.
constexpr uint8_t kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Reads a pixel of 1 to 4 bytes in little-endian order; 3-byte pixels are assembled from their
// bytes.
inline uint32_t Load(const uint8_t* p, int bytes) {
  switch (bytes) {
    case 1: return *p;
    case 2: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case 3: return p[0] | (p[1] << 8) | (uint32_t{p[2]} << 16);
    default: { uint32_t v; std::memcpy(&v, p, 4); return v; }
  }
}

// Inverse of Load: writes the low 1 to 4 bytes of v in little-endian order.
inline void Store(uint8_t* p, int bytes, uint32_t v) {
  switch (bytes) {
    case 1: *p = static_cast<uint8_t>(v); break;
    case 2: { uint16_t w = static_cast<uint16_t>(v); std::memcpy(p, &w, 2); break; }
    case 3: p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8), p[2] = static_cast<uint8_t>(v >> 16); break;
    default: std::memcpy(p, &v, 4); break;
  }
}

// A negative key means no colour key; otherwise the pixel's raw value is compared with the key.
inline bool IsKey(uint32_t v, int64_t key) { return key >= 0 && v == static_cast<uint32_t>(key); }

// Calls fn(kernels) with the row kernels of a 15/16/32-bit surface; false for other depths.
template <class Fn>
bool WithKernels(int bits, Fn&& fn) {
  // Only 15, 16 and 32 bits have row kernels; 24 bits and palette depths fall back to the byte
  // loops of their callers.
  switch (bits) {
    case 15: fn(Kernels<Fmt555>()); return true;
    case 16: fn(Kernels<Fmt565>()); return true;
    case 32: fn(Kernels<Fmt8888>()); return true;
    default: return false;
  }
}

// decltype of a const auto& parameter is a reference type, so the reference is removed before
// naming its pixel type P.
template <class K>
auto* Px(uint8_t* p) {
  return reinterpret_cast<typename std::remove_reference_t<K>::P*>(p);
}
template <class K>
const auto* Px(const uint8_t* p) {
  return reinterpret_cast<const typename std::remove_reference_t<K>::P*>(p);
}

}  // namespace

// Works in int64_t, so x plus a width cannot overflow. Example: src (-5,0,10,10) drawn at x 0 is
// cut to (0,0,10,10) with dx 5; if the clip area ends at 8, the destination becomes 5..8 and src
// becomes (0,0,3,10). Returns false when the depths differ, either surface is empty, or nothing is
// left after clipping.
bool TDIBSurface::ClipCopy(int32_t& x, int32_t& y, TRect& src, const TDIBSurface& source) const {
  if (source.BitCount() != BitCount() || IsEmpty() || source.IsEmpty()) return false;
  // A source rectangle reaching outside the source is cut first, moving the destination along.
  TRect s = Intersect(src, source.Bounds());
  int64_t dx = int64_t{x} + (int64_t{s.left} - src.left), dy = int64_t{y} + (int64_t{s.top} - src.top);
  src = s;
  if (src.IsEmpty()) return false;
  TRect area = ClipOrBounds();
  int64_t l = std::max<int64_t>(dx, area.left), t = std::max<int64_t>(dy, area.top);
  int64_t r = std::min<int64_t>(dx + src.Width(), area.right), b = std::min<int64_t>(dy + src.Height(), area.bottom);
  if (l >= r || t >= b) return false;
  src.left += static_cast<int32_t>(l - dx);
  src.top += static_cast<int32_t>(t - dy);
  src.right = src.left + static_cast<int32_t>(r - l);
  src.bottom = src.top + static_cast<int32_t>(b - t);
  x = static_cast<int32_t>(l);
  y = static_cast<int32_t>(t);
  return true;
}

void TDIBSurface::Draw(int32_t x, int32_t y, const TRect& srcRect, const TDIBSurface& source, int64_t key) {
  // A copy within one surface draws from a snapshot, so rows already written are never read again
  // as source.
  if (&source == this) {
    TDIBSurface copy;
    copy.CopyFrom(*this);
    Draw(x, y, srcRect, copy, key);
    return;
  }
  TRect s = srcRect;
  if (!ClipCopy(x, y, s, source)) return;
  int bytes = BytesPerPixel();
  size_t n = static_cast<size_t>(s.Width());
  for (int32_t j = 0; j < s.Height(); ++j) {
    // For 1 and 4 bits, pixels share bytes, so each one is read and written singly.
    if (storageBits_ < 8) {
      for (int32_t i = 0; i < s.Width(); ++i) {
        uint32_t v = source.GetPixel(s.left + i, s.top + j);
        if (!IsKey(v, key)) SetPixel(x + i, y + j, v);
      }
      continue;
    }
    const uint8_t* sp = source.Row(s.top + j) + s.left * bytes;
    uint8_t* dp = Row(y + j) + x * bytes;
    // Without a key each row is a straight memcpy.
    if (key < 0) {
      std::memcpy(dp, sp, n * static_cast<size_t>(bytes));
      continue;
    }
    uint32_t k = static_cast<uint32_t>(key);
    if (WithKernels(BitCount(), [&](const auto& kern) { kern.copy(Px<decltype(kern)>(dp), Px<decltype(kern)>(sp), static_cast<int>(n), true, k); }))
      continue;
    // 8 bits: each index byte is compared with the key.
    if (bytes == 1) {
      for (size_t i = 0; i < n; ++i)
        if (sp[i] != k) dp[i] = sp[i];
      continue;
    }
    // 24 bits: a pixel matching the key in all three bytes is skipped.
    for (size_t i = 0; i < n; ++i, sp += 3, dp += 3)
      if (Load(sp, 3) != k) dp[0] = sp[0], dp[1] = sp[1], dp[2] = sp[2];
  }
}

// Opacity 0 draws nothing, and values above 254 or below 0 draw opaque. At palette depths, opacity
// 240 and up gives level 15, where every dither threshold passes, so that also goes to Draw.
void TDIBSurface::DrawTranslucent(int32_t x, int32_t y, const TRect& srcRect, const TDIBSurface& source,
                                  int32_t opacity, int64_t key) {
  if (opacity == 0) return;
  if (opacity > 254 || opacity < 0 || (storageBits_ <= 8 && opacity / 16 >= 15)) {
    Draw(x, y, srcRect, source, key);
    return;
  }
  if (&source == this) {
    TDIBSurface copy;
    copy.CopyFrom(*this);
    DrawTranslucent(x, y, srcRect, copy, opacity, key);
    return;
  }
  TRect s = srcRect;
  if (!ClipCopy(x, y, s, source)) return;
  const uint32_t o = static_cast<uint32_t>(opacity), io = 255 - o;
  int bytes = BytesPerPixel();
  int bits = BitCount();
  int n = s.Width();
  bool useKey = key >= 0;
  uint32_t k = static_cast<uint32_t>(key);
  for (int32_t j = 0; j < s.Height(); ++j) {
    int32_t dy = y + j;
    if (storageBits_ <= 8) {
      // A pixel is drawn where the threshold is at most level, which covers level + 1 of 16 cells.
      // For example, opacity 128 gives level 8, so 9 of every 16 pixels are drawn.
      int level = opacity / 16;
      for (int32_t i = 0; i < n; ++i) {
        int32_t dx = x + i;
        if (kBayer4[dy & 3][dx & 3] > level) continue;
        uint32_t v = source.GetPixel(s.left + i, s.top + j);
        if (!IsKey(v, key)) SetPixel(dx, dy, v);
      }
      continue;
    }
    const uint8_t* sp = source.Row(s.top + j) + s.left * bytes;
    uint8_t* dp = Row(dy) + x * bytes;
    // 15/16 bits divide the channel sums by 255; 32 bits divide by 256 (the row kernels' mix).
    if (WithKernels(bits, [&](const auto& kern) {
          if (bits == 32) kern.mix(Px<decltype(kern)>(dp), Px<decltype(kern)>(sp), n, o, useKey, k);
          else kern.mixDiv255(Px<decltype(kern)>(dp), Px<decltype(kern)>(sp), n, o, useKey, k);
        }))
      continue;
    // 24 bits, byte by byte.
    if (!useKey) {
      // Without a key, the 24-bit pixels are mixed as 3n independent bytes.
      Kernels<Fmt8888>().mixBytes255(dp, sp, 3 * n, o);
      continue;
    }
    for (int32_t i = 0; i < n; ++i, sp += 3, dp += 3) {
      if (Load(sp, 3) == k) continue;
      // Each channel is (255 - o) x dst + o x src, divided by 255. For example, with o = 128, dst
      // 0 and src 255, the result is 128.
      for (int c = 0; c < 3; ++c) dp[c] = static_cast<uint8_t>((io * dp[c] + o * sp[c]) / 255);
    }
  }
}

// A source with no alpha plane, or with one of a different size, is drawn translucent with no key.
void TDIBSurface::DrawAlpha(int32_t x, int32_t y, const TRect& srcRect, const TDIBSurface& source,
                            int32_t opacity) {
  const TDIBSurface* alpha = source.Alpha();
  if (!alpha || alpha->Width() != source.Width() || alpha->Height() != source.Height()) {
    DrawTranslucent(x, y, srcRect, source, opacity, -1);
    return;
  }
  // The snapshot needs the alpha plane too, so CopyFromWithAlpha is used, since CopyFrom drops it.
  if (&source == this) {
    TDIBSurface copy;
    copy.CopyFromWithAlpha(*this);
    DrawAlpha(x, y, srcRect, copy, opacity);
    return;
  }
  TRect s = srcRect;
  if (!ClipCopy(x, y, s, source)) return;
  int bytes = BytesPerPixel();
  int n = s.Width();
  for (int32_t j = 0; j < s.Height(); ++j) {
    // The alpha plane is 8 bits, one byte per pixel, at the same coordinates as the source.
    const uint8_t* ap = alpha->Row(s.top + j) + s.left;
    // Palette depths cannot mix colours, so alpha 128 and above copies the pixel and lower alpha
    // leaves it.
    if (storageBits_ <= 8) {
      for (int32_t i = 0; i < n; ++i)
        if (ap[i] >= 128) SetPixel(x + i, y + j, source.GetPixel(s.left + i, s.top + j));
      continue;
    }
    const uint8_t* sp = source.Row(s.top + j) + s.left * bytes;
    uint8_t* dp = Row(y + j) + x * bytes;
    // 15/16/32 bits: a 0 leaves, 255 copies, else the mix with a (the global opacity is not
    // applied), which is the compositing surface's mask blend.
    if (WithKernels(BitCount(), [&](const auto& kern) { kern.mask(Px<decltype(kern)>(dp), Px<decltype(kern)>(sp), ap, n); }))
      continue;
    // Divides by 256 through a shift. For example, alpha 128 over black with source 255 gives (255
    // x 128) >> 8 = 127.
    if (opacity >= 255) {
      for (int32_t i = 0; i < n; ++i, sp += 3, dp += 3) {
        uint32_t a = ap[i], ia = 255 - a;
        if (a == 0) continue;
        if (a == 255) {
          dp[0] = sp[0], dp[1] = sp[1], dp[2] = sp[2];
          continue;
        }
        for (int c = 0; c < 3; ++c) dp[c] = static_cast<uint8_t>((sp[c] * a + dp[c] * ia) >> 8);
      }
      continue;
    }
    // Below 255 the opacity scales the alpha; products below 256 leave the pixel.
    for (int32_t i = 0; i < n; ++i, sp += 3, dp += 3) {
      // The effective weight is (opacity x alpha) >> 8. For example, opacity 128 and alpha 255
      // give 32640, so the weight is 127; opacity 128 and alpha 1 give 128, which is below 256, so
      // the pixel is skipped.
      uint32_t prod = static_cast<uint32_t>(std::max(opacity, 0)) * ap[i];
      if (prod < 256) continue;
      uint32_t sv = Load(sp, 3), dv = Load(dp, 3);
      uint32_t d = prod >> 8, id = 255 - d;
      // Red and blue sit 16 bits apart, so they are mixed in one multiply. Each sum is at most 255
      // x 255, below 65536, so the channels cannot run into each other. Then rb >> 8 gives blue
      // and rb >> 24 gives red.
      uint32_t rb = (dv & 0xFF00FF) * id + d * (sv & 0xFF00FF);
      // Green is mixed at bits 8 to 15; shifting the product right by 16 divides the sum by 256.
      uint32_t g = ((dv & 0xFF00) * id + (sv & 0xFF00) * d) >> 16;
      Store(dp, 3, ((rb >> 8) & 0xFF) | ((rb >> 24) & 0xFF) << 16 | (g & 0xFF) << 8);
    }
  }
}

}  // namespace vorn
