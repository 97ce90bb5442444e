// Compositing arithmetic: hand-computed blends through the public operations, and the
// vectorised row kernels of every compiled instruction set against the scalar reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <random>

#include "graphics/dibx.h"
#include "graphics/dibx_kernels.h"
#include "graphics/dibx_reference.h"

namespace vorn {
namespace {

TDIBX Surface(int w, int h, int bits, uint32_t fill) {
  TDIBX s;
  s.SetSize(w, h, bits);
  s.Fill(fill);
  return s;
}

TEST(DibxBlend, HandComputedPixels) {
  TDIBX dst = Surface(2, 1, 32, 0x0000FF), src = Surface(2, 1, 32, 0xFF0000);
  dst.DrawTranslucent(0, 0, 128, false, false, false, src.Bounds(), src);
  EXPECT_EQ(dst.GetPixel(0, 0), 0x7F007Eu);  // red 255*128>>8, blue 255*127>>8
  // Source equal to destination is skipped (the formula alone would give 0xFE).
  TDIBX same = Surface(1, 1, 32, 0xFFFFFF), white = Surface(1, 1, 32, 0xFFFFFF);
  same.DrawTranslucent(0, 0, 200, false, false, false, white.Bounds(), white);
  EXPECT_EQ(same.GetPixel(0, 0), 0xFFFFFFu);
  // 255 over 0 through FillMask: b = 255*255>>8 = 254, (255*254)>>8 = 253.
  TDIBX black = Surface(1, 1, 32, 0), mask = Surface(1, 1, 8, 255);
  black.FillMask(0, 0, 255, 0xFFFFFF, false, false, mask.Bounds(), mask);
  EXPECT_EQ(black.GetPixel(0, 0), 0xFDFDFDu);
  TDIBX grey = Surface(1, 1, 32, 0x909090);
  grey.AddColor(grey.Bounds(), 0x808080);
  EXPECT_EQ(grey.GetPixel(0, 0), 0xFFFFFFu);
  grey.Fill(0x909090);
  grey.SubColor(grey.Bounds(), 0xA0A0A0);
  EXPECT_EQ(grey.GetPixel(0, 0), 0u);
  // Additive at 5-6-5: green (0x07E0 * 128 >> 8) & 0x07E0 = 0x03E0 over 0x0400 -> clamped 0x07E0.
  TDIBX d16 = Surface(1, 1, 16, 0x0400), s16 = Surface(1, 1, 16, 0x07E0);
  d16.DrawAdd(0, 0, 128, false, false, true, s16.Bounds(), s16);
  EXPECT_EQ(d16.GetPixel(0, 0), 0x07E0u);
  // An amount above 255 is clamped to 255 rather than spilling into the next channel.
  TDIBX d32 = Surface(1, 1, 32, 0), s32 = Surface(1, 1, 32, 0x0000FF);
  d32.DrawAdd(0, 0, 100000, false, false, true, s32.Bounds(), s32);
  EXPECT_EQ(d32.GetPixel(0, 0), 0x0000FEu);
  // Mask: k 0 leaves, 255 copies, 128 mixes.
  TDIBX md = Surface(3, 1, 15, 0), ms = Surface(3, 1, 15, 0x7FFF), mk = Surface(3, 1, 8, 0);
  mk.SetPixel(1, 0, 255), mk.SetPixel(2, 0, 128);
  md.DrawMask(0, 0, mk, false, false, ms.Bounds(), ms);
  EXPECT_EQ(md.GetPixel(0, 0), 0u);
  EXPECT_EQ(md.GetPixel(1, 0), 0x7FFFu);
  EXPECT_EQ(md.GetPixel(2, 0), (((0x7C00u * 128) >> 8) & 0x7C00) | (((0x3E0u * 128) >> 8) & 0x3E0) | ((0x1Fu * 128) >> 8));
}

TEST(DibxBlend, CoverageDividesByTheBlockArea) {
  TDIBX glyph;
  glyph.SetSize(4, 4, 1);
  glyph.Fill(1);  // background bits
  for (int x = 0; x < 4; ++x) glyph.SetPixel(x, 0, 0), glyph.SetPixel(x, 1, 0);  // 8 ink bits
  TDIBX d = Surface(1, 1, 32, 0);
  d.DrawCoverage(0, 0, 4, 255, false, false, 0xFEFEFE, glyph.Bounds(), glyph);
  EXPECT_EQ(d.GetPixel(0, 0), 0x7F7F7Fu);  // 50 %
  // Factor 3: 9 samples; 3 ink bits of 0x909090 over 0 -> 0x90 * 3 / 9 = 0x30.
  TDIBX g3;
  g3.SetSize(3, 3, 1);
  g3.Fill(1);
  for (int x = 0; x < 3; ++x) g3.SetPixel(x, 2, 0);
  d.Fill(0);
  d.DrawCoverage(0, 0, 3, 255, false, false, 0x909090, g3.Bounds(), g3);
  EXPECT_EQ(d.GetPixel(0, 0), 0x303030u);
}

// Flips mirror the glyph as a whole: the block order reverses (the samples inside a block are
// only counted). Blocks are laid from the rectangle's top-left corner; columns and rows left
// over at the right or bottom belong to no block either way. Before, the block and the
// samples were both reversed, which undid the mirror.
TEST(DibxBlend, CoverageMirrorsWhenAsked) {
  // 10 x 8 bits at factor 4: blocks (0..3, 4..7) x (0..3, 4..7); ink only in the top-left
  // block, and in the left-over columns 8 and 9, which never count.
  TDIBX glyph;
  glyph.SetSize(10, 8, 1);
  glyph.Fill(1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) glyph.SetPixel(x, y, 0);
  for (int y = 0; y < 8; ++y) glyph.SetPixel(8, y, 0), glyph.SetPixel(9, y, 0);
  // The same layout as 2-bit values for DrawCoverage3: value 1 where the glyph has ink.
  TDIBX glyph3;
  glyph3.SetSize(10, 8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) glyph3.SetPixel(x, y, glyph.GetPixel(x, y) == 0 ? 1 : 0);
  struct Case { bool flipV, flipH; int inkX, inkY; };
  for (const Case& c : {Case{false, false, 0, 0}, Case{false, true, 1, 0}, Case{true, false, 0, 1}, Case{true, true, 1, 1}}) {
    for (int three = 0; three < 2; ++three) {
      TDIBX d = Surface(2, 2, 32, 0);
      if (three) d.DrawCoverage3(0, 0, 4, 255, c.flipV, c.flipH, {0xFFFFFF, 0x00FF00, 0x0000FF}, glyph3.Bounds(), glyph3);
      else d.DrawCoverage(0, 0, 4, 255, c.flipV, c.flipH, 0xFFFFFF, glyph.Bounds(), glyph);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
          EXPECT_EQ(d.GetPixel(x, y), (x == c.inkX && y == c.inkY) ? 0xFFFFFFu : 0u)
              << (three ? "DrawCoverage3" : "DrawCoverage") << " flipV " << c.flipV << " flipH " << c.flipH << " at "
              << x << "," << y;
    }
  }
}

// A frame as wide as or wider than half its rectangle meets itself: every pixel is painted,
// and the translucent and additive frames blend each pixel exactly once (before, a strip in
// the middle of a tall frame stayed unpainted).
TEST(DibxBlend, FramesWiderThanHalfPaintEverything) {
  struct Case { TRect rect; int32_t width; };
  for (const Case& c : {Case{{1, 1, 11, 21}, 6}, Case{{1, 1, 21, 11}, 6}, Case{{0, 0, 10, 20}, 5}, Case{{2, 3, 9, 8}, 100},
                        Case{{0, 0, 23, 23}, 12}}) {
    SCOPED_TRACE("width " + std::to_string(c.width));
    TDIBX plain = Surface(24, 24, 32, 0x101010), frame = Surface(24, 24, 32, 0x101010);
    frame.FrameRect(c.rect, c.width, 0x808080);
    plain.FillRect(c.rect, 0x808080);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) ASSERT_EQ(frame.GetPixel(x, y), plain.GetPixel(x, y)) << x << "," << y;
    frame.Fill(0x101010), plain.Fill(0x101010);
    frame.FrameRectTranslucent(c.rect, c.width, 100, 0xF0F0F0);
    plain.FillRectTranslucent(c.rect, 0xF0F0F0, 100);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) ASSERT_EQ(frame.GetPixel(x, y), plain.GetPixel(x, y)) << x << "," << y;
    frame.Fill(0x101010), plain.Fill(0x101010);
    frame.FrameRectAdd(c.rect, c.width, 0x202020);
    plain.AddColor(c.rect, 0x202020);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) ASSERT_EQ(frame.GetPixel(x, y), plain.GetPixel(x, y)) << x << "," << y;
  }
  // Just under half leaves the one middle pixel; a narrow frame leaves the inside alone.
  TDIBX odd = Surface(23, 23, 32, 0);
  odd.FrameRect({0, 0, 23, 23}, 11, 5);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 23; ++x) ASSERT_EQ(odd.GetPixel(x, y), (x == 11 && y == 11) ? 0u : 5u) << x << "," << y;
  TDIBX d = Surface(10, 10, 32, 0);
  d.FrameRect({0, 0, 10, 10}, 2, 5);
  EXPECT_EQ(d.GetPixel(1, 5), 5u);
  EXPECT_EQ(d.GetPixel(2, 5), 0u);
  EXPECT_EQ(d.GetPixel(8, 5), 5u);
  EXPECT_EQ(d.GetPixel(5, 7), 0u);
}

