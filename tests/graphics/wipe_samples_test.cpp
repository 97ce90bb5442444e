// Transition frames at chosen times against values worked out by hand from each kind's
// formula: the cross-fade, a blind, a grid, the mosaic, rule pictures, the fades through white,
// the spot, and the geometry of the moving kinds.
#include <gtest/gtest.h>

#include "graphics/wipe.h"
#include "graphics/wipe_light.h"
#include "graphics/wipe_mask.h"
#include "graphics/wipe_shapes.h"
#include "graphics/wipe_warp.h"
#include "support/wipe_scene.h"

namespace vorn {
namespace {

using testing::FirstDifference;
using testing::GreyPicture;
using testing::PatternSurface;
using testing::TestRulePictures;
using testing::WipeScene;

TDIBX Plain(int w, int h, int bits, uint32_t pixel) {
  return PatternSurface(w, h, bits, [=](int, int) { return pixel; });
}

struct PlainScene {
  PlainScene(int w, int h, int bits, uint32_t a, uint32_t b)
      : target(Plain(w, h, bits, 0)), from(Plain(w, h, bits, a)), to(Plain(w, h, bits, b)) {}
  TDIBX target, from, to;
};

std::unique_ptr<TCustomWipe> RunTo(int kind, TDIBX& target, TDIBX& from, TDIBX& to, int32_t duration,
                                   int32_t t, WipeArguments args = {}, const WipeServices& services = {}) {
  args.duration = duration;
  auto wipe = StartWipe(kind, target, from, to, args, services);
  wipe->SetElapsed(t);
  EXPECT_FALSE(wipe->Step());
  return wipe;
}

// Formula 1 by hand, one channel: ((to x m + from x (255 - m)) shr 8).
uint32_t Mix8(uint32_t to, uint32_t from, uint32_t m) { return (to * m + from * (255 - m)) >> 8; }
uint32_t Grey(uint32_t v) { return v * 0x010101u; }

TEST(WipeSamples, FadeMixesAtTheElapsedShareAndSlidesIn) {
  {  // t = 500 of 1000: alpha 500 x 256 div 1000 = 128; blue 255 x 127 shr 8 = 126.
    PlainScene s(200, 4, 32, 0x0000FF, 0xFF0000);
    WipeArguments args;
    args.param0 = 100;  // c = (1000 - 500 - 1) / 1000: `to` is at x = rnd(49.9) = 50
    RunTo(1, s.target, s.from, s.to, 1000, 500, args);
    EXPECT_EQ(s.target.GetPixel(49, 0), 0x0000FFu);
    EXPECT_EQ(s.target.GetPixel(50, 0), 0x7F007Eu);
    EXPECT_EQ(s.target.GetPixel(199, 3), 0x7F007Eu);
  }
  {  // The same at 5-6-5: red (0xF800 x 128 shr 8) & 0xF800 = 0x7800, blue 31 x 127 shr 8 = 15.
    PlainScene s(8, 2, 16, 0x001F, 0xF800);
    RunTo(1, s.target, s.from, s.to, 1000, 500);
    EXPECT_EQ(s.target.GetPixel(3, 1), 0x780Fu);
  }
  {  // t = T - 1: alpha 999 x 256 div 1000 = 255, an opaque copy at offset 0.
    PlainScene s(8, 2, 32, 0x123456, 0xABCDEF);
    WipeArguments args;
    args.param0 = 100, args.param1 = -40;
    RunTo(1, s.target, s.from, s.to, 1000, 999, args);
    EXPECT_EQ(FirstDifference(s.target, s.to), "");
  }
}

TEST(WipeSamples, BlindOpensItsSlatsColumnByColumn) {
  // Param 0 = 20, param 1 = 1 on 40 columns: p = 39 x t div T, column x opens once p exceeds
  // 2 (x mod 20) (2 (19 - x mod 20) reversed).
  for (bool reverse : {false, true}) {
    PlainScene s(40, 3, 32, 0x000000, 0xFFFFFF);
    WipeArguments args;
    args.reverse = reverse;
    auto wipe = RunTo(2, s.target, s.from, s.to, 390, 100, args);  // p = 10
    auto* mask = dynamic_cast<TWipeMask*>(wipe.get());
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->TwoLevel());
    EXPECT_EQ(mask->MaskHeight(), 1);
    for (int x = 0; x < 40; ++x) {
      int within = reverse ? 19 - x % 20 : x % 20;
      EXPECT_EQ(s.target.GetPixel(x, 2), within < 5 ? 0xFFFFFFu : 0u) << x << (reverse ? " reversed" : "");
    }
  }
  // Column 0 opens first (at p = 1), column 19 last: still closed at T - 1 (p = 38).
  PlainScene s(20, 1, 32, 0, 0xFFFFFF);
  auto wipe = RunTo(2, s.target, s.from, s.to, 390, 10, {});
  EXPECT_EQ(s.target.GetPixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(s.target.GetPixel(1, 0), 0u);
  wipe->SetElapsed(389);
  wipe->Step();
  EXPECT_EQ(s.target.GetPixel(18, 0), 0xFFFFFFu);
  EXPECT_EQ(s.target.GetPixel(19, 0), 0u);
  // A soft edge of 8: p = 46 x t div T = 13; e = 6 gives 7 x 255 div 8 = 223, e = 12 gives 31.
  PlainScene soft(20, 2, 32, 0, 0xFFFFFF);
  WipeArguments args;
  args.param1 = 8;
  auto softWipe = RunTo(2, soft.target, soft.from, soft.to, 46, 13, args);
  EXPECT_FALSE(dynamic_cast<TWipeMask*>(softWipe.get())->TwoLevel());
  EXPECT_EQ(soft.target.GetPixel(0, 1), 0xFFFFFFu);
  EXPECT_EQ(soft.target.GetPixel(3, 1), Grey(Mix8(255, 0, 223)));
  EXPECT_EQ(soft.target.GetPixel(6, 1), Grey(Mix8(255, 0, 31)));
  EXPECT_EQ(soft.target.GetPixel(7, 1), 0u);
  // The vertical blind repeats a slat of param 0 rows down the screen.
  PlainScene v(3, 40, 32, 0, 0xFFFFFF);
  RunTo(3, v.target, v.from, v.to, 390, 100, {});
  for (int y = 0; y < 40; ++y) EXPECT_EQ(v.target.GetPixel(1, y), y % 20 < 5 ? 0xFFFFFFu : 0u) << y;
}

TEST(WipeSamples, CurtainOpensInAStaircase) {
  // Param 0 = 4 on 8 columns: p = ((2 + 4 - 2) x 16 + 1) x t div T = 65 t / T; column x waits
  // for ((x div 4) + (x mod 4)) x 16.
  PlainScene s(8, 1, 32, 0, 0xFFFFFF);
  WipeArguments args;
  args.param0 = 4;
  RunTo(4, s.target, s.from, s.to, 65, 17, args);  // p = 17: order 0 and 16 are open
  const uint32_t expect[8] = {0xFFFFFF, 0xFFFFFF, 0, 0, 0xFFFFFF, 0, 0, 0};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(s.target.GetPixel(x, 0), expect[x]) << x;
}

TEST(WipeSamples, GridGrowsCentredSquaresByDistanceFromTheCorner) {
  // Cells of 80 on 160 x 160: C = R = 2, the far corner at rnd(sqrt 2) = 1, the progress
  // p = (30 + 4 x (1 + 1) - 4) t / T = 34 t / T. At p = 15 the
  // corner cell (k 0) holds a square of 80 x 15 div 30 = 40 at inset 20 of value 15 x 255 div
  // 30 = 127; the others (k = 1, d = 11) one of 29 at inset 25 of value 93.
  PlainScene s(160, 160, 32, 0, 0xFFFFFF);
  auto wipe = RunTo(8, s.target, s.from, s.to, 340, 150);
  const uint32_t c127 = Grey(Mix8(255, 0, 127)), c93 = Grey(Mix8(255, 0, 93));
  struct Sample {
    int x, y;
    uint32_t pixel;
  } samples[] = {{20, 20, c127}, {59, 59, c127},  {19, 20, 0},  {60, 59, 0},
                 {105, 25, c93}, {133, 53, c93},  {104, 25, 0}, {134, 53, 0},
                 {25, 105, c93}, {105, 105, c93}, {135, 135, 0}};
  for (const Sample& p : samples) EXPECT_EQ(s.target.GetPixel(p.x, p.y), p.pixel) << p.x << "," << p.y;
  EXPECT_FALSE(dynamic_cast<TWipeMask*>(wipe.get())->TwoLevel());
  // At the end the far corner's cell is whole (d = 30: side 80 at inset 0, value 255).
  wipe->SetElapsed(340);
  wipe->DrawFrame();
  for (int p : {80, 159}) EXPECT_EQ(s.target.GetPixel(p, p), 0xFFFFFFu) << p;
  // GridH keeps one row of cells (min(80, H) rows) and repeats it.
  PlainScene h(160, 200, 32, 0, 0xFFFFFF);
  auto gridH = RunTo(9, h.target, h.from, h.to, 300, 150);
  EXPECT_EQ(dynamic_cast<TWipeMask*>(gridH.get())->MaskHeight(), 80);
  for (int y : {25, 105, 185}) EXPECT_EQ(h.target.GetPixel(30, y), h.target.GetPixel(30, y % 80)) << y;
}

TEST(WipeSamples, MosaicBlocksAndCrossFade) {
  // T = 1023, t = 300: b = 300, s = 263 - (150 x 15 div 16) = 123, a 7 x 7 picture
  // (16 x 123 shr 8) of `from` with `to` over it at alpha (300 - 256) div 4 = 11, stretched
  // back: target column x comes from small column x x 7 div 64, which sampled column
  // i x 64 div 7 of the pictures.
  WipeScene s(64, 64, 32);
  RunTo(15, s.target, s.from, s.to, 1023, 300);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      int sx = x * 7 / 64 * 64 / 7, sy = y * 7 / 64 * 64 / 7;
      uint32_t f = s.from.GetPixel(sx, sy), t = s.to.GetPixel(sx, sy), expect = 0;
      for (int shift : {0, 8, 16}) expect |= Mix8((t >> shift) & 0xFF, (f >> shift) & 0xFF, 11) << shift;
      ASSERT_EQ(s.target.GetPixel(x, y), expect) << x << "," << y;
    }
}

TEST(WipeSamples, ShadowFollowsTheRulePicture) {
  // A 4 x 1 rule of 0, 64, 128, 255 tiled over 8 x 2. At q = t x 512 div T a pixel of rule
  // value r takes the mask clamp(q + r - 256, 0, 255).
  TestRulePictures rules;
  const uint8_t values[4] = {0, 64, 128, 255};
  rules.Add("rule.bmp", GreyPicture(4, 1, [&](int x, int) { return values[x]; }));
  WipeServices services;
  services.rules = &rules;
  struct Case {
    int32_t t;
    bool reverse;
    uint32_t masks[4];
  } cases[] = {
      {256, false, {0, 64, 128, 255}},  // q = 256: the mask is the rule
      {128, false, {0, 0, 0, 127}},     // q = 128: only the brightest have begun
      {256, true, {255, 191, 127, 0}},  // reversed: the negative rule
      {0, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    PlainScene s(8, 2, 32, 0, 0xFFFFFF);
    WipeArguments args;
    args.ruleName = "rule.bmp";
    args.reverse = c.reverse;
    RunTo(19, s.target, s.from, s.to, 512, c.t, args, services);
    for (int x = 0; x < 8; ++x) {
      uint32_t m = c.masks[x % 4];
      uint32_t expect = m == 0 ? 0 : m == 255 ? 0xFFFFFF : Grey(Mix8(255, 0, m));
      EXPECT_EQ(s.target.GetPixel(x, 1), expect) << "t " << c.t << " x " << x;
    }
  }
  // A name the game does not hold reads as 255 everywhere: the screen fades during the first
  // half (mask q - 1) and shows `to` from the middle on.
  for (const char* name : {"missing.bmp", ""}) {
    PlainScene s(8, 2, 32, 0, 0xFFFFFF);
    WipeArguments args;
    args.ruleName = name;
    RunTo(19, s.target, s.from, s.to, 512, 100, args, services);
    EXPECT_EQ(s.target.GetPixel(5, 1), Grey(Mix8(255, 0, 99)));
    RunTo(19, s.target, s.from, s.to, 512, 256, args, services);
    EXPECT_EQ(s.target.GetPixel(5, 1), 0xFFFFFFu);
  }
}

TEST(WipeSamples, ShadowThroughWhiteAndBlack) {
  // v = clamp(t x 768 div T + r - 256, 0, 511): up to 255 `from` + v, then `to` + 511 - v.
  TestRulePictures rules;
  rules.Add("r", GreyPicture(2, 1, [](int x, int) { return x ? 128 : 0; }));
  WipeServices services;
  services.rules = &rules;
  WipeArguments args;
  args.ruleName = "r";
  PlainScene s(2, 1, 32, 0x102030, 0x405060);
  RunTo(20, s.target, s.from, s.to, 768, 200, args, services);  // v = 72 and 0
  EXPECT_EQ(s.target.GetPixel(1, 0), 0x102030u + Grey(72));
  EXPECT_EQ(s.target.GetPixel(0, 0), 0x102030u);
  RunTo(20, s.target, s.from, s.to, 768, 384, args, services);  // v = 256: `to` + 255 is white
  EXPECT_EQ(s.target.GetPixel(1, 0), 0xFFFFFFu);
  RunTo(20, s.target, s.from, s.to, 768, 500, args, services);  // v = 372: `to` + 139
  EXPECT_EQ(s.target.GetPixel(1, 0), 0xCBDBEBu);
  RunTo(21, s.target, s.from, s.to, 768, 200, args, services);  // black: `from` - 72, at least 0
  EXPECT_EQ(s.target.GetPixel(1, 0), 0x000000u);
}

TEST(WipeSamples, WhiteAndBlackTurnAtTheMiddle) {
  for (int kind : {12, 13}) {
    const uint32_t full = kind == 12 ? 0xFFFFFF : 0;
    PlainScene s(4, 4, 32, 0x336699, 0x996633);
    RunTo(kind, s.target, s.from, s.to, 512, 256, {});  // a = 255: `from` fully shaded
    EXPECT_EQ(s.target.GetPixel(2, 2), full);
    RunTo(kind, s.target, s.from, s.to, 512, 257, {});  // a = 256: `to` fully shaded
    EXPECT_EQ(s.target.GetPixel(2, 2), full);
    RunTo(kind, s.target, s.from, s.to, 511, 16, {});  // a = 16
    EXPECT_EQ(s.target.GetPixel(2, 2), kind == 12 ? 0x4376A9u : 0x235689u);
  }
  // The flash: b = t x 255 div T, `to` + 255 - b.
  PlainScene s(4, 4, 32, 0, 0x102030);
  RunTo(14, s.target, s.from, s.to, 255, 200, {});
  EXPECT_EQ(s.target.GetPixel(0, 0), 0x102030u + Grey(55));
}

TEST(WipeSamples, SpotRingOfLight) {
  // 8 x 8: reach rnd(hypot(4, 4)) = 6, range R = 518. Pixel (0, 0) lies rnd(hypot(3.5, 3.5))
  // = 5 from the centre, pixel (3, 3) rnd(0.71) = 1. With T = R, b = t.
  PlainScene s(8, 8, 32, 0x101010, 0x202020);
  auto wipe = RunTo(18, s.target, s.from, s.to, 518, 105);
  auto* spot = dynamic_cast<TWipeSpot*>(wipe.get());
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->Range(), 518);
  EXPECT_EQ(spot->Distances()[0], 5);
  EXPECT_EQ(spot->Distances()[3 * 8 + 3], 1);
  EXPECT_EQ(s.target.GetPixel(0, 0), 0x101010u + Grey(100));
  EXPECT_EQ(s.target.GetPixel(3, 3), 0x101010u + Grey(104));
  RunTo(18, s.target, s.from, s.to, 518, 300);
  EXPECT_EQ(s.target.GetPixel(0, 0), 0x202020u + Grey(216));
  RunTo(18, s.target, s.from, s.to, 518, 4);
  EXPECT_EQ(s.target.GetPixel(0, 0), 0x101010u);
  // Reversed, the ring closes in: distances count from the corners.
  WipeArguments args;
  args.reverse = true;
  auto reversed = RunTo(18, s.target, s.from, s.to, 518, 0, args);
  EXPECT_EQ(dynamic_cast<TWipeSpot*>(reversed.get())->Distances()[0], 1);
  EXPECT_EQ(dynamic_cast<TWipeSpot*>(reversed.get())->Distances()[3 * 8 + 3], 5);
}

// The distance map exists once the transition is prepared, whether or not anyone set the
// reverse flag.
TEST(WipeSamples, SpotBuildsItsDistancesWhenPrepared) {
  PlainScene s(6, 4, 32, 0, 0xFFFFFF);
  auto wipe = CreateWipe(18, s.target, s.from, s.to);
  wipe->SetDuration(100);
  wipe->Prepare();
  EXPECT_EQ(dynamic_cast<TWipeSpot*>(wipe.get())->Distances().size(), 24u);
  wipe->SetElapsed(99);
  EXPECT_FALSE(wipe->Step());
  EXPECT_EQ(s.target.GetPixel(0, 0), 0xFFFFFFu);  // b = 99 x 516 div 100 = 510, n = 3: `to` + 4
}

TEST(WipeSamples, ScrollSudareAndZoomGeometry) {
  WipeScene s(8, 4, 32);
  RunTo(6, s.target, s.from, s.to, 100, 25);  // a = 2
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(s.target.GetPixel(x, 1), x < 6 ? s.from.GetPixel(x + 2, 1) : s.to.GetPixel(x - 6, 1)) << x;
  RunTo(16, s.target, s.from, s.to, 15, 3);  // p = 3: `from` column 3 over 0..3
  for (int x = 0; x < 8; ++x) EXPECT_EQ(s.target.GetPixel(x, 2), s.from.GetPixel(x < 4 ? 3 : x, 2)) << x;
  RunTo(16, s.target, s.from, s.to, 15, 10);  // p = 10: `to`, p = 16 - 10 - 1 = 5
  for (int x = 0; x < 8; ++x) EXPECT_EQ(s.target.GetPixel(x, 2), s.to.GetPixel(x < 6 ? 5 : x, 2)) << x;
  // Half-way the zoom shows one pixel of `to` at (param 0, param 1) over the whole screen.
  WipeArguments args;
  args.param0 = 5, args.param1 = 2;
  RunTo(30, s.target, s.from, s.to, 100, 50, args);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(s.target.GetPixel(x, y), s.to.GetPixel(5, 2));
}

TEST(WipeSamples, TwistSlatsTurnOnEdge) {
  // At t = T / 3 the first row stands on edge (phi = pi / 2, width 0): black; the last row has
  // phi = pi/2 - (3/4) pi/2 > 0 and shows `from` squeezed, black at its ends.
  PlainScene s(40, 4, 32, 0x808080, 0x404040);
  RunTo(27, s.target, s.from, s.to, 300, 100);
  for (int x = 0; x < 40; ++x) EXPECT_EQ(s.target.GetPixel(x, 0), 0u) << x;
  // Row 3: phi = pi/2 - 3pi/8 = pi/8, width rnd(cos(pi/8) x 40) = 37 centred at 1.
  EXPECT_EQ(s.target.GetPixel(0, 3), 0u);
  EXPECT_EQ(s.target.GetPixel(1, 3), 0x808080u);
  EXPECT_EQ(s.target.GetPixel(37, 3), 0x808080u);
  EXPECT_EQ(s.target.GetPixel(38, 3), 0u);
  // At t = 0.9 T the first rows are done and show `to`.
  RunTo(27, s.target, s.from, s.to, 300, 270);
  EXPECT_EQ(s.target.GetPixel(20, 0), 0x404040u);
}

TEST(WipeSamples, CrackTilesFallInTheirOwnTime) {
  // H = 600: 5e^2 - 1500e reaches 600 000 first at e = 528 (527 gives 598 145).
  PlainScene s(200, 600, 32, 0x111111, 0x222222);
  WipeArguments args;
  args.param0 = 4;  // tiles are at least 16 pixels
  auto wipe = RunTo(29, s.target, s.from, s.to, 1000, 0, args);
  auto* crack = dynamic_cast<TWipeCrack*>(wipe.get());
  ASSERT_NE(crack, nullptr);
  EXPECT_EQ(crack->FallTime(), 528);
  EXPECT_EQ(crack->TileSide(), 16);
  EXPECT_EQ(crack->Tiles().size(), 13u * 38u);
  EXPECT_EQ(crack->Tiles()[5].start, 15);
  for (const TWipeCrackDraw& tile : crack->Tiles()) EXPECT_TRUE(tile.drift >= -100 && tile.drift < 100);
  wipe->SetParam(1, -7);
  EXPECT_EQ(wipe->GetParam(1), 0);
  EXPECT_EQ(crack->Tiles()[5].start, 0);
}

TEST(WipeSamples, DitherTurnsCellsOfARepeatedTile) {
  // 128 x 64: n = t x 4096 div T cells of the 64 x 64 tile, twice across.
  PlainScene s(128, 70, 32, 0, 0xFFFFFF);
  RunTo(11, s.target, s.from, s.to, 4096, 1000);
  int turned = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      turned += s.target.GetPixel(x, y) != 0;
      ASSERT_EQ(s.target.GetPixel(x, y), s.target.GetPixel(x + 64, y));
    }
  EXPECT_EQ(turned, 1000);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(s.target.GetPixel(x, 65), s.target.GetPixel(x, 1));
}

