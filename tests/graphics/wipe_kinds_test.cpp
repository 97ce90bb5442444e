// Every transition kind through the same questions: the class and default parameters the
// factory makes, the frame at time 0, the end (Step at the full duration draws nothing, the
// formula there lands on the new picture), reverse as a mirror of the forward run, tiny and
// empty screens, and extreme parameters and times.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "graphics/wipe.h"
#include "graphics/wipe_shapes.h"
#include "support/wipe_scene.h"

namespace vorn {
namespace {

using testing::FirstDifference;
using testing::Mirror;
using testing::Mirrored;
using testing::WipeScene;

struct KindRow {
  int kind;
  const char* name;
  int32_t param0, param1;  // as stored after the defaults went through SetParam
};

// Mask kinds keep param 0 at 2 and param 1 at 1 or more; blinds and curtains at 1 or more.
const KindRow kKinds[] = {
    {1, "TWipeFade", 0, 0},        {2, "TWipeBlindH", 20, 1},       {3, "TWipeBlindV", 20, 1},
    {4, "TWipeCurtainH", 30, 1},   {5, "TWipeCurtainV", 30, 1},     {6, "TWipeScrollH", 0, 0},
    {7, "TWipeScrollV", 0, 0},     {8, "TWipeGrid", 80, 30},        {9, "TWipeGridH", 80, 30},
    {10, "TWipeGridV", 80, 30},    {11, "TWipeDither", 2, 1},       {12, "TWipeWhite", 0, 0},
    {13, "TWipeBlack", 0, 0},      {14, "TWipeFlash", 0, 0},        {15, "TWipeMosaic", 0, 0},
    {16, "TWipeSudareH", 0, 0},    {17, "TWipeSudareV", 0, 0},      {18, "TWipeSpot", 0, 0},
    {19, "TWipeShadow", 2, 1},     {20, "TWipeShadowWhite", 0, 0},  {21, "TWipeShadowBlack", 0, 0},
    {22, "TWipeSmall", 0, 0},      {23, "TWipeBig", 0, 0},          {24, "TWipeRipple", 5, 0},
    {25, "TWipeBlurWhite", 0, 0},  {26, "TWipeBlurBlack", 0, 0},    {27, "TWipeTwistH", 0, 0},
    {28, "TWipeTwistV", 0, 0},     {29, "TWipeCrack", 64, 3},       {30, "TWipeZoomin", 0, 0},
    {31, "TWipeClockhand", 2, 1},  {32, "TWipeRubberH", 0, 0},      {33, "TWipeRubberV", 0, 0},
    {34, "TWipeFan", 2, 1},        {35, "TWipeWFan", 2, 1},         {36, "TWipeCircle", 2, 1},
    {37, "TWipeBlockCoil", 60, 1}, {38, "TWipeBlockRandom", 60, 1},
};

constexpr int kDepths[] = {32, 16, 15};

std::unique_ptr<TCustomWipe> Start(int kind, WipeScene& s, int32_t duration, bool reverse = false) {
  WipeArguments args;
  args.duration = duration;
  args.reverse = reverse;
  return StartWipe(kind, s.target, s.from, s.to, args);
}

void DrawAt(TCustomWipe& wipe, int32_t t) {
  wipe.SetElapsed(t);
  wipe.DrawFrame();
}

TEST(WipeKinds, FactoryMakesEachKindWithItsDefaults) {
  ASSERT_EQ(std::size(kKinds), static_cast<size_t>(kWipeKindCount));
  WipeScene s(32, 24, 32);
  for (const KindRow& row : kKinds) {
    SCOPED_TRACE(row.name);
    auto wipe = CreateWipe(row.kind, s.target, s.from, s.to);
    ASSERT_NE(wipe, nullptr);
    EXPECT_STREQ(wipe->ClassName(), row.name);
    EXPECT_EQ(wipe->GetParam(0), row.param0);
    EXPECT_EQ(wipe->GetParam(1), row.param1);
    EXPECT_EQ(wipe->GetParam(2), 0);
    EXPECT_FALSE(wipe->Prepared());
  }
  for (int kind : {0, -1, 39, 1000, INT_MIN})
    EXPECT_EQ(CreateWipe(kind, s.target, s.from, s.to), nullptr) << kind;
  WipeArguments args;
  EXPECT_EQ(StartWipe(39, s.target, s.from, s.to, args), nullptr);
}

// Kinds whose frame at time 0 is not simply `from`; their own checks are below.
const std::set<int> kOwnStart = {14, 15, 22, 37, 38};

TEST(WipeKinds, TimeZeroShowsTheOldPicture) {
  for (int bits : kDepths)
    for (const KindRow& row : kKinds) {
      if (kOwnStart.count(row.kind)) continue;
      for (bool reverse : {false, true}) {
        SCOPED_TRACE(std::string(row.name) + " bits " + std::to_string(bits) + (reverse ? " reversed" : ""));
        WipeScene s(40, 30, bits);
        auto wipe = Start(row.kind, s, 1000, reverse);
        EXPECT_FALSE(wipe->Step());
        EXPECT_EQ(FirstDifference(s.target, s.from), "");
        EXPECT_EQ(wipe->RedrawRect(), s.target.Bounds());
      }
    }
}

TEST(WipeKinds, TimeZeroOfKindsWithTheirOwnStart) {
  for (int bits : kDepths) {
    SCOPED_TRACE(bits);
    const uint32_t white = bits == 32 ? 0xFFFFFF : bits == 16 ? 0xFFFF : 0x7FFF;
    {  // Flash starts white.
      WipeScene s(16, 8, bits);
      Start(14, s, 1000)->Step();
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(s.target.GetPixel(x, y), white) << x << "," << y;
    }
    {  // Mosaic starts with `from` in blocks of four (s = 263: 16 x 263 shr 8 = 16 of 64).
      WipeScene s(64, 64, bits);
      Start(15, s, 1000)->Step();
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
          ASSERT_EQ(s.target.GetPixel(x, y), s.from.GetPixel(x / 4 * 4, y / 4 * 4));
    }
    {  // Small draws `from` over `to`, at zoom and opacity rnd(255 x 99 / 100) = 252.
      WipeScene s(64, 48, bits);
      Start(22, s, 100)->Step();
      EXPECT_EQ(s.target.GetPixel(0, 0), s.to.GetPixel(0, 0));  // the shrunk picture leaves the corner
      TDIBX expect = testing::PatternSurface(1, 1, bits, [&](int, int) { return s.to.GetPixel(32, 24); });
      TDIBX src = testing::PatternSurface(1, 1, bits, [&](int, int) { return s.from.GetPixel(32, 24); });
      expect.DrawTranslucent(0, 0, 252, false, false, false, src.Bounds(), src);
      EXPECT_EQ(s.target.GetPixel(32, 24), expect.GetPixel(0, 0));
    }
    {  // The block kinds start with their first block (side min(60, 48) = 48).
      WipeScene s(64, 48, bits);
      Start(37, s, 1000)->Step();
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
          ASSERT_EQ(s.target.GetPixel(x, y), (x < 48 ? s.to : s.from).GetPixel(x, y)) << x << "," << y;
      WipeScene r(64, 48, bits);
      auto random = Start(38, r, 1000);
      random->Step();
      auto* blocks = dynamic_cast<TWipeBlockBase*>(random.get());
      ASSERT_NE(blocks, nullptr);
      const TRect first = blocks->Blocks().front();
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
          bool in = x >= first.left && x < first.right && y >= first.top && y < first.bottom;
          ASSERT_EQ(r.target.GetPixel(x, y), (in ? r.to : r.from).GetPixel(x, y)) << x << "," << y;
        }
    }
  }
}

// Kinds whose formula at the full duration is not exactly the new picture: the mosaic stays
// in blocks of four and Big's `to` is at zoom 255/256.
const std::set<int> kEndsOwnWay = {15, 23};

TEST(WipeKinds, TheEndDrawsNothingAndTheFormulaEndsOnTheNewPicture) {
  for (int bits : kDepths)
    for (const KindRow& row : kKinds)
      for (bool reverse : {false, true}) {
        SCOPED_TRACE(std::string(row.name) + " bits " + std::to_string(bits) + (reverse ? " reversed" : ""));
        WipeScene s(40, 30, bits);
        auto wipe = Start(row.kind, s, 700, reverse);
        for (int32_t t : {0, 350, 699}) {
          wipe->SetElapsed(t);
          ASSERT_FALSE(wipe->Step());
        }
        TDIBX before = testing::CopyOf(s.target);
        for (int32_t t : {700, 701, INT_MAX}) {
          wipe->SetElapsed(t);
          EXPECT_TRUE(wipe->Step());
          EXPECT_EQ(FirstDifference(s.target, before), "") << "Step at " << t << " drew";
        }
        wipe->SetElapsed(700);
        wipe->DrawFrame();
        if (!kEndsOwnWay.count(row.kind)) {
          EXPECT_EQ(FirstDifference(s.target, s.to), "");
        }
      }
}

TEST(WipeKinds, OwnEndsOfMosaicAndBig) {
  WipeScene s(64, 64, 32);
  auto mosaic = Start(15, s, 1000);
  DrawAt(*mosaic, 1000);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(s.target.GetPixel(x, y), s.to.GetPixel(x / 4 * 4, y / 4 * 4));
  auto big = Start(23, s, 1000);
  DrawAt(*big, 1000);
  EXPECT_EQ(s.target.GetPixel(32, 32), s.to.GetPixel(32, 32));
  EXPECT_EQ(s.target.GetPixel(0, 0), s.from.GetPixel(0, 0));
}

TEST(WipeKinds, ADurationOfZeroOrLessFinishesAtOnce) {
  for (const KindRow& row : kKinds)
    for (int32_t duration : {0, -1, INT_MIN}) {
      SCOPED_TRACE(std::string(row.name) + " " + std::to_string(duration));
      WipeScene s(20, 10, 32);
      TDIBX before = testing::CopyOf(s.target);
      auto wipe = Start(row.kind, s, duration);
      for (int32_t t : {INT_MIN, -5, 0}) {
        wipe->SetElapsed(t);
        EXPECT_TRUE(wipe->Step());
      }
      EXPECT_EQ(FirstDifference(s.target, before), "");
      // Drawn anyway, the frame is the end of the formula, not a division by zero.
      wipe->DrawFrame();
    }
}

// Every kind on screens smaller than any of them assumes (cells, blocks and tiles of 10 to 80
// pixels, the ripple's teeth of a twelfth of the screen), at every time, both ways.
TEST(WipeKinds, TinyAndEmptyScreensRunEveryKind) {
  const std::pair<int, int> sizes[] = {{0, 0}, {0, 5}, {5, 0}, {1, 1},  {1, 7},
                                       {7, 1}, {2, 3}, {9, 9}, {11, 13}};
  for (auto [w, h] : sizes)
    for (const KindRow& row : kKinds)
      for (bool reverse : {false, true}) {
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(w) + "x" + std::to_string(h));
        WipeScene s(w, h, 16);
        auto wipe = Start(row.kind, s, 97, reverse);
        for (int32_t t = -1; t <= 98; t += 3) {
          wipe->SetElapsed(t);
          wipe->Step();
        }
        DrawAt(*wipe, 97);
        if (!kEndsOwnWay.count(row.kind)) {
          EXPECT_EQ(FirstDifference(s.target, s.to), "");
        }
      }
}