// A copy whose source and destination rectangles overlap in one surface (the same object, or
// two surfaces sharing one pixel store) reads every source pixel before writing, as memmove
// does; before, rows and columns already written were read again and smeared.
TEST(DibxBlend, CopiesWithinOneSurfaceBehaveLikeMemmove) {
  std::mt19937 rng(5);
  for (int bits : {32, 16}) {
    TDIBX original;
    original.SetSize(12, 10, bits);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) original.SetPixel(x, y, rng());
    original.SetColorKey(original.GetPixel(5, 5));
    auto fresh = [&] {
      TDIBX c;
      c.SetSize(12, 10, bits);
      c.Assign(original);
      c.SetColorKey(original.ColorKey());
      return c;
    };
    const TRect src{2, 2, 9, 8};
    struct Move { int32_t x, y; bool flipV, flipH; };
    for (const Move& m : {Move{3, 3, false, false}, Move{1, 1, false, false}, Move{4, 2, false, false},
                          Move{2, 4, false, false}, Move{3, 3, true, true}, Move{0, 2, false, true}}) {
      using Op = std::function<void(TDIBX& d, const TCustomDIBX& s)>;
      const std::pair<const char*, Op> ops[] = {
          {"Draw", [&](TDIBX& d, const TCustomDIBX& s) { d.Draw(m.x, m.y, m.flipV, m.flipH, false, src, s); }},
          {"DrawKeyed", [&](TDIBX& d, const TCustomDIBX& s) { d.Draw(m.x, m.y, m.flipV, m.flipH, true, src, s); }},
          {"DrawTranslucent", [&](TDIBX& d, const TCustomDIBX& s) { d.DrawTranslucent(m.x, m.y, 90, m.flipV, m.flipH, false, src, s); }},
          {"DrawAdd", [&](TDIBX& d, const TCustomDIBX& s) { d.DrawAdd(m.x, m.y, 50, m.flipV, m.flipH, true, src, s); }},
          {"StretchDraw", [&](TDIBX& d, const TCustomDIBX& s) { d.StretchDraw({m.x, m.y, m.x + 9, m.y + 7}, s, 255, m.flipV, m.flipH, false, src); }},
          {"DrawRotate", [&](TDIBX& d, const TCustomDIBX& s) { d.DrawRotate(m.x + 3, m.y + 3, 255, m.flipV, m.flipH, false, 64, 3, 3, src, s, 256, 256); }},
          {"Assign", [&](TDIBX& d, const TCustomDIBX& s) { d.Assign(s); }},
      };
      for (const auto& [name, op] : ops) {
        SCOPED_TRACE(std::string(name) + " bits " + std::to_string(bits) + " to " + std::to_string(m.x) + "," +
                     std::to_string(m.y));
        TDIBX itself = fresh(), expected = fresh(), snapshot = fresh();
        op(itself, itself);
        op(expected, snapshot);
        // Two surfaces that share one pixel store.
        TDIBX shared = fresh();
        TDIBX borrower(&shared.Surface());
        borrower.SetColorKey(original.ColorKey());
        op(shared, borrower);
        for (int y = 0; y < 10; ++y)
          for (int x = 0; x < 12; ++x) {
            ASSERT_EQ(itself.GetPixel(x, y), expected.GetPixel(x, y)) << "same object at " << x << "," << y;
            ASSERT_EQ(shared.GetPixel(x, y), expected.GetPixel(x, y)) << "shared store at " << x << "," << y;
          }
      }
    }
  }
  // The pixel surface itself: Draw, DrawTranslucent and DrawAlpha from itself.
  TDIBSurface s, ref;
  s.SetSize(9, 7, 32);
  s.EnsureAlpha();
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) s.SetPixel(x, y, rng()), s.Alpha()->SetPixel(x, y, rng());
  for (int op = 0; op < 3; ++op) {
    TDIBSurface a, snapshot;
    a.CopyFromWithAlpha(s), ref.CopyFromWithAlpha(s), snapshot.CopyFromWithAlpha(s);
    auto run = [&](TDIBSurface& d, const TDIBSurface& from) {
      if (op == 0) d.Draw(2, 1, {1, 1, 8, 6}, from);
      if (op == 1) d.DrawTranslucent(2, 1, {1, 1, 8, 6}, from, 77);
      if (op == 2) d.DrawAlpha(2, 1, {1, 1, 8, 6}, from, 255);
    };
    run(a, a);
    run(ref, snapshot);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 9; ++x) ASSERT_EQ(a.GetPixel(x, y), ref.GetPixel(x, y)) << "op " << op << " at " << x << "," << y;
  }
}