TEST(WipeSamples, SectorsAndCircle) {
  // A quarter of the clock hand's turn from 12 o'clock covers the top-right quarter.
  PlainScene s(64, 64, 32, 0, 0xFFFFFF);
  RunTo(31, s.target, s.from, s.to, 1000, 250);
  EXPECT_EQ(s.target.GetPixel(63, 0), 0xFFFFFFu);
  EXPECT_EQ(s.target.GetPixel(32, 31), 0xFFFFFFu);
  EXPECT_EQ(s.target.GetPixel(31, 0), 0u);
  EXPECT_EQ(s.target.GetPixel(63, 32), 0u);
  // A fan from 90 degrees, half-way: a half turn around 3 o'clock, the right half.
  WipeArguments args;
  args.param0 = 90;
  RunTo(34, s.target, s.from, s.to, 1000, 500, args);
  for (int y : {0, 31, 63}) {
    EXPECT_EQ(s.target.GetPixel(32, y), 0xFFFFFFu) << y;
    EXPECT_EQ(s.target.GetPixel(31, y), 0u) << y;
  }
  // Two fans from 0 degrees, half-way: quarter turns around 12 and 6 o'clock.
  RunTo(35, s.target, s.from, s.to, 1000, 500);
  EXPECT_EQ(s.target.GetPixel(32, 0), 0xFFFFFFu);
  EXPECT_EQ(s.target.GetPixel(31, 63), 0xFFFFFFu);
  EXPECT_EQ(s.target.GetPixel(0, 32), 0u);
  // The circle: radius rnd(hypot(32, 32) x 1/4) = 11 around (32, 32).
  RunTo(36, s.target, s.from, s.to, 1000, 250);
  EXPECT_EQ(s.target.GetPixel(42, 32), 0xFFFFFFu);  // centre distance 10.5
  EXPECT_EQ(s.target.GetPixel(43, 32), 0u);         // 11.5
}