// Parameters and times at the ends of their 32-bit range: no product may overflow, no mask or
// table may grow with a parameter beyond the screen, and the last frame is still drawn.
TEST(WipeKinds, ExtremeParametersAndTimes) {
  for (const KindRow& row : kKinds)
    for (int32_t value : {INT_MAX, INT_MIN, -1}) {
      SCOPED_TRACE(std::string(row.name) + " " + std::to_string(value));
      WipeScene s(24, 18, 32);
      WipeArguments args;
      args.duration = INT_MAX;
      args.param0 = value;
      args.param1 = value;
      auto wipe = StartWipe(row.kind, s.target, s.from, s.to, args);
      for (int32_t t : {0, 1, INT_MAX / 3, INT_MAX / 2, INT_MAX - 1}) {
        wipe->SetElapsed(t);
        EXPECT_FALSE(wipe->Step());
      }
      if (auto* mask = dynamic_cast<TWipeMask*>(wipe.get())) {
        EXPECT_LE(mask->Mask().Height(), 64);
      }
    }
}

// Pictures smaller than the screen, and screens of a palette depth, which no kind draws
// natively: every kind runs through every time without reading past an edge.
TEST(WipeKinds, SmallerPicturesAndPaletteScreens) {
  for (const KindRow& row : kKinds)
    for (int bits : {32, 8}) {
      SCOPED_TRACE(std::string(row.name) + " " + std::to_string(bits));
      WipeScene s(40, 30, bits);
      s.from.SetSize(17, 30, bits);
      s.to.SetSize(40, 9, bits);
      auto wipe = Start(row.kind, s, 300);
      for (int32_t t = 0; t <= 300; t += 7) {
        wipe->SetElapsed(t);
        wipe->Step();
      }
    }
}

