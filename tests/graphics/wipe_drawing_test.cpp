// The drawing the transitions rely on that is our own: sectors and discs in masks, the blur,
// and the engine's seeded random generator.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "graphics/blur.h"
#include "graphics/mask_shapes.h"
#include "resources/system_random.h"
#include "support/wipe_scene.h"

namespace vorn {
namespace {

using testing::Mirror;
using testing::Mirrored;
using testing::PatternSurface;

TDIBX Mask(int w, int h) {
  TDIBX m;
  m.SetSize(w, h, 8);
  return m;
}

int Count(const TDIBX& m) {
  int n = 0;
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) n += m.GetPixel(x, y) != 0;
  return n;
}

TEST(MaskShapes, SectorsCoverTheirShareOfTheTurn) {
  constexpr double pi = std::numbers::pi;
  struct Case {
    double start, sweep;
    int expect;  // of 16 x 16 pixels
  } cases[] = {
      {0, 0, 0},          {0, pi / 2, 64},  {pi / 2, pi / 2, 64}, {0, pi, 128},     {-pi / 2, pi, 128},
      {0, 1.5 * pi, 192}, {0, 2 * pi, 256}, {0, 7, 256},          {0, -pi / 2, 64}, {pi, -1.5 * pi, 192},
  };
  for (const Case& c : cases) {
    TDIBX m = Mask(16, 16);
    FillSector(m, 8, 8, 100, c.start, c.sweep, 255);
    EXPECT_EQ(Count(m), c.expect) << c.start << " " << c.sweep;
  }
  // The quarter from 12 o'clock is the top-right quarter; the same sweep anticlockwise is its
  // mirror image.
  TDIBX cw = Mask(16, 16), acw = Mask(16, 16);
  FillSector(cw, 8, 8, 100, 0, 1.0, 200);
  FillSector(acw, 8, 8, 100, 0, -1.0, 200);
  EXPECT_EQ(cw.GetPixel(12, 2), 200u);
  EXPECT_EQ(cw.GetPixel(3, 2), 0u);
  EXPECT_EQ(testing::FirstDifference(Mirrored(cw, Mirror::kHorizontal), acw), "");
  // The radius limits the pie; a mask of another depth is left alone.
  TDIBX small = Mask(16, 16);
  FillSector(small, 8, 8, 3, 0, 2 * pi, 1);
  EXPECT_EQ(Count(small), 32);  // pixel centres within 3 of (8, 8): 8 a quarter
  TDIBX wide = PatternSurface(4, 4, 32, [](int, int) { return 0u; });
  FillSector(wide, 2, 2, 9, 0, 2 * pi, 255);
  EXPECT_EQ(wide.GetPixel(1, 1), 0u);
}

TEST(MaskShapes, DiscsHoldThePixelCentresInsideTheRadius) {
  for (double r : {0.0, 0.5, 0.8, 1.0, 2.5, 7.0, 11.3, 40.0}) {
    TDIBX m = Mask(21, 17);
    FillDisc(m, 10.5, 8.5, r, 255);
    int expect = 0;
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 21; ++x) {
        double dx = x + 0.5 - 10.5, dy = y + 0.5 - 8.5;
        bool in = dx * dx + dy * dy < r * r;
        expect += in;
        ASSERT_EQ(m.GetPixel(x, y), in ? 255u : 0u) << r << " " << x << "," << y;
      }
    EXPECT_EQ(Count(m), expect);
  }
  TDIBX m = Mask(5, 5);
  FillDisc(m, -100, -100, 3, 255);
  FillDisc(m, 2.5, 2.5, std::nan(""), 255);
  EXPECT_EQ(Count(m), 0);
}

TEST(Blur, SpreadsEvenlyAndKeepsFlatPictures) {
  for (int bits : {32, 16, 15}) {
    SCOPED_TRACE(bits);
    const uint32_t white = bits == 32 ? 0xFFFFFF : bits == 16 ? 0xFFFF : 0x7FFF;
    TDIBX flat = PatternSurface(9, 7, bits, [&](int, int) { return white & 0x5A5A5A; }), out;
    BlurCopy(flat, out, 3);
    EXPECT_EQ(testing::FirstDifference(flat, out), "");
    // One white pixel spreads symmetrically and never brightens anything past it.
    TDIBX dot = PatternSurface(15, 15, bits, [&](int x, int y) { return x == 7 && y == 7 ? white : 0u; });
    BlurCopy(dot, out, 2);
    EXPECT_LT(out.GetPixel(7, 7), white);
    EXPECT_NE(out.GetPixel(6, 7), 0u);
    EXPECT_EQ(out.GetPixel(7, 6), out.GetPixel(7, 8));
    EXPECT_EQ(out.GetPixel(6, 7), out.GetPixel(8, 7));
    EXPECT_EQ(out.GetPixel(3, 7), out.GetPixel(11, 7));
    EXPECT_EQ(out.GetPixel(0, 0), 0u);
    BlurCopy(dot, out, 0);
    EXPECT_EQ(testing::FirstDifference(dot, out), "");
  }
  // Radii beyond the picture and empty pictures are fine.
  TDIBX tiny = PatternSurface(2, 1, 32, [](int x, int) { return x ? 0xFFFFFFu : 0u; }), out;
  BlurCopy(tiny, out, 1000);
  EXPECT_GT(out.GetPixel(0, 0), 0u);
  EXPECT_LT(out.GetPixel(0, 0), out.GetPixel(1, 0));
  EXPECT_LT(out.GetPixel(1, 0), 0xFFFFFFu);
  TDIBX empty;
  empty.SetSize(0, 0, 32);
  BlurCopy(empty, out, 4);
  EXPECT_TRUE(out.IsEmpty());
}

TEST(SystemRandom, SeededRangesAndRepeats) {
  SystemRandom a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    uint32_t x = a.Next();
    EXPECT_EQ(x, b.Next());
    differs = differs || x != c.Next();
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.Below(0), 0u);
  EXPECT_EQ(a.Below(1), 0u);
  int counts[6] = {};
  for (int i = 0; i < 60000; ++i) {
    uint32_t v = a.Below(6);
    ASSERT_LT(v, 6u);
    ++counts[v];
  }
  for (int n : counts) EXPECT_NEAR(n, 10000, 500);
  for (int i = 0; i < 1000; ++i) ASSERT_LT(a.Below(0x80000001u), 0x80000001u);
  a.Seed(42);
  SystemRandom again(42);
  EXPECT_EQ(a.Next(), again.Next());
}

}  // namespace
}  // namespace vorn