TEST(WipeSamples, BlockOrders) {
  // A 40 x 30 spiral of 10-pixel blocks: 4 along the top, 2 down the right, 3 back along the
  // bottom, 1 up the left, then the inner row of 2.
  PlainScene s(40, 30, 32, 0, 0xFFFFFF);
  WipeArguments args;
  args.param0 = 5;  // blocks are at least 10 pixels
  auto wipe = RunTo(37, s.target, s.from, s.to, 1000, 0, args);
  auto* coil = dynamic_cast<TWipeBlockBase*>(wipe.get());
  ASSERT_NE(coil, nullptr);
  EXPECT_EQ(coil->BlockSide(), 10);
  const std::vector<TRect> spiral = {{0, 0, 10, 10},   {10, 0, 20, 10},  {20, 0, 30, 10},  {30, 0, 40, 10},
                                     {30, 10, 40, 20}, {30, 20, 40, 30}, {20, 20, 30, 30}, {10, 20, 20, 30},
                                     {0, 20, 10, 30},  {0, 10, 10, 20},  {10, 10, 20, 20}, {20, 10, 30, 20}};
  EXPECT_EQ(coil->Blocks(), spiral);
  wipe->SetElapsed(500);  // blocks 0..(12 - 1) x 500 div 1000 = 5
  wipe->Step();
  EXPECT_EQ(s.target.GetPixel(35, 25), 0xFFFFFFu);
  EXPECT_EQ(s.target.GetPixel(25, 25), 0u);
  // Reversed, from the inner end: blocks 11 x 500 div 1000 = 5 .. 11.
  args.reverse = true;
  RunTo(37, s.target, s.from, s.to, 1000, 500, args);
  EXPECT_EQ(s.target.GetPixel(35, 25), 0xFFFFFFu);
  EXPECT_EQ(s.target.GetPixel(35, 15), 0u);
  EXPECT_EQ(s.target.GetPixel(15, 15), 0xFFFFFFu);
  // Random blocks: the same seed gives the same order, another seed another.
  SystemRandom a(7), b(7), c(8);
  std::vector<std::vector<TRect>> orders;
  for (SystemRandom* r : {&a, &b, &c}) {
    WipeServices services;
    services.random = r;
    auto random = RunTo(38, s.target, s.from, s.to, 1000, 0, args, services);
    orders.push_back(dynamic_cast<TWipeBlockBase*>(random.get())->Blocks());
  }
  EXPECT_EQ(orders[0], orders[1]);
  EXPECT_NE(orders[0], orders[2]);
  EXPECT_EQ(orders[0].size(), 12u);
}

