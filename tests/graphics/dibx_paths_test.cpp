// Whole compositing operations against their per-pixel definitions, on random surfaces at
// 15, 16 and 32 bits: every pixel is read with GetPixel, blended with the scalar reference
// and written with SetPixel. The operations themselves gather rows, reuse repeated rows, copy
// column runs as blocks, mirror with vector shuffles and blend with the row kernels; all of
// that must give these pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "graphics/dibx.h"
#include "graphics/dibx_internal.h"
#include "graphics/dibx_reference.h"

namespace vorn {
namespace {

using dibx_detail::Placement;

// Gives the full pixel word for a depth. At 15 and 16 bits both give 0xFFFF, so 15-bit surfaces
// also get bit 15 set, which lies outside the colour fields.
uint32_t Word(int bits) { return bits == 32 ? 0xFFFFFFFF : 0xFFFF; }

// Fills a surface with random pixels cut to `limit`. About one draw in six writes 0x1234 & limit
// instead. At full limit that is the value later tests set as the colour key, so keyed skips occur
// often. With an 8-bit limit it is 0x34, and with a 1-bit limit it is 0.
TDIBX Random(int w, int h, int bits, std::mt19937& rng, uint32_t limit) {
  TDIBX s;
  s.SetSize(w, h, bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.SetPixel(x, y, rng() % 6 == 0 ? 0x1234 & limit : rng() & limit);
  return s;
}

// Builds the reference twin of a surface: same size and depth, same pixels through Assign, and the
// same clip set explicitly. Reference and fast paths then start from identical state.
TDIBX Clone(const TDIBX& s) {
  TDIBX c;
  c.SetSize(s.Width(), s.Height(), s.BitCount());
  c.Assign(s);
  c.SetClip(s.Clip());
  return c;
}

// Compares every pixel over the fast surface's size. ASSERT stops at the first difference,
// labelled with `what` and the position.
void ExpectSame(const TDIBX& fast, const TDIBX& ref, const std::string& what) {
  for (int y = 0; y < fast.Height(); ++y)
    for (int x = 0; x < fast.Width(); ++x)
      ASSERT_EQ(fast.GetPixel(x, y), ref.GetPixel(x, y)) << what << " at " << x << "," << y;
}

// ---- positioned draws ----

enum class Positioned { kDraw, kTranslucent, kAdd, kMask, kMaskTranslucent, kMaskAdd };

// Per-pixel definition of the positioned draws. It uses the same dibx_detail::Place as the
// operations to clip and place the rectangle, then blends one GetPixel at a time with the scalar
// reference.
void ReferencePositioned(TDIBX& dst, Positioned op, int32_t x, int32_t y, int32_t a, bool flipV, bool flipH,
                         bool useKey, const TRect& srcRect, const TDIBX& src, const TDIBX& mask) {
  bool masked = op == Positioned::kMask || op == Positioned::kMaskTranslucent || op == Positioned::kMaskAdd;
  // Masked operations may only read where both the source and the mask exist, so their source
  // limit is the intersection of the two bounds.
  TRect limit = masked ? Intersect(src.Bounds(), mask.Bounds()) : src.Bounds();
  Placement p;
  // An empty placement means the operation draws nothing, so the reference leaves dst untouched
  // too.
  if (!dibx_detail::Place(dst.ClipOrBounds(), x, y, srcRect, limit, flipV, flipH, p)) return;
  auto masks = blend_ref::MasksFor(dst.BitCount());
  // Additive draws use the key whenever the source has one; a negative ColorKey means no key. The
  // test always passes true to DrawAdd, so both sides agree.
  bool key = (useKey || op == Positioned::kAdd) && src.ColorKey() >= 0;
  // The blend amount is clamped to 255. The cast of a -1 key is only read when `key` is true.
  uint32_t k = static_cast<uint32_t>(src.ColorKey()), amount = static_cast<uint32_t>(std::min(a, 255));
  for (int32_t j = 0; j < p.h; ++j)
    for (int32_t i = 0; i < p.w; ++i) {
      // A horizontal flip reads placed source columns from the right end leftwards. The row,
      // flipped or not, comes from the placement's SrcRowFor.
      int32_t sx = p.flipH ? p.src.right - 1 - i : p.src.left + i, sy = p.SrcRowFor(j);
      // The mask is read at the same source coordinates as the pixel. Unmasked operations read it
      // but ignore it.
      uint32_t s = src.GetPixel(sx, sy), d = dst.GetPixel(p.x + i, p.y + j), m = mask.GetPixel(sx, sy), out = d;
      switch (op) {
        case Positioned::kDraw: out = blend_ref::Copy(s, d, key, k); break;
        // At 255 or above, a translucent draw is defined as a keyed copy, not a blend at 255.
        case Positioned::kTranslucent: out = a >= 255 ? blend_ref::Copy(s, d, key, k) : blend_ref::Translucent(masks, s, d, amount, key, k); break;
        case Positioned::kAdd: out = blend_ref::Add(masks, s, d, amount, key, k); break;
        case Positioned::kMask: out = blend_ref::Mask(masks, s, d, m); break;
        case Positioned::kMaskTranslucent: out = blend_ref::MaskTranslucent(masks, s, d, m, amount); break;
        case Positioned::kMaskAdd: out = blend_ref::MaskAdd(masks, s, d, m, amount); break;
      }
      dst.SetPixel(p.x + i, p.y + j, out);
    }
}

TEST(DibxPaths, PositionedDrawsWithFlips) {
  std::mt19937 rng(31);
  for (int bits : {15, 16, 32}) {
    for (int round = 0; round < 150; ++round) {
      TDIBX src = Random(45, 9, bits, rng, Word(bits)), mask = Random(45, 9, 8, rng, 0xFF);
      // Two rounds in three give the source a key, and one in three has none (-1).
      src.SetColorKey(round % 3 ? 0x1234 : -1);
      TDIBX fast = Random(50, 12, bits, rng, Word(bits));
      TDIBX ref = Clone(fast);
      // Every fifth round clips both surfaces identically, so placement must honour the clip.
      if (round % 5 == 0) fast.SetClip({3, 1, 40, 11}), ref.SetClip({3, 1, 40, 11});
      // The operation cycles through all six kinds with round % 6.
      auto op = static_cast<Positioned>(round % 6);
      // Offsets range over -6..13 and -3..4, so draws hang off every edge.
      int32_t x = static_cast<int32_t>(rng() % 20) - 6, y = static_cast<int32_t>(rng() % 8) - 3;
      // Alpha runs from 1 to 300, covering both the clamp to 255 and values below it.
      int32_t a = static_cast<int32_t>(rng() % 300) + 1;
      bool flipV = rng() & 1, flipH = rng() & 1, useKey = rng() & 1;
      int32_t l = static_cast<int32_t>(rng() % 12) - 2;
      // srcRect's left can be -2 and its right can reach l + 44, past the 45-wide source. Place
      // must clip it to the source limit.
      TRect r{l, static_cast<int32_t>(rng() % 4), l + 1 + static_cast<int32_t>(rng() % 44), 9};
      switch (op) {
        case Positioned::kDraw: fast.Draw(x, y, flipV, flipH, useKey, r, src); break;
        case Positioned::kTranslucent: fast.DrawTranslucent(x, y, a, flipV, flipH, useKey, r, src); break;
        case Positioned::kAdd: fast.DrawAdd(x, y, a, flipV, flipH, true, r, src); break;
        case Positioned::kMask: fast.DrawMask(x, y, mask, flipV, flipH, r, src); break;
        case Positioned::kMaskTranslucent: fast.DrawMaskTranslucent(x, y, a, mask, flipV, flipH, r, src); break;
        case Positioned::kMaskAdd: fast.DrawMaskAdd(x, y, a, mask, flipV, flipH, r, src); break;
      }
      ReferencePositioned(ref, op, x, y, a, flipV, flipH, useKey, r, src, mask);
      ExpectSame(fast, ref, "bits " + std::to_string(bits) + " round " + std::to_string(round));
    }
  }
}

// ---- stretches and pattern fills ----

// Source column of each destination column and source row of each destination row, as the
// 16.16 stepping defines them (-1: the row is not drawn).
struct Sampling {
  // Per clipped destination column, the source column; per clipped destination row, the source
  // row. A row of -1 is not drawn.
  std::vector<int32_t> cols, rows;
};

Sampling StretchSampling(const TRect& clipped, const TRect& destRect, const TRect& srcRect, bool flipV, bool flipH) {
  Sampling m;
  double fx = static_cast<double>(srcRect.Width()) / destRect.Width();
  double fy = static_cast<double>(srcRect.Height()) / destRect.Height();
  int64_t step = std::llround(fx * 65536.0);
  // A clip on the left starts the walk part way in: (clipped.left - destRect.left) * fx, truncated
  // to 16.16.
  int64_t pos = static_cast<int64_t>(static_cast<double>(clipped.left - destRect.left) * fx * 65536.0);
  for (int32_t x = clipped.left; x < clipped.right; ++x, pos += step) {
    // Accumulating a rounded step can overshoot the last source column, so the index is clamped to
    // Width() - 1.
    int64_t v = std::min<int64_t>(pos >> 16, srcRect.Width() - 1);
    m.cols.push_back(flipH ? srcRect.right - 1 - static_cast<int32_t>(v) : srcRect.left + static_cast<int32_t>(v));
  }
  for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
    // Rows are computed directly from each row's distance, not accumulated. A row outside the
    // source height becomes -1 and is skipped.
    int64_t v = static_cast<int64_t>(static_cast<double>(y - destRect.top) * fy * 65536.0) >> 16;
    m.rows.push_back(v < 0 || v >= srcRect.Height() ? -1
                     : flipV                       ? srcRect.bottom - 1 - static_cast<int32_t>(v)
                                                   : srcRect.top + static_cast<int32_t>(v));
  }
  return m;
}

// Derives pattern sampling over the whole source, wrapping in both directions. Here `src` is the
// whole image, not a rectangle, so a flip mirrors within the full width or height.
Sampling PatternSampling(const TRect& clipped, const TRect& destRect, const TCustomDIBX& src, int32_t zoomX,
                         int32_t zoomY, int32_t offsetX, int32_t offsetY, bool flipV, bool flipH) {
  Sampling m;
  int64_t w = src.Width(), h = src.Height();
  // The step per destination pixel is 256/zoom source pixels in 16.16. Zoom 256 steps 1.0, 512
  // steps 0.5 (each source pixel twice), and 100 steps 2.56.
  int64_t stepX = (int64_t{256} << 16) / zoomX, stepY = (int64_t{256} << 16) / zoomY;
  // The offset is wrapped into [0, w) even when negative. With offsetX -1 and w 31, ((-1 % 31) +
  // 31) % 31 = 30.
  int64_t u = ((((offsetX % w) + w) % w) << 16) + stepX * (clipped.left - destRect.left);
  int64_t v = ((((offsetY % h) + h) % h) << 16) + stepY * (clipped.top - destRect.top);
  for (int32_t x = clipped.left; x < clipped.right; ++x, u += stepX) {
    // Wrapping makes the pattern repeat every w source columns.
    int64_t c = (u >> 16) % w;
    m.cols.push_back(static_cast<int32_t>(flipH ? w - 1 - c : c));
  }
  for (int32_t y = clipped.top; y < clipped.bottom; ++y, v += stepY) {
    int64_t r = (v >> 16) % h;
    m.rows.push_back(static_cast<int32_t>(flipV ? h - 1 - r : r));
  }
  return m;
}

enum class Sampled { kCopy, kTranslucent, kAdd, kMask, kMaskTranslucent, kMaskAdd };

// Blends each clipped destination pixel with the source pixel named by the sampling. Rows marked
// -1 keep their destination pixels, and a missing mask reads as 0.
void ReferenceSampled(TDIBX& dst, const TRect& clipped, const Sampling& m, Sampled op, uint32_t a, bool useKey,
                      const TDIBX& src, const TDIBX* mask) {
  auto masks = blend_ref::MasksFor(dst.BitCount());
  // The key applies only when asked for and when the source has one.
  bool key = useKey && src.ColorKey() >= 0;
  uint32_t k = static_cast<uint32_t>(src.ColorKey());
  for (size_t j = 0; j < m.rows.size(); ++j) {
    if (m.rows[j] < 0) continue;
    for (size_t i = 0; i < m.cols.size(); ++i) {
      // Sampling index i, j maps to destination (clipped.left + i, clipped.top + j).
      int32_t X = clipped.left + static_cast<int32_t>(i), Y = clipped.top + static_cast<int32_t>(j);
      uint32_t s = src.GetPixel(m.cols[i], m.rows[j]), d = dst.GetPixel(X, Y);
      uint32_t mk = mask ? mask->GetPixel(m.cols[i], m.rows[j]) : 0, out = d;
      switch (op) {
        case Sampled::kCopy: out = blend_ref::Copy(s, d, key, k); break;
        case Sampled::kTranslucent: out = blend_ref::Translucent(masks, s, d, a, key, k); break;
        case Sampled::kAdd: out = blend_ref::Add(masks, s, d, a, key, k); break;
        case Sampled::kMask: out = blend_ref::Mask(masks, s, d, mk); break;
        case Sampled::kMaskTranslucent: out = blend_ref::MaskTranslucent(masks, s, d, mk, a); break;
        case Sampled::kMaskAdd: out = blend_ref::MaskAdd(masks, s, d, mk, a); break;
      }
      dst.SetPixel(X, Y, out);
    }
  }
}

TEST(DibxPaths, StretchesAndPatternsEqualTheSampling) {
  std::mt19937 rng(57);
  for (int bits : {15, 16, 32}) {
    for (int round = 0; round < 160; ++round) {
      SCOPED_TRACE("bits " + std::to_string(bits) + " round " + std::to_string(round));
      TDIBX src = Random(31, 13, bits, rng, Word(bits)), mask = Random(31, 13, 8, rng, 0xFF);
      src.SetColorKey(round % 4 ? 0x1234 : -1);
      TDIBX fast = Random(70, 40, bits, rng, Word(bits));
      // The clip is set before cloning, so Clone carries it into the reference.
      if (round % 5 == 0) fast.SetClip({4, 2, 66, 37});
      TDIBX ref = Clone(fast);
      bool flipV = rng() & 1, flipH = rng() & 1, useKey = rng() & 1;
      // Alphas: copy, mix, add (above 255); zooms and sizes that repeat rows, skip them, copy
      // whole runs (scale 1, mirrored or not) and shrink.
      const int32_t alphas[] = {255, 128, 1, 254, 256 + 90, 256 + 255};
      // The additive entries encode the amount as alpha - 256: 256 + 90 means add 90.
      int32_t alpha = alphas[rng() % std::size(alphas)];
      bool masked = round % 3 == 0;
      // Even rounds test stretches and odd rounds test pattern fills; every third round uses a
      // mask.
      if (round % 2 == 0) {
        TRect srcRect{static_cast<int32_t>(rng() % 8), static_cast<int32_t>(rng() % 4), 0, 0};
        srcRect.right = srcRect.left + 1 + static_cast<int32_t>(rng() % (31 - srcRect.left));
        srcRect.bottom = srcRect.top + 1 + static_cast<int32_t>(rng() % (13 - srcRect.top));
        // Every eighth round keeps the source size, a scale of 1 that takes the run-copy path.
        int32_t dw = round % 8 == 0 ? srcRect.Width() : 1 + static_cast<int32_t>(rng() % 90);
        int32_t dh = round % 8 == 0 ? srcRect.Height() : 1 + static_cast<int32_t>(rng() % 50);
        TRect dest{static_cast<int32_t>(rng() % 30) - 10, static_cast<int32_t>(rng() % 20) - 6, 0, 0};
        dest.right = dest.left + dw, dest.bottom = dest.top + dh;
        // The reference covers only the part of dest inside the clip or bounds.
        TRect clipped = Intersect(dest, fast.ClipOrBounds());
        Sampled op;
        uint32_t a;
        if (masked) {
          // A masked stretch at 255 is a plain mask; below 255 it is a translucent mask.
          if (alpha > 255) fast.StretchDrawMaskAdd(dest, src, alpha - 256, mask, flipV, flipH, srcRect), op = Sampled::kMaskAdd, a = alpha - 256;
          else fast.StretchDrawMask(dest, src, alpha, mask, flipV, flipH, srcRect), op = alpha == 255 ? Sampled::kMask : Sampled::kMaskTranslucent, a = alpha;
        } else {
          if (alpha > 255) fast.StretchDrawAdd(dest, src, alpha - 256, flipV, flipH, useKey, srcRect), op = Sampled::kAdd, a = alpha - 256;
          else fast.StretchDraw(dest, src, alpha, flipV, flipH, useKey, srcRect), op = alpha == 255 ? Sampled::kCopy : Sampled::kTranslucent, a = alpha;
        }
        // An empty clipped area leaves the reference unchanged, matching a draw that does nothing.
        if (!clipped.IsEmpty())
          ReferenceSampled(ref, clipped, StretchSampling(clipped, dest, srcRect, flipV, flipH), op, a,
                           useKey && !masked, src, masked ? &mask : nullptr);
      } else {
        // Zoom 256 appears twice, so 1:1 is drawn more often. Zoom 37 shrinks by about 6.9 source
        // pixels per step.
        const int32_t zooms[] = {256, 256, 512, 300, 100, 37};
        int32_t zx = zooms[rng() % std::size(zooms)], zy = zooms[rng() % std::size(zooms)];
        // Negative offsets exercise the wrap into the source.
        int32_t ox = static_cast<int32_t>(rng() % 100) - 50, oy = static_cast<int32_t>(rng() % 100) - 50;
        TRect dest{static_cast<int32_t>(rng() % 20) - 5, static_cast<int32_t>(rng() % 10) - 3, 0, 0};
        dest.right = dest.left + 1 + static_cast<int32_t>(rng() % 80), dest.bottom = dest.top + 1 + static_cast<int32_t>(rng() % 45);
        TRect clipped = Intersect(dest, fast.ClipOrBounds());
        Sampled op;
        uint32_t a = static_cast<uint32_t>(alpha > 255 ? alpha - 256 : alpha);
        if (masked) {
          // The arguments are passed in the order the call takes them: oy before ox, and zy last.
          // The reference uses translucent masking at 255 rather than plain masking.
          fast.PatternFillMask(dest, zx, alpha, mask, flipV, flipH, oy, ox, src, zy);
          op = alpha > 255 ? Sampled::kMaskAdd : Sampled::kMaskTranslucent;
        } else if (round % 7 == 1) {
          // PatternFill takes no zoom, alpha or key, so the reference is set to a plain 1:1
          // keyless copy.
          fast.PatternFill(dest, src, flipV, flipH, oy, ox);
          zx = zy = 256, alpha = 255, a = 255, useKey = false, op = Sampled::kCopy;
        } else {
          fast.PatternFillTranslucent(dest, zx, alpha, flipV, flipH, useKey, oy, ox, src, zy);
          op = alpha == 255 ? Sampled::kCopy : alpha > 255 ? Sampled::kAdd : Sampled::kTranslucent;
        }
        if (!clipped.IsEmpty())
          ReferenceSampled(ref, clipped, PatternSampling(clipped, dest, src, zx, zy, ox, oy, flipV, flipH), op, a,
                           useKey && !masked, src, masked ? &mask : nullptr);
      }
      ExpectSame(fast, ref, "");
    }
  }
}

// ---- indexed sources ----

TEST(DibxPaths, IndexedSourcesEqualTheTableLookups) {
  std::mt19937 rng(73);
  for (int bits : {15, 16, 32}) {
    auto masks = blend_ref::MasksFor(bits);
    for (int round = 0; round < 120; ++round) {
      SCOPED_TRACE("bits " + std::to_string(bits) + " round " + std::to_string(round));
      TDIBX idx4 = Random(27, 7, 4, rng, 0xF), idx8 = Random(27, 7, 8, rng, 0xFF);
      // One round in three has no key (-1); otherwise the key is 0 to 5.
      int64_t key = round % 3 == 0 ? -1 : static_cast<int64_t>(rng() % 6);
      idx4.SetColorKey(key), idx8.SetColorKey(key);
      std::array<uint32_t, 256> colours;
      // Raw pixels of the depth; some rounds put bits beyond a 16-bit word into the table,
      // which mixing must treat as whole values.
      for (uint32_t& c : colours) c = rng() & (round % 5 == 4 ? 0xFFFFFFFF : Word(bits));
      // Duplicates one table colour, so two indices give the same pixel.
      colours[3] = colours[4];
      TDIBX fast = Random(40, 10, bits, rng, Word(bits));
      TDIBX ref = Clone(fast);
      bool flipV = rng() & 1, flipH = rng() & 1;
      int32_t x = static_cast<int32_t>(rng() % 16) - 4, y = static_cast<int32_t>(rng() % 6) - 2;
      int32_t l = static_cast<int32_t>(rng() % 9);
      TRect r{l, 0, l + 1 + static_cast<int32_t>(rng() % (27 - l)), 7};
      const int32_t alphas[] = {255, 300, 128, 1, 254};
      int32_t alpha = alphas[rng() % std::size(alphas)];
      int kind = round % 3;  // DrawIndexed4, DrawIndexedAdd, StretchDrawIndexed
      // Kind 0 reads 4-bit indices and kind 1 reads 8-bit. Kind 2 alternates between them by round
      // parity.
      const TDIBX& src = kind == 0 || (kind == 2 && round % 2) ? idx4 : idx8;
      // The per-index definition. Indices not above the key keep the destination. Adding uses no
      // key. At 255 the colour is masked to the word. Otherwise the colour is mixed with a and 255
      // - a, skipped when the whole table value equals the destination.
      auto blend = [&](uint32_t index, uint32_t d, bool add, uint32_t a) {
        if (int64_t{index} <= key) return d;
        uint32_t c = colours[index];
        if (add) return blend_ref::Add(masks, c, d, a, false, 0);
        if (a >= 255) return c & Word(bits);
        return c != d ? blend_ref::Mix(masks, c, d, a, 255 - a) : d;
      };
      if (kind == 2) {
        // Top -1 puts the first destination row above the surface, so it is clipped.
        TRect dest{static_cast<int32_t>(rng() % 10) - 3, -1, 0, 0};
        dest.right = dest.left + 1 + static_cast<int32_t>(rng() % 50), dest.bottom = dest.top + 1 + static_cast<int32_t>(rng() % 14);
        // For the stretch, 300 becomes additive 70. The positioned draws instead clamp 300 to 255.
        int32_t a = alpha == 300 ? 256 + 70 : alpha;
        fast.StretchDrawIndexed(dest, src, colours, a, flipV, flipH, r);
        TRect clipped = Intersect(dest, ref.ClipOrBounds());
        // With nothing drawable, the round ends before the comparison.
        if (clipped.IsEmpty()) continue;
        Sampling m = StretchSampling(clipped, dest, r, flipV, flipH);
        for (size_t j = 0; j < m.rows.size(); ++j)
          for (size_t i = 0; i < m.cols.size() && m.rows[j] >= 0; ++i) {
            int32_t X = clipped.left + static_cast<int32_t>(i), Y = clipped.top + static_cast<int32_t>(j);
            uint32_t v = blend(src.GetPixel(m.cols[i], m.rows[j]), ref.GetPixel(X, Y), a > 255, static_cast<uint32_t>(a > 255 ? a - 256 : a));
            ref.SetPixel(X, Y, v);
          }
      } else {
        bool add = kind == 1;
        // DrawIndexed4 gets only the first 16 colours, all a 4-bit index can name.
        std::span<const uint32_t, 16> first16(colours.data(), 16);
        if (add) fast.DrawIndexedAdd(x, y, colours, alpha, flipV, flipH, r, src);
        else fast.DrawIndexed4(x, y, first16, alpha, flipV, flipH, r, src);
        Placement p;
        // The placement uses only the source bounds, since these draws have no mask.
        if (!dibx_detail::Place(ref.ClipOrBounds(), x, y, r, src.Bounds(), flipV, flipH, p)) continue;
        uint32_t a = static_cast<uint32_t>(std::min(alpha, 255));
        for (int32_t j = 0; j < p.h; ++j)
          for (int32_t i = 0; i < p.w; ++i) {
            uint32_t index = src.GetPixel(p.flipH ? p.src.right - 1 - i : p.src.left + i, p.SrcRowFor(j));
            ref.SetPixel(p.x + i, p.y + j, blend(index, ref.GetPixel(p.x + i, p.y + j), add, a));
          }
      }
      ExpectSame(fast, ref, "");
    }
  }
}

// ---- glyph coverage ----

TEST(DibxPaths, CoverageEqualsTheBlockCounts) {
  std::mt19937 rng(91);
  for (int bits : {15, 16, 32}) {
    auto masks = blend_ref::MasksFor(bits);
    for (int round = 0; round < 90; ++round) {
      SCOPED_TRACE("bits " + std::to_string(bits) + " round " + std::to_string(round));
      const int32_t factors[] = {4, 4, 4, 1, 2, 3, 5, 8, 9};
      int32_t factor = factors[rng() % std::size(factors)];
      // The 1-bit glyph counts 0 as ink. The forced value 0x1234 & 1 is 0, so ink outnumbers
      // background.
      TDIBX glyph = Random(75, 33, 1, rng, 1);
      TDIBX fast = Random(30, 14, bits, rng, Word(bits));
      TDIBX ref = Clone(fast);
      bool flipV = rng() & 1, flipH = rng() & 1;
      // Every fourth round draws at full alpha; the rest use 1 to 300.
      int32_t alpha = round % 4 == 0 ? 255 : 1 + static_cast<int32_t>(rng() % 300);
      uint32_t pixel = rng() & Word(bits);
      // Odd rounds start on a multiple of 4 and even rounds on any column from 0 to 12.
      int32_t l = round % 2 ? 4 * static_cast<int32_t>(rng() % 4) : static_cast<int32_t>(rng() % 13);
      TRect r{l, static_cast<int32_t>(rng() % 5), 0, 0};
      // The width or height can be 0, which gives no blocks.
      r.right = r.left + static_cast<int32_t>(rng() % (75 - r.left));
      r.bottom = r.top + static_cast<int32_t>(rng() % (33 - r.top));
      int32_t x = static_cast<int32_t>(rng() % 12) - 3, y = static_cast<int32_t>(rng() % 6) - 2;
      fast.DrawCoverage(x, y, factor, alpha, flipV, flipH, pixel, r, glyph);
      // Destination pixel (x + i, y + j) takes block (i, j), or the mirrored block.
      int32_t nx = r.Width() / factor, ny = r.Height() / factor;
      uint32_t ff = static_cast<uint32_t>(factor * factor);
      for (int32_t j = 0; j < ny; ++j)
        for (int32_t i = 0; i < nx; ++i) {
          int32_t X = x + i, Y = y + j;
          // Blocks landing outside the surface are skipped. The reference has no clip, so the
          // bounds are the only limit.
          if (X < 0 || Y < 0 || X >= ref.Width() || Y >= ref.Height()) continue;
          // A flip reverses the block order only; samples inside a block are just counted.
          int32_t bx = flipH ? nx - 1 - i : i, by = flipV ? ny - 1 - j : j;
          uint32_t c = 0;
          for (int32_t q = 0; q < factor; ++q)
            for (int32_t p = 0; p < factor; ++p) c += glyph.GetPixel(r.left + bx * factor + p, r.top + by * factor + q) == 0;
          // Alpha below 255 scales the count: 8 ink samples at alpha 128 become 4. Alpha 255 or
          // above leaves the count whole.
          if (alpha < 255) c = (static_cast<uint32_t>(alpha) * c) >> 8;
          // The reference blends the pixel by the count out of factor² samples.
          ref.SetPixel(X, Y, blend_ref::Coverage(masks, pixel, ref.GetPixel(X, Y), c, ff));
        }
      ExpectSame(fast, ref, "factor " + std::to_string(factor));
    }
  }
}

}  // namespace
}  // namespace vorn