// FillRectTranslucent at 255 or more is the opaque FillRect (recorded in decisions.md beside
// DrawTranslucent's choice): every pixel becomes the fill pixel, also where it equals it.
TEST(DibxBlend, FillRectTranslucentAt255Fills) {
  for (int32_t alpha : {255, 256, 1000}) {
    TDIBX d = Surface(3, 2, 16, 0x1234);
    d.FillRectTranslucent({1, 0, 3, 2}, 0xFFFF, alpha);
    EXPECT_EQ(d.GetPixel(0, 0), 0x1234u);
    EXPECT_EQ(d.GetPixel(1, 0), 0xFFFFu);
    EXPECT_EQ(d.GetPixel(2, 1), 0xFFFFu);
  }
}

TEST(DibxBlend, ClippingFlipsAndGeometry) {
  TDIBX src = Surface(3, 1, 32, 0);
  for (int x = 0; x < 3; ++x) src.SetPixel(x, 0, 10 + x);
  TDIBX d = Surface(4, 1, 32, 0);
  d.Draw(-1, 0, false, true, false, src.Bounds(), src);
  EXPECT_EQ(d.GetPixel(0, 0), 11u);  // flipH with the left cut by 1 reads columns 1, 0
  EXPECT_EQ(d.GetPixel(1, 0), 10u);
  // A clip rectangle with right 0 means the whole surface.
  d.SetClip({2, 0, 0, 1});
  d.Fill(0);
  d.FillRect({0, 0, 4, 1}, 5);
  EXPECT_EQ(d.GetPixel(0, 0), 5u);
  d.ResetClip();
  // Rotation by 0 at 100 % places srcRect with its pivot on (x, y).
  TDIBX r = Surface(5, 5, 32, 0);
  TDIBX img = Surface(2, 2, 32, 0);
  img.SetPixel(0, 0, 1), img.SetPixel(1, 0, 2), img.SetPixel(0, 1, 3), img.SetPixel(1, 1, 4);
  r.DrawRotate(2, 2, 255, false, false, false, 0, 1, 1, img.Bounds(), img, 256, 256);
  EXPECT_EQ(r.GetPixel(1, 1), 1u);
  EXPECT_EQ(r.GetPixel(2, 1), 2u);
  EXPECT_EQ(r.GetPixel(1, 2), 3u);
  EXPECT_EQ(r.GetPixel(2, 2), 4u);
  EXPECT_EQ(r.GetPixel(3, 3), 0u);
  // TileDraw with offsetX -1 and tile width 10 starts at source column 9.
  TDIBX tile = Surface(10, 1, 32, 0);
  for (int x = 0; x < 10; ++x) tile.SetPixel(x, 0, 100 + x);
  TDIBX t = Surface(12, 1, 32, 0);
  t.TileDraw(t.Bounds(), 0, 0, -1, false, tile.Bounds(), tile, 0);
  EXPECT_EQ(t.GetPixel(0, 0), 109u);
  EXPECT_EQ(t.GetPixel(1, 0), 100u);
  // Gaps that would not advance and empty tiles draw nothing and return.
  t.TileDraw(t.Bounds(), -100, 0, 0, false, TRect{}, tile, -100);
  // A wide stretch uses a column table sized to the row (wider than 1280).
  TDIBX wide = Surface(3000, 1, 32, 0);
  wide.StretchDraw(wide.Bounds(), tile, 255, false, false, false, tile.Bounds());
  EXPECT_EQ(wide.GetPixel(2999, 0), 109u);
  EXPECT_EQ(wide.GetPixel(0, 0), 100u);
}

