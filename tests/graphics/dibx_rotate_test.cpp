// Rotation against a pixel-by-pixel reference: every destination pixel of the clipped box is
// mapped back with the 16.16 steps and tested against the source rectangle on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "graphics/dibx.h"
#include "graphics/dibx_reference.h"

namespace vorn {
namespace {

// Fields follow the argument order of DrawRotate and DrawMaskRotate, which take pivotY before
// pivotX and zoomY before zoomX. The angle is in 256ths of a full turn, and a zoom of 256 means
// 100 %.
struct RotateArgs {
  int32_t x, y, opacity;
  bool flipV, flipH, useKey;
  int32_t angle, pivotY, pivotX;
  TRect srcRect;
  int32_t zoomY, zoomX;
};

// mask == nullptr: DrawRotate; otherwise DrawMaskRotate.
void ReferenceRotate(TDIBX& dst, const TDIBX& src, const TDIBX* mask, const RotateArgs& a) {
  // Only destination pixels inside this box are visited: the box RotateBounds returns, cut down to
  // the destination's clip, or to its bounds when it has no clip.
  TRect box = Intersect(RotateBounds(a.x, a.y, a.angle, a.pivotY, a.pivotX, a.srcRect, a.zoomY, a.zoomX),
                        dst.ClipOrBounds());
  if (box.IsEmpty()) return;
  auto masks = blend_ref::MasksFor(dst.BitCount());
  // The angle converts to radians over 256 steps, so angle 64 gives th = pi/2, c = 0 and s = 1.
  double th = a.angle * 2.0 * std::numbers::pi / 256.0, c = std::cos(th), s = std::sin(th);
  double sx = a.zoomX / 256.0, sy = a.zoomY / 256.0;
  // Inverse mapping steps in 16.16 fixed point: one destination column adds colU to u and colV to
  // v. For angle 0 and zoomX 512 (200 %), colU = 0.5 * 65536 = 32768, so two destination columns
  // share each source column.
  int64_t colU = std::llround(c / sx * 65536), colV = std::llround(-s / sy * 65536);
  int64_t rowU = std::llround(s / sx * 65536), rowV = std::llround(c / sy * 65536);
  int64_t w = a.srcRect.Width(), h = a.srcRect.Height();
  // Opacity above 255 selects additive blending with the low byte as its weight: 256 + 77 gives
  // 77, and 256 alone gives 0.
  uint32_t op = static_cast<uint32_t>(a.opacity > 255 ? (a.opacity & 255) : a.opacity);
  for (int32_t Y = box.top; Y < box.bottom; ++Y)
    for (int32_t X = box.left; X < box.right; ++X) {
      // The anchor (a.x, a.y) maps to the pivot, and every other pixel adds whole steps from
      // there, so each pixel is computed independently rather than accumulated.
      int64_t u = int64_t{a.pivotX} * 65536 + colU * (X - a.x) + rowU * (Y - a.y);
      int64_t v = int64_t{a.pivotY} * 65536 + colV * (X - a.x) + rowV * (Y - a.y);
      // Each mapped point is tested against the source rectangle on its own. Any negative u or v
      // is rejected before the shift.
      if (u < 0 || v < 0 || (u >> 16) >= w || (v >> 16) >= h) continue;
      int64_t col = u >> 16, row = v >> 16;
      // Flips mirror within srcRect after the bounds test, so column 0 reads column w - 1.
      if (a.flipH) col = w - 1 - col;
      if (a.flipV) row = h - 1 - row;
      int32_t px = a.srcRect.left + static_cast<int32_t>(col), py = a.srcRect.top + static_cast<int32_t>(row);
      uint32_t sv = src.GetPixel(px, py), dv = dst.GetPixel(X, Y), out;
      if (mask) {
        uint32_t k = mask->GetPixel(px, py);
        // A mask value of 0 leaves the destination pixel untouched. Any other value weights the
        // source by k.
        if (k == 0) continue;
        // Additive through the mask scales the weight by k/256: op 77 with k 128 gives 38.
        if (a.opacity > 255) out = blend_ref::Add(masks, sv, dv, (op * k) >> 8, false, 0);
        else if (a.opacity == 255) out = blend_ref::Mask(masks, sv, dv, k);
        else out = blend_ref::MaskTranslucent(masks, sv, dv, k, op);
      } else {
        // The key only skips when useKey is set and ColorKey() is not negative.
        if (a.useKey && src.ColorKey() >= 0 && sv == static_cast<uint32_t>(src.ColorKey())) continue;
        if (a.opacity == 255) out = sv;
        else if (a.opacity > 255) out = blend_ref::Add(masks, sv, dv, op, false, 0);
        else out = blend_ref::Mix(masks, sv, dv, op, 255 - op);
      }
      dst.SetPixel(X, Y, out);
    }
}

TEST(DibxRotate, EqualsThePixelByPixelReference) {
  // The fixed seed makes every failure reproducible from its bits, round and angle.
  std::mt19937 rng(42);
  for (int bits : {32, 16, 15}) {
    uint32_t full = bits == 32 ? 0xFFFFFF : bits == 16 ? 0xFFFF : 0x7FFF;
    TDIBX src, mask;
    src.SetSize(37, 29, bits);
    mask.SetSize(37, 29, 8);
    for (int y = 0; y < 29; ++y)
      for (int x = 0; x < 37; ++x) src.SetPixel(x, y, rng() & full), mask.SetPixel(x, y, rng() % 4 ? rng() & 255 : 0);
    // Pixel (5, 5)'s own value is used as the key, so keyed rounds always have at least one pixel
    // to skip.
    src.SetColorKey(src.GetPixel(5, 5));
    for (int round = 0; round < 60; ++round) {
      RotateArgs a;
      a.x = static_cast<int32_t>(rng() % 90) - 10, a.y = static_cast<int32_t>(rng() % 70) - 10;
      // 256 adds with weight 0, and 256 + 255 adds at full weight.
      const int32_t opacities[] = {255, 128, 1, 254, 256 + 77, 256 + 255, 256};
      a.opacity = opacities[rng() % std::size(opacities)];
      a.flipV = rng() & 1, a.flipH = rng() & 1, a.useKey = rng() & 1;
      // Angles run from -128 to 383, covering negative angles and angles past a full turn.
      a.angle = static_cast<int32_t>(rng() % 512) - 128;
      if (round % 8 == 0) a.angle = 64 * static_cast<int32_t>(rng() % 4);  // axis-aligned steps of 0
      int32_t l = static_cast<int32_t>(rng() % 20), t = static_cast<int32_t>(rng() % 15);
      // srcRect is at least 1 x 1 and never passes the 37 x 29 source: right is at most l + 1 +
      // (36 - l) = 37.
      a.srcRect = {l, t, l + 1 + static_cast<int32_t>(rng() % (37 - l)), t + 1 + static_cast<int32_t>(rng() % (29 - t))};
      // Pivots may lie outside the source rectangle by a few pixels.
      a.pivotX = static_cast<int32_t>(rng() % 40) - 5, a.pivotY = static_cast<int32_t>(rng() % 30) - 5;
      // Zoom runs from 40 to 639, about 16 % to 250 %.
      a.zoomX = 40 + static_cast<int32_t>(rng() % 600), a.zoomY = 40 + static_cast<int32_t>(rng() % 600);
      bool masked = round % 3 == 0;
      TDIBX fast, ref;
      // Both surfaces get the same random background so that blended results can match.
      fast.SetSize(64, 48, bits), ref.SetSize(64, 48, bits);
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
          uint32_t v = rng() & full;
          fast.SetPixel(x, y, v), ref.SetPixel(x, y, v);
        }
      // Every fifth round also checks that both paths honour the same clip.
      if (round % 5 == 0) fast.SetClip({7, 3, 50, 40}), ref.SetClip({7, 3, 50, 40});
      if (masked) {
        fast.DrawMaskRotate(a.x, a.y, a.opacity, mask, a.flipV, a.flipH, a.angle, a.pivotY, a.pivotX, a.srcRect, src,
                            a.zoomY, a.zoomX);
        ReferenceRotate(ref, src, &mask, a);
      } else {
        fast.DrawRotate(a.x, a.y, a.opacity, a.flipV, a.flipH, a.useKey, a.angle, a.pivotY, a.pivotX, a.srcRect, src,
                        a.zoomY, a.zoomX);
        ReferenceRotate(ref, src, nullptr, a);
      }
      // The whole surface is compared, so pixels outside the box must stay untouched as well.
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
          ASSERT_EQ(fast.GetPixel(x, y), ref.GetPixel(x, y))
              << "bits " << bits << " round " << round << " at " << x << "," << y << " angle " << a.angle;
    }
  }
}

// Quarter turns at 100 % move every source pixel to exactly one destination pixel, whatever
// the pivot: inside the picture, on its edge, or far outside it on any side. Before, the
// rounding of the library's sine and cosine moved a corner of the rotated box across an
// integer, and the box lost the edge row or column at 180 and 270 degrees.
TEST(DibxRotate, QuarterTurnsKeepEveryEdge) {
  TDIBX src;
  // Pixel values 1 to 35 are all distinct, and 0 marks a destination pixel nothing reached.
  src.SetSize(7, 5, 32);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) src.SetPixel(x, y, 1 + y * 7 + x);  // every pixel distinct, none 0
  struct Pivot { int32_t x, y; };
  // -64 and 320 land on the same quarter turns as 192 and 64.
  for (int32_t angle : {0, 64, 128, 192, 256, -64, -128, 320}) {
    for (const Pivot& p : {Pivot{3, 2}, Pivot{0, 0}, Pivot{7, 5}, Pivot{-9, -4}, Pivot{20, 13}, Pivot{-9, 13},
                           Pivot{20, -4}, Pivot{3, 40}, Pivot{-30, 2}, Pivot{-12, -12}, Pivot{-12, -10}}) {
      // The anchor at 41 also flips both axes, and 40 and 70 move the anchor.
      for (int at : {40, 41, 70}) {
        bool flip = at == 41;
        TDIBX d;
        d.SetSize(140, 140, 32);
        d.DrawRotate(at, at, 255, flip, flip, false, angle, p.y, p.x, src.Bounds(), src, 256, 256);
        // seen is indexed by pixel value, so slot v counts the copies of source pixel v - 1.
        std::vector<int> seen(36, 0);
        for (int y = 0; y < 140; ++y)
          for (int x = 0; x < 140; ++x)
            if (uint32_t v = d.GetPixel(x, y)) ++seen[v];
        // Exactly one copy of each pixel means the turn neither lost nor duplicated any pixel.
        for (uint32_t v = 1; v <= 35; ++v)
          ASSERT_EQ(seen[v], 1) << "angle " << angle << " pivot " << p.x << "," << p.y << " at " << at
                                << " source pixel " << v - 1;
      }
    }
  }
}

}  // namespace
}  // namespace vorn