TEST(WipeKinds, StepPreparesATransitionNobodyPrepared) {
  for (const KindRow& row : kKinds) {
    SCOPED_TRACE(row.name);
    WipeScene s(30, 20, 32);
    auto wipe = CreateWipe(row.kind, s.target, s.from, s.to);
    wipe->SetDuration(100);
    wipe->SetElapsed(100);
    wipe->DrawFrame();
    EXPECT_TRUE(wipe->Prepared());
    if (!kEndsOwnWay.count(row.kind)) {
      EXPECT_EQ(FirstDifference(s.target, s.to), "");
    }
  }
}

TEST(WipeKinds, ATargetThatChangesSizeIsPreparedAgain) {
  for (const KindRow& row : kKinds) {
    SCOPED_TRACE(row.name);
    WipeScene s(30, 20, 32);
    auto wipe = Start(row.kind, s, 100);
    DrawAt(*wipe, 50);
    WipeScene bigger(50, 40, 32);
    s.target.SetSize(50, 40, 32);
    s.from.SetSize(50, 40, 32);
    s.from.Assign(bigger.from);
    s.to.SetSize(50, 40, 32);
    s.to.Assign(bigger.to);
    DrawAt(*wipe, 100);
    if (!kEndsOwnWay.count(row.kind)) {
      EXPECT_EQ(FirstDifference(s.target, s.to), "");
    }
  }
}