TEST(DibxBlend, PaletteEntries) {
  TDIBX p = Surface(2, 2, 8, 0);
  std::array<uint32_t, 256> all{};
  all[3] = 0x0000FF;  // red as 0x00BBGGRR
  p.SetPalette(all);
  EXPECT_EQ(p.Surface().Palette()[3], 0xFF0000u);  // the surface keeps 0x00RRGGBB
  const uint32_t two[] = {0x112233, 0x445566};
  p.SetPaletteEntries(two, 255, 2);  // index 256 is left out
  uint32_t back[3] = {1, 1, 1};
  p.GetPaletteEntries(back, 254, 3);
  EXPECT_EQ(back[0], 0u);
  EXPECT_EQ(back[1], 0x112233u);
  EXPECT_EQ(back[2], 1u);
  p.SetPaletteEntries(two, -1, 2);
  p.GetPaletteEntries(back, 0, 1);
  EXPECT_EQ(back[0], 0x445566u);
}

template <class F>
void CompareWithReference(int bits) {
  std::mt19937 rng(1234 + bits);
  const auto masks = blend_ref::MasksFor(bits);
  // Every bit of the word, also those outside the colour fields (the top byte at 32 bits, bit
  // 15 at 15 bits), which the blends must drop or keep exactly as the reference does.
  uint32_t full = bits == 32 ? 0xFFFFFFFF : 0xFFFF;
  using W = typename F::Word;
  const int n = 257;  // not a multiple of any vector width; rounds shorten the filled part
  for (int v = 0; v < KernelVariantCount<F>(); ++v) {
    const DibxKernels<F>& k = KernelVariant<F>(v);
    SCOPED_TRACE(std::string(k.isa) + " " + std::to_string(bits));
    for (int round = 0; round < 20; ++round) {
      std::vector<W> s(n), d(n), out(n);
      std::vector<uint8_t> m(n);
      for (int i = 0; i < n; ++i) {
        s[i] = static_cast<W>(rng() & full), d[i] = static_cast<W>(rng() & full), m[i] = static_cast<uint8_t>(rng());
        if (i % 7 == 0) s[i] = d[i];  // equal pixels exercise the skip
        if (i % 11 == 0) m[i] = (i % 22) ? 0 : 255;
      }
      uint32_t a = rng() % 256, key = s[5], pixel = rng() & full;
      if (round == 1) a = 255;
      if (round == 2) a = 0;
      if (round == 3 && bits != 32) key = 0x10000 + s[5];  // a key no pixel word can hold matches nothing
      auto check = [&](auto run, auto ref) {
        out = d;
        run(out.data());
        for (int i = 0; i < n; ++i) ASSERT_EQ(uint32_t{out[i]}, ref(i)) << "pixel " << i << " alpha " << a;
      };
      check([&](W* o) { k.copy(o, s.data(), n, true, key); }, [&](int i) { return blend_ref::Copy(s[i], d[i], true, key); });
      check([&](W* o) { k.translucent(o, s.data(), n, a, true, key); },
            [&](int i) { return blend_ref::Translucent(masks, s[i], d[i], a, true, key); });
      check([&](W* o) { k.mix(o, s.data(), n, a, true, key); },
            [&](int i) { return blend_ref::KeyedMix(masks, s[i], d[i], a, true, key); });
      check([&](W* o) { k.mixDiv255(o, s.data(), n, a, round % 2 == 0, key); },
            [&](int i) { return blend_ref::MixDiv255(masks, s[i], d[i], a, round % 2 == 0, key); });
      check([&](W* o) { k.fill(o, n - round, pixel); }, [&](int i) { return i < n - round ? pixel : d[i]; });
      const int r = n - round;
      check([&](W* o) { k.reverse(o, s.data(), r); }, [&](int i) { return i < r ? uint32_t{s[r - 1 - i]} : d[i]; });
      std::vector<uint8_t> mixed(m), other(m.size());
      for (uint8_t& b : other) b = static_cast<uint8_t>(rng());
      k.mixBytes255(mixed.data(), other.data(), r, a);
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(mixed[i], i < r ? (other[i] * a + m[i] * (255 - a)) / 255 : m[i]) << "byte " << i;
      std::vector<uint8_t> mirrored(m.size(), 7);
      k.reverseBytes(mirrored.data(), m.data(), r);
      for (int i = 0; i < n; ++i) ASSERT_EQ(mirrored[i], i < r ? m[r - 1 - i] : 7) << "mask byte " << i;
      check([&](W* o) { k.mask(o, s.data(), m.data(), n); }, [&](int i) { return blend_ref::Mask(masks, s[i], d[i], m[i]); });
      check([&](W* o) { k.maskTranslucent(o, s.data(), m.data(), n, a); },
            [&](int i) { return blend_ref::MaskTranslucent(masks, s[i], d[i], m[i], a); });
      check([&](W* o) { k.add(o, s.data(), n, a, true, key); },
            [&](int i) { return blend_ref::Add(masks, s[i], d[i], a, true, key); });
      check([&](W* o) { k.maskAdd(o, s.data(), m.data(), n, a); },
            [&](int i) { return blend_ref::MaskAdd(masks, s[i], d[i], m[i], a); });
      check([&](W* o) { k.fillTranslucent(o, n, pixel, a); },
            [&](int i) { return blend_ref::FillTranslucent(masks, pixel, d[i], a); });
      check([&](W* o) { k.addColor(o, n, pixel); }, [&](int i) { return blend_ref::AddColor(masks, pixel, d[i]); });
      check([&](W* o) { k.subColor(o, n, pixel); }, [&](int i) { return blend_ref::SubColor(masks, pixel, d[i]); });
      check([&](W* o) { k.fillMask(o, m.data(), n, pixel, a); },
            [&](int i) { return blend_ref::FillMask(masks, pixel, d[i], m[i], a); });
      const int shift = round % 7;  // blocks of 1 to 64 samples
      std::vector<uint8_t> ink(m.size());
      for (int i = 0; i < n; ++i) ink[i] = static_cast<uint8_t>(m[i] % ((1 << shift) + 1));
      check([&](W* o) { k.coverage(o, ink.data(), n, pixel, shift); },
            [&](int i) { return blend_ref::Coverage(masks, pixel, d[i], ink[i], 1u << shift); });
    }
  }
}

