// TDIBX positioned copies (Draw, DrawMask, DrawTranslucent, DrawMaskTranslucent, DrawAdd,
// DrawMaskAdd), FillMask, the indexed sources and the glyph coverage reductions.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "graphics/dibx_internal.h"

namespace vorn {

using namespace dibx_detail;

namespace {

// Runs fn(dstRow, srcRow, maskRow, n) over the placed rows; flipped rows are reversed into
// scratch buffers first so the kernels always run forwards.
template <class F, class Fn>
void ForRows(TDIBSurface& dst, const TCustomDIBX& src, const TCustomDIBX* mask, const Placement& p, Fn&& fn) {
  using P = typename F::Pixel;
  const auto& kern = Kernels<F>();
  std::vector<typename F::Word> srow(p.flipH ? static_cast<size_t>(p.w) : 0);
  std::vector<uint8_t> mrow(p.flipH && mask ? static_cast<size_t>(p.w) : 0);
  for (int32_t j = 0; j < p.h; ++j) {
    int32_t sy = p.SrcRowFor(j);
    const P* s = SrcRow<F>(src, sy) + p.src.left;
    const uint8_t* m = mask ? mask->RowAddress(sy) + p.src.left : nullptr;
    if (p.flipH) {
      kern.reverse(reinterpret_cast<P*>(srow.data()), s, p.w);
      s = reinterpret_cast<const P*>(srow.data());
      if (m) {
        kern.reverseBytes(mrow.data(), m, p.w);
        m = mrow.data();
      }
    }
    fn(DstRow<F>(dst, p.y + j) + p.x, s, m, p.w);
  }
}

}  // namespace

void TDIBX::Draw(int32_t x, int32_t y, bool flipV, bool flipH, bool useKey, const TRect& srcRect,
                 const TCustomDIBX& source) {
  if (source.BitCount() != BitCount() || source.IsEmpty() || IsEmpty()) return;
  SourceView view(source, *surface_);
  const TCustomDIBX& src = *view;
  Placement p;
  if (!Place(ClipOrBounds(), x, y, srcRect, src.Bounds(), flipV, flipH, p)) return;
  bool key = useKey && src.ColorKey() >= 0;
  uint32_t k = static_cast<uint32_t>(src.ColorKey());
  bool native = WithFormat(BitCount(), [&](auto f) {
    using F = decltype(f);
    const auto& kern = Kernels<F>();
    ForRows<F>(*surface_, src, nullptr, p, [&](auto* d, const auto* s, const uint8_t*, int n) { kern.copy(d, s, n, key, k); });
  });
  if (native) return;
  // Palette and 24-bit depths: the general per-pixel path.
  std::vector<uint32_t> row(static_cast<size_t>(p.w));
  for (int32_t j = 0; j < p.h; ++j) {
    int32_t sy = p.SrcRowFor(j);
    for (int32_t i = 0; i < p.w; ++i) row[static_cast<size_t>(i)] = src.GetPixel(p.flipH ? p.src.right - 1 - i : p.src.left + i, sy);
    for (int32_t i = 0; i < p.w; ++i)
      if (!key || row[static_cast<size_t>(i)] != k) SetPixel(p.x + i, p.y + j, row[static_cast<size_t>(i)]);
  }
}

void TDIBX::DrawTranslucent(int32_t x, int32_t y, int32_t alpha, bool flipV, bool flipH, bool useKey,
                            const TRect& srcRect, const TCustomDIBX& source) {
  if (alpha <= 0) return;
  if (alpha >= 255) {
    Draw(x, y, flipV, flipH, useKey, srcRect, source);
    return;
  }
  if (source.BitCount() != BitCount() || source.IsEmpty() || IsEmpty()) return;
  SourceView view(source, *surface_);
  const TCustomDIBX& src = *view;
  Placement p;
  if (!Place(ClipOrBounds(), x, y, srcRect, src.Bounds(), flipV, flipH, p)) return;
  bool key = useKey && src.ColorKey() >= 0;
  uint32_t k = static_cast<uint32_t>(src.ColorKey());
  WithFormat(BitCount(), [&](auto f) {
    using F = decltype(f);
    const auto& kern = Kernels<F>();
    ForRows<F>(*surface_, src, nullptr, p, [&](auto* d, const auto* s, const uint8_t*, int n) {
      kern.translucent(d, s, n, static_cast<uint32_t>(alpha), key, k);
    });
  });
}

void TDIBX::DrawMask(int32_t x, int32_t y, const TCustomDIBX& maskSurface, bool flipV, bool flipH,
                     const TRect& srcRect, const TCustomDIBX& source) {
  if (source.BitCount() != BitCount() || IsEmpty()) return;
  SourceView view(source, *surface_), maskView(maskSurface, *surface_);
  const TCustomDIBX &src = *view, &mask = *maskView;
  TRect limit;
  if (!MaskLimit(mask, src, limit)) return;
  Placement p;
  if (!Place(ClipOrBounds(), x, y, srcRect, limit, flipV, flipH, p)) return;
  WithFormat(BitCount(), [&](auto f) {
    using F = decltype(f);
    const auto& kern = Kernels<F>();
    ForRows<F>(*surface_, src, &mask, p, [&](auto* d, const auto* s, const uint8_t* m, int n) { kern.mask(d, s, m, n); });
  });
}

void TDIBX::DrawMaskTranslucent(int32_t x, int32_t y, int32_t alpha, const TCustomDIBX& maskSurface, bool flipV,
                                bool flipH, const TRect& srcRect, const TCustomDIBX& source) {
  if (alpha <= 0 || source.BitCount() != BitCount() || IsEmpty()) return;
  SourceView view(source, *surface_), maskView(maskSurface, *surface_);
  const TCustomDIBX &src = *view, &mask = *maskView;
  TRect limit;
  if (!MaskLimit(mask, src, limit)) return;
  Placement p;
  if (!Place(ClipOrBounds(), x, y, srcRect, limit, flipV, flipH, p)) return;
  uint32_t a = static_cast<uint32_t>(std::min(alpha, 255));
  WithFormat(BitCount(), [&](auto f) {
    using F = decltype(f);
    const auto& kern = Kernels<F>();
    ForRows<F>(*surface_, src, &mask, p, [&](auto* d, const auto* s, const uint8_t* m, int n) { kern.maskTranslucent(d, s, m, n, a); });
  });
}

void TDIBX::DrawAdd(int32_t x, int32_t y, int32_t amount, bool flipV, bool flipH, bool, const TRect& srcRect,
                    const TCustomDIBX& source) {
  // Amounts above 255 are clamped: the formula's 8-bit weight would otherwise bleed across channels.
  if (amount <= 0) return;
  uint32_t a = static_cast<uint32_t>(std::min(amount, 255));
  if (source.BitCount() != BitCount() || source.IsEmpty() || IsEmpty()) return;
  SourceView view(source, *surface_);
  const TCustomDIBX& src = *view;
  Placement p;
  if (!Place(ClipOrBounds(), x, y, srcRect, src.Bounds(), flipV, flipH, p)) return;
  bool key = src.ColorKey() >= 0;  // the key is always honoured here
  uint32_t k = static_cast<uint32_t>(src.ColorKey());
  bool native = WithFormat(BitCount(), [&](auto f) {
    using F = decltype(f);
    const auto& kern = Kernels<F>();
    ForRows<F>(*surface_, src, nullptr, p, [&](auto* d, const auto* s, const uint8_t*, int n) { kern.add(d, s, n, a, key, k); });
  });
  if (native || StorageBitCount() != 8) return;
  for (int32_t j = 0; j < p.h; ++j) {
    const uint8_t* s = src.RowAddress(p.SrcRowFor(j));
    uint8_t* d = surface_->Row(p.y + j) + p.x;
    for (int32_t i = 0; i < p.w; ++i) {
      uint32_t sv = s[p.flipH ? p.src.right - 1 - i : p.src.left + i];
      if (key && sv == k) continue;
      d[i] = static_cast<uint8_t>(std::min<uint32_t>(d[i] + sv, 255));
    }
  }
}

void TDIBX::DrawMaskAdd(int32_t x, int32_t y, int32_t amount, const TCustomDIBX& maskSurface, bool flipV, bool flipH,
                        const TRect& srcRect, const TCustomDIBX& source) {
  if (amount <= 0 || source.BitCount() != BitCount() || IsEmpty()) return;
  uint32_t a = static_cast<uint32_t>(std::min(amount, 255));
  SourceView view(source, *surface_), maskView(maskSurface, *surface_);
  const TCustomDIBX &src = *view, &mask = *maskView;
  TRect limit;
  if (!MaskLimit(mask, src, limit)) return;
  Placement p;
  if (!Place(ClipOrBounds(), x, y, srcRect, limit, flipV, flipH, p)) return;
  WithFormat(BitCount(), [&](auto f) {
    using F = decltype(f);
    const auto& kern = Kernels<F>();
    ForRows<F>(*surface_, src, &mask, p, [&](auto* d, const auto* s, const uint8_t* m, int n) { kern.maskAdd(d, s, m, n, a); });
  });
}

void TDIBX::FillMask(int32_t x, int32_t y, int32_t alpha, uint32_t pixel, bool flipV, bool flipH,
                     const TRect& maskRect, const TCustomDIBX& maskSurface) {
  if (alpha <= 0 || IsEmpty() || maskSurface.BitCount() != 8) return;
  if (maskRect.left < 0 || maskRect.top < 0 || maskRect.right > maskSurface.Width() ||
      maskRect.bottom > maskSurface.Height())
    return;
  SourceView maskView(maskSurface, *surface_);
  const TCustomDIBX& mask = *maskView;
  Placement p;
  if (!Place(ClipOrBounds(), x, y, maskRect, mask.Bounds(), flipV, flipH, p)) return;
  uint32_t a = static_cast<uint32_t>(std::min(alpha, 255));
  std::vector<uint8_t> mrow(static_cast<size_t>(p.w));
  WithFormat(BitCount(), [&](auto f) {
    using F = decltype(f);
    const auto& kern = Kernels<F>();
    for (int32_t j = 0; j < p.h; ++j) {
      const uint8_t* m = mask.RowAddress(p.SrcRowFor(j)) + p.src.left;
      if (p.flipH) {
        kern.reverseBytes(mrow.data(), m, p.w);
        m = mrow.data();
      }
      kern.fillMask(DstRow<F>(*surface_, p.y + j) + p.x, m, p.w, pixel, a);
    }
  });
}

namespace dibx_detail {

IndexedTable::IndexedTable(std::span<const uint32_t> colours, int bits, int32_t alpha, bool add, int64_t key)
    : alpha_(static_cast<uint32_t>(alpha)), add_(add), key_(key) {
  uint32_t word = bits == 32 ? 0xFFFFFFFF : 0xFFFF;
  // Mixing compares each colour with the destination pixel as a whole value; a colour with
  // bits beyond the pixel word never compares equal, which the word-sized kernels cannot
  // reproduce, so such tables blend pixel by pixel.
  exact_ = add || alpha >= 255 || std::all_of(colours.begin(), colours.end(), [&](uint32_t c) { return c <= word; });
  // A value that no table colour has stands for "leave this pixel" in the gathered row.
  std::vector<uint32_t> used(colours.size());
  std::transform(colours.begin(), colours.end(), used.begin(), [&](uint32_t c) { return c & word; });
  std::sort(used.begin(), used.end());
  skip_ = 0;
  for (uint32_t c : used)
    if (c == skip_) ++skip_;
    else if (c > skip_) break;
  for (size_t i = 0; i < colours.size() && i < pixel_.size(); ++i)
    pixel_[i] = int64_t(i) > key ? colours[i] & word : skip_;
}

}  // namespace dibx_detail

void TDIBX::DrawIndexed4(int32_t x, int32_t y, std::span<const uint32_t, 16> colours, int32_t alpha, bool flipV,
                         bool flipH, const TRect& srcRect, const TCustomDIBX& source) {
  if (alpha <= 0 || source.BitCount() != 4 || IsEmpty()) return;
  SourceView view(source, *surface_);
  const TCustomDIBX& src = *view;
  Placement p;
  if (!Place(ClipOrBounds(), x, y, srcRect, src.Bounds(), flipV, flipH, p)) return;
  IndexedTable table(colours, BitCount(), alpha, false, src.ColorKey());
  WithFormat(BitCount(), [&](auto f) {
    using F = decltype(f);
    using P = typename F::Pixel;
    const auto& kern = Kernels<F>();
    std::vector<typename F::Word> row(static_cast<size_t>(p.w)), mirrored(p.flipH ? row.size() : 0);
    std::vector<uint8_t> idx(table.Exact() ? 0 : row.size());
    for (int32_t j = 0; j < p.h; ++j) {
      const uint8_t* s = src.RowAddress(p.SrcRowFor(j));
      P* d = DstRow<F>(*surface_, p.y + j) + p.x;
      if (!table.Exact()) {
        for (int32_t i = 0; i < p.w; ++i) {
          int32_t c = p.flipH ? p.src.right - 1 - i : p.src.left + i;
          idx[static_cast<size_t>(i)] = static_cast<uint8_t>((s[c >> 1] >> ((c & 1) ? 0 : 4)) & 15);
        }
        table.BlendIndices<F>(d, idx.data(), p.w, colours);
        continue;
      }
      table.Pixels4(row.data(), s, p.src.left, p.w);
      const P* px = reinterpret_cast<const P*>(row.data());
      if (p.flipH) {
        kern.reverse(reinterpret_cast<P*>(mirrored.data()), px, p.w);
        px = reinterpret_cast<const P*>(mirrored.data());
      }
      table.Blend<F>(d, px, p.w);
    }
  });
}

void TDIBX::DrawIndexedAdd(int32_t x, int32_t y, std::span<const uint32_t, 256> colours, int32_t amount, bool flipV,
                           bool flipH, const TRect& srcRect, const TCustomDIBX& source) {
  if (amount <= 0 || source.BitCount() != 8 || IsEmpty()) return;
  amount = std::min(amount, 255);
  SourceView view(source, *surface_);
  const TCustomDIBX& src = *view;
  Placement p;
  if (!Place(ClipOrBounds(), x, y, srcRect, src.Bounds(), flipV, flipH, p)) return;
  IndexedTable table(colours, BitCount(), amount, true, src.ColorKey());
  std::vector<uint8_t> idx(static_cast<size_t>(p.w));
  WithFormat(BitCount(), [&](auto f) {
    using F = decltype(f);
    using P = typename F::Pixel;
    std::vector<typename F::Word> row(static_cast<size_t>(p.w));
    for (int32_t j = 0; j < p.h; ++j) {
      const uint8_t* s = src.RowAddress(p.SrcRowFor(j)) + p.src.left;
      if (p.flipH) {
        Kernels<F>().reverseBytes(idx.data(), s, p.w);
        s = idx.data();
      }
      table.Pixels8(row.data(), s, p.w);
      table.Blend<F>(DstRow<F>(*surface_, p.y + j) + p.x, reinterpret_cast<const P*>(row.data()), p.w);
    }
  });
}

namespace {

// Reads `bits` bits (1..57) starting at bit `pos` of a row padded with 8 zero bytes, most
// significant bit first, as the low bits of the result.
inline uint64_t Bits(const uint8_t* row, int64_t pos, int bits) {
  uint64_t v;
  std::memcpy(&v, row + (pos >> 3), 8);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return (v << (pos & 7)) >> (64 - bits);
}

// For each byte of a 1-bit row: the 0 bits (ink) of its high nibble shl 8 OR those of its low one.
constexpr auto kInkPairs = [] {
  std::array<uint16_t, 256> t{};
  for (int v = 0; v < 256; ++v)
    t[static_cast<size_t>(v)] = static_cast<uint16_t>(((4 - std::popcount(unsigned(v >> 4))) << 8) |
                                                      (4 - std::popcount(unsigned(v & 15))));
  return t;
}();

// Per channel ((pixel AND m) x c + (d AND m) x (ff - c)) div ff AND m, computed on the field
// values: with P and D the fields, that is ((P c + D (ff - c)) div ff) shl shift, and the
// division by ff is a multiply by its rounded-up reciprocal, exact for sums below 2^20.
struct CoverageMix {
  uint32_t pixel, ff;
  uint64_t reciprocal;
  CoverageMix(uint32_t p, uint32_t blockArea)
      : pixel(p), ff(blockArea), reciprocal(((uint64_t{1} << 32) + blockArea - 1) / blockArea) {}
  template <uint32_t M>
  uint32_t Channel(uint32_t d, uint32_t c) const {
    constexpr int shift = std::countr_zero(M);
    uint32_t sum = ((pixel & M) >> shift) * c + ((d & M) >> shift) * (ff - c);
    return static_cast<uint32_t>((sum * reciprocal) >> 32) << shift;
  }
};

// The destination rows and columns of a coverage reduction map to whole blocks of the
// source; flips reverse the order of the blocks (Place), and the samples inside a block are
// only counted, so their order does not matter.
struct BlockPlacement {
  Placement p;
  TRect s;  // the source rectangle the blocks tile, from its top-left corner
  int32_t factor;
  int32_t BlockColumn(int32_t i) const { return p.flipH ? p.src.right - 1 - i : p.src.left + i; }
};

bool PlaceBlocks(const TRect& area, int32_t x, int32_t y, int32_t factor, bool flipV, bool flipH, const TRect& srcRect,
                 const TCustomDIBX& src, BlockPlacement& b) {
  if (factor <= 0 || factor > 64) return false;
  if (Intersect(srcRect, src.Bounds()) != srcRect) return false;  // a glyph block outside its bitmap is a caller error
  TRect blocks{0, 0, srcRect.Width() / factor, srcRect.Height() / factor};
  b.s = srcRect;
  b.factor = factor;
  return Place(area, x, y, blocks, blocks, flipV, flipH, b.p);
}

}  // namespace

void TDIBX::DrawCoverage(int32_t x, int32_t y, int32_t factor, int32_t alpha, bool flipV, bool flipH, uint32_t pixel,
                         const TRect& srcRect, const TCustomDIBX& source) {
  if (alpha <= 0 || source.BitCount() != 1 || IsEmpty()) return;
  SourceView view(source, *surface_);
  const TCustomDIBX& src = *view;
  BlockPlacement b;
  if (!PlaceBlocks(ClipOrBounds(), x, y, factor, flipV, flipH, srcRect, src, b)) return;
  const Placement& p = b.p;
  const CoverageMix mix(pixel, static_cast<uint32_t>(factor * factor));
  // Blocks of 1, 4, 16 or 64 samples blend in the row kernels (the counts fit a byte).
  const int vectorShift = factor == 1 ? 0 : factor == 2 ? 2 : factor == 4 ? 4 : factor == 8 ? 6 : -1;
  std::vector<uint8_t> counts(static_cast<size_t>(p.w));
  // Source rows are copied with 8 zero bytes behind them, so the bit reader may over-read.
  size_t rowBytes = static_cast<size_t>((int64_t{b.s.right} + 7) / 8);
  std::vector<uint8_t> padded(rowBytes + 8, 0);
  std::vector<uint32_t> ink(static_cast<size_t>(p.w));
  WithFormat(BitCount(), [&](auto f) {
    using F = decltype(f);
    for (int32_t j = 0; j < p.h; ++j) {
      int32_t top = b.s.top + p.SrcRowFor(j) * factor;
      if (factor == 4 && b.s.left % 4 == 0) {
        // Blocks on nibble boundaries: each source byte holds two of them; its ink counts come
        // from a table, both in one 16-bit value, summed over the four rows.
        const uint8_t* rows[4];
        for (int32_t r = 0; r < 4; ++r) rows[r] = src.RowAddress(top + r) + b.s.left / 8;
        int64_t firstNibble = (b.s.left % 8) / 4;
        for (int32_t i = 0; i < p.w; ++i) {
          int64_t nibble = firstNibble + b.BlockColumn(i), byte = nibble >> 1;
          uint32_t both = kInkPairs[rows[0][byte]] + kInkPairs[rows[1][byte]] + kInkPairs[rows[2][byte]] +
                          kInkPairs[rows[3][byte]];
          ink[static_cast<size_t>(i)] = (nibble & 1) ? both & 0xFF : both >> 8;
        }
      } else {
        std::fill(ink.begin(), ink.end(), 0u);
        for (int32_t r = 0; r < factor; ++r) {
          std::memcpy(padded.data(), src.RowAddress(top + r), rowBytes);
          for (int32_t i = 0; i < p.w; ++i) {
            int64_t pos = b.s.left + int64_t{b.BlockColumn(i)} * factor;
            int32_t left = factor;
            uint32_t ones = 0;
            for (; left > 56; left -= 56, pos += 56) ones += static_cast<uint32_t>(std::popcount(Bits(padded.data(), pos, 56)));
            ones += static_cast<uint32_t>(std::popcount(Bits(padded.data(), pos, left)));
            ink[static_cast<size_t>(i)] += static_cast<uint32_t>(factor) - ones;  // 0 bits are ink
          }
        }
      }
      auto* d = DstRow<F>(*surface_, p.y + j) + p.x;
      if (alpha < 255)
        for (uint32_t& c : ink) c = (static_cast<uint32_t>(alpha) * c) >> 8;
      if (vectorShift >= 0) {
        std::copy(ink.begin(), ink.end(), counts.begin());
        Kernels<F>().coverage(d, counts.data(), p.w, pixel, vectorShift);
        continue;
      }
      for (int32_t i = 0; i < p.w; ++i) {
        uint32_t c = ink[static_cast<size_t>(i)];
        if (c == 0) continue;
        uint32_t dv = d[i];
        d[i] = static_cast<typename F::Pixel>(mix.Channel<F::R>(dv, c) | mix.Channel<F::G>(dv, c) | mix.Channel<F::B>(dv, c));
      }
    }
  });
}

void TDIBX::DrawCoverage3(int32_t x, int32_t y, int32_t factor, int32_t alpha, bool flipV, bool flipH,
                          const std::array<uint32_t, 3>& colours, const TRect& srcRect, const TCustomDIBX& source) {
  // The 2-bit values 0..3 come from a 4- or 8-bit source (there is no 2-bit picture depth).
  if (alpha <= 0 || (source.BitCount() != 4 && source.BitCount() != 8) || IsEmpty()) return;
  SourceView view(source, *surface_);
  const TCustomDIBX& src = *view;
  BlockPlacement b;
  if (!PlaceBlocks(ClipOrBounds(), x, y, factor, flipV, flipH, srcRect, src, b)) return;
  const Placement& p = b.p;
  const uint32_t ff = static_cast<uint32_t>(factor * factor);
  const bool nibbles = src.BitCount() == 4;
  std::vector<std::array<uint32_t, 4>> counts(static_cast<size_t>(p.w));
  WithFormat(BitCount(), [&](auto f) {
    using F = decltype(f);
    for (int32_t j = 0; j < p.h; ++j) {
      int32_t top = b.s.top + p.SrcRowFor(j) * factor;
      std::fill(counts.begin(), counts.end(), std::array<uint32_t, 4>{});
      for (int32_t r = 0; r < factor; ++r) {
        const uint8_t* row = src.RowAddress(top + r);
        for (int32_t i = 0; i < p.w; ++i) {
          int32_t sx = b.s.left + b.BlockColumn(i) * factor;
          auto& count = counts[static_cast<size_t>(i)];
          for (int32_t q = 0; q < factor; ++q, ++sx)
            ++count[(nibbles ? (row[sx >> 1] >> ((sx & 1) ? 0 : 4)) : row[sx]) & 3];
        }
      }
      auto* d = DstRow<F>(*surface_, p.y + j) + p.x;
      for (int32_t i = 0; i < p.w; ++i) {
        const auto& count = counts[static_cast<size_t>(i)];
        if (count[0] == ff) continue;
        uint32_t dv = d[i], out = 0;
        bool add = alpha > 255;
        if (!add && alpha >= 255) {
          for (int v = 1; v <= 3; ++v)
            if (count[v] == ff) { d[i] = static_cast<typename F::Pixel>(colours[static_cast<size_t>(v - 1)]); break; }
          if (count[1] == ff || count[2] == ff || count[3] == ff) continue;
        }
        // Weights: each colour by its count (scaled by alpha below 255); the destination takes the rest.
        uint32_t w[4] = {0, count[1], count[2], count[3]};
        if (alpha < 255)
          for (int v = 1; v <= 3; ++v) w[v] = (static_cast<uint32_t>(alpha) * w[v]) >> 8;
        w[0] = ff - w[1] - w[2] - w[3];
        for (uint32_t m : {F::R, F::G, F::B}) {
          uint64_t sum = 0;
          for (int v = 1; v <= 3; ++v) sum += uint64_t{colours[static_cast<size_t>(v - 1)] & m} * w[v];
          uint64_t ch = add ? (dv & m) + (sum / ff & m) : (sum + uint64_t{dv & m} * w[0]) / ff;
          out |= static_cast<uint32_t>(std::min<uint64_t>(ch, m)) & m;
        }
        d[i] = static_cast<typename F::Pixel>(out);
      }
    }
  });
}

}  // namespace vorn