TEST(WipeSamples, RippleProfileHasFourTeeth) {
  PlainScene s(64, 64, 32, 0, 0xFFFFFF);
  auto wipe = RunTo(24, s.target, s.from, s.to, 1000, 0);
  // L = min(32, 32) x 2 div 3 = 21, teeth of 21 div 4 = 5 entries rising to param 0 = 5.
  const std::vector<int32_t> expect = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0};
  EXPECT_EQ(dynamic_cast<TWipeRipple*>(wipe.get())->Profile(), expect);
  wipe->SetParam(0, 10);
  EXPECT_EQ(dynamic_cast<TWipeRipple*>(wipe.get())->Profile()[4], 8);
  // Smaller than 12 pixels the teeth would be empty: a flat profile instead.
  PlainScene tiny(10, 40, 32, 0, 0xFFFFFF);
  auto flat = RunTo(24, tiny.target, tiny.from, tiny.to, 1000, 500);
  for (int32_t v : dynamic_cast<TWipeRipple*>(flat.get())->Profile()) EXPECT_EQ(v, 0);
}

TEST(WipeSamples, RippleDisplacesTheRingOutwards) {
  // 64 x 64: D = rnd(hypot(32, 32)) + L = 45 + 21, so with T = 66 the ring's front p = t.
  // Pixel (42, 32) lies rnd(hypot(10.5, 0.5)) = 11 from the centre; at t = 23 its k = 11 +
  // 20 - 23 = 8 takes profile 3, so it shows `to` 14 out along its direction: 14 x 10.5 /
  // 10.51 = 13.98, column 32 + 13, and its mirror (21, 32) column 31 - 13.
  WipeScene s(64, 64, 32);
  s.to = PatternSurface(64, 64, 32, [](int x, int y) { return static_cast<uint32_t>(y * 256 + x); });
  RunTo(24, s.target, s.from, s.to, 66, 23);
  EXPECT_EQ(s.target.GetPixel(42, 32), 32u * 256 + 45);
  EXPECT_EQ(s.target.GetPixel(21, 32), 32u * 256 + 18);
  EXPECT_EQ(s.target.GetPixel(42, 31), 31u * 256 + 45);
  EXPECT_EQ(s.target.GetPixel(33, 32), 32u * 256 + 33);           // n = 1 < p - 20: `to` in place
  EXPECT_EQ(s.target.GetPixel(60, 32), s.from.GetPixel(60, 32));  // n = 28 > p: `from`
}

// The blurred pictures are made when first shown, so `to` as composed after the flip began
// (components created in the same frame as the flip) is the one that appears.
TEST(WipeSamples, BlurShowsTheNewPictureAsItIsWhenItAppears) {
  PlainScene s(40, 40, 32, 0x202020, 0x000000);
  auto wipe = RunTo(25, s.target, s.from, s.to, 639, 10);
  s.to.Fill(0x303030);
  wipe->SetElapsed(638);  // b = 638: `to`, then blurred `to` at alpha 1
  wipe->Step();
  EXPECT_EQ(s.target.GetPixel(20, 20), 0x303030u);
  wipe->SetElapsed(340);  // b = 340: blurred `to` + (383 - 340) x 4 = 172
  wipe->Step();
  EXPECT_EQ(s.target.GetPixel(20, 20), 0xDCDCDCu);
}

}  // namespace
}  // namespace vorn