TEST(DibxBlend, FastPathsEqualTheScalarReference) {
  CompareWithReference<Fmt555>(15);
  CompareWithReference<Fmt565>(16);
  CompareWithReference<Fmt8888>(32);
}

// The rotation's gather: spans of 16.16 coordinates walking across a padded pixel block in
// every direction, read by every compiled variant, starting on odd columns too.
template <class F>
void CompareAffineGather(int bits) {
  std::mt19937 rng(77 + bits);
  TDIBX block;
  block.SetSize(37, 29, bits);  // odd width: 16-bit rows end in padding
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 37; ++x) block.SetPixel(x, y, rng());
  using W = typename F::Word;
  for (int v = 0; v < KernelVariantCount<F>(); ++v) {
    const DibxKernels<F>& k = KernelVariant<F>(v);
    SCOPED_TRACE(std::string(k.isa) + " " + std::to_string(bits));
    for (int round = 0; round < 200; ++round) {
      // A straight walk from (x0, y0) to (x1, y1), both inside, as 16.16 steps.
      // Columns are counted from `left`, which makes the base address odd at 16 bits.
      int n = 1 + static_cast<int>(rng() % 60);
      int32_t left = static_cast<int32_t>(rng() % 3);
      int64_t span = int64_t{37 - left} << 16;
      int64_t x0 = rng() % span, y0 = rng() % (29 << 16), x1 = rng() % span, y1 = rng() % (29 << 16);
      int64_t du = (x1 - x0) / n, dv = (y1 - y0) / n;
      bool flipV = round % 2;  // rows read bottom-up: a negative stride from the last row
      int64_t u = x0;
      const uint8_t* base = block.RowAddress(flipV ? 28 : 0) + left * static_cast<int>(sizeof(W));
      int32_t stride = flipV ? -block.Pitch() : block.Pitch();
      int64_t v0 = flipV ? (int64_t{28} << 16) + 0xFFFF - y0 : y0;
      int64_t dvr = flipV ? -dv : dv;
      std::vector<W> out(static_cast<size_t>(n) + 1, 0xABCD);
      k.gatherAffine(reinterpret_cast<typename F::Pixel*>(out.data()), base, stride, u, v0, du, dvr, n);
      for (int i = 0; i < n; ++i) {
        int64_t col = ((u + du * i) >> 16) + left, row = (v0 + dvr * i) >> 16;
        if (flipV) row = 28 - row;
        ASSERT_EQ(uint32_t{out[static_cast<size_t>(i)]}, block.GetPixel(static_cast<int32_t>(col), static_cast<int32_t>(row)))
            << "round " << round << " pixel " << i;
      }
      ASSERT_EQ(out[static_cast<size_t>(n)], W{0xABCD}) << "wrote past the span";
    }
  }
}