// Reversed, these kinds run as the mirror image of their forward run: pictures mirrored in,
// frames mirrored out, at every sampled time. The grids are compared cell by cell (which
// cells have begun to turn): a square centred in a cell with an odd margin sits one pixel
// off its mirror image.
struct MirrorRow {
  int kind;
  Mirror how;
  int32_t param0;  // 0: the default
  bool cells;
};

// Per 8 x 8 cell: does the frame differ from `from` anywhere in it.
std::vector<bool> StartedCells(const TDIBX& frame, const TDIBX& from) {
  std::vector<bool> out;
  for (int cy = 0; cy < frame.Height(); cy += 8)
    for (int cx = 0; cx < frame.Width(); cx += 8) {
      bool started = false;
      for (int y = cy; y < cy + 8; ++y)
        for (int x = cx; x < cx + 8; ++x) started = started || frame.GetPixel(x, y) != from.GetPixel(x, y);
      out.push_back(started);
    }
  return out;
}

TEST(WipeKinds, ReverseMirrorsTheForwardRun) {
  // Sizes are multiples of the slat and cell sizes the rows use.
  const MirrorRow rows[] = {
      {2, Mirror::kHorizontal, 8, false},  {3, Mirror::kVertical, 8, false},
      {4, Mirror::kHorizontal, 8, false},  {5, Mirror::kVertical, 8, false},
      {6, Mirror::kHorizontal, 0, false},  {7, Mirror::kVertical, 0, false},
      {8, Mirror::kBoth, 8, true},         {9, Mirror::kHorizontal, 8, true},
      {10, Mirror::kVertical, 8, true},    {16, Mirror::kHorizontal, 0, false},
      {17, Mirror::kVertical, 0, false},   {27, Mirror::kVertical, 0, false},
      {28, Mirror::kHorizontal, 0, false}, {31, Mirror::kHorizontal, 0, false},
  };
  for (int bits : {32, 16})
    for (const MirrorRow& row : rows) {
      SCOPED_TRACE(std::to_string(row.kind) + " bits " + std::to_string(bits));
      WipeScene fwd(48, 32, bits), rev(48, 32, bits);
      rev.from = Mirrored(fwd.from, row.how);
      rev.to = Mirrored(fwd.to, row.how);
      WipeArguments args;
      args.duration = 1000;
      if (row.param0) args.param0 = row.param0;
      auto a = StartWipe(row.kind, fwd.target, fwd.from, fwd.to, args);
      args.reverse = true;
      auto b = StartWipe(row.kind, rev.target, rev.from, rev.to, args);
      for (int32_t t : {0, 90, 250, 333, 500, 640, 777, 901, 999}) {
        DrawAt(*a, t);
        DrawAt(*b, t);
        TDIBX mirrored = Mirrored(fwd.target, row.how);
        if (row.cells)
          ASSERT_EQ(StartedCells(mirrored, rev.from), StartedCells(rev.target, rev.from)) << "t " << t;
        else
          ASSERT_EQ(FirstDifference(mirrored, rev.target), "") << "t " << t;
      }
    }
}

// The circle reversed is the forward circle run backwards with the pictures exchanged.
TEST(WipeKinds, ReversedCircleRunsTheForwardOneBackwards) {
  WipeScene fwd(40, 30, 32), rev(40, 30, 32);
  std::swap(fwd.from, fwd.to);
  auto a = Start(36, fwd, 1000);
  auto b = Start(36, rev, 1000, true);
  for (int32_t t : {0, 100, 371, 500, 850, 999}) {
    DrawAt(*a, 1000 - t);
    DrawAt(*b, t);
    ASSERT_EQ(FirstDifference(fwd.target, rev.target), "") << t;
  }
}

}  // namespace
}  // namespace vorn