// The stretch's grouped gather: groups whose columns fit one vector are shuffled, the rest
// read through the table; both must give row[cols[i]] in every compiled variant.
template <class F>
void CompareGroupedGather() {
  std::mt19937 rng(4);
  using W = typename F::Word;
  std::vector<W> row(300);
  for (W& v : row) v = static_cast<W>(rng());
  for (int v = 0; v < KernelVariantCount<F>(); ++v) {
    const DibxKernels<F>& k = KernelVariant<F>(v);
    SCOPED_TRACE(std::string(k.isa) + " " + std::to_string(F::kBits));
    const int lanes = std::max(k.groupLanes, 1);
    for (int round = 0; round < 100; ++round) {
      // Columns stepping by a fraction (repeats), by more than one (skips), mirrored, or at random.
      int n = 1 + static_cast<int>(rng() % 200);
      std::vector<int32_t> cols(static_cast<size_t>(n));
      int64_t step = 8192 + rng() % 150000, pos = rng() % 65536;
      for (int i = 0; i < n; ++i, pos += step) {
        int32_t c = static_cast<int32_t>((pos >> 16) % 300);
        cols[static_cast<size_t>(i)] = round % 4 == 1 ? 299 - c : round % 4 == 2 ? static_cast<int32_t>(rng() % 300) : c;
      }
      std::vector<int32_t> bases(static_cast<size_t>(n / lanes), -1);
      std::vector<W> laneOf(static_cast<size_t>(n), 0);
      for (size_t g = 0; g < bases.size(); ++g) {
        auto first = cols.begin() + static_cast<std::ptrdiff_t>(g) * lanes;
        auto [lo, hi] = std::minmax_element(first, first + lanes);
        if (*hi - *lo >= lanes || *lo + lanes > 300) continue;
        bases[g] = *lo;
        for (int i = 0; i < lanes; ++i) laneOf[g * static_cast<size_t>(lanes) + static_cast<size_t>(i)] = static_cast<W>(first[i] - *lo);
      }
      std::vector<W> out(static_cast<size_t>(n) + 1, 0x5A5A);
      k.gatherGroups(reinterpret_cast<typename F::Pixel*>(out.data()), reinterpret_cast<const typename F::Pixel*>(row.data()),
                     cols.data(), bases.data(), laneOf.data(), n);
      for (int i = 0; i < n; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], row[static_cast<size_t>(cols[static_cast<size_t>(i)])]) << "round " << round << " pixel " << i;
      ASSERT_EQ(out[static_cast<size_t>(n)], W{0x5A5A}) << "wrote past the row";
    }
  }
}

TEST(DibxBlend, GroupedGatherReadsTheTable) {
  CompareGroupedGather<Fmt555>();
  CompareGroupedGather<Fmt8888>();
}

TEST(DibxBlend, AffineGatherReadsTheAddressedPixels) {
  CompareAffineGather<Fmt555>(15);
  CompareAffineGather<Fmt565>(16);
  CompareAffineGather<Fmt8888>(32);
}

}  // namespace
}  // namespace vorn
