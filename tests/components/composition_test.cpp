// Composition by dirty rectangles: on random scenes changed at random over many frames, the
// frame painted from the dirty rectangles is exactly the frame a full repaint gives, for the
// shown base and the one prepared off screen; also inside a cinema's own list.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "components/vorn_base_list.h"
#include "components/vorn_cabinet.h"
#include "support/test_components.h"

namespace vorn {
namespace {

using test::TestBox;
using test::TestPicture;

std::vector<uint32_t> Pixels(const TCustomDIBX& s) {
  std::vector<uint32_t> out(static_cast<size_t>(s.Width()) * s.Height());
  for (int y = 0; y < s.Height(); ++y) std::memcpy(&out[static_cast<size_t>(y) * s.Width()], s.RowAddress(y), s.Width() * 4u);
  return out;
}

// Where two frames first differ, or "" when they are the same.
std::string FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) {
      char text[96];
      std::snprintf(text, sizeof text, "(%d, %d): dirty %06X, full %06X", static_cast<int>(i % width),
                    static_cast<int>(i / width), a[i], b[i]);
      return text;
    }
  return "";
}

// Paints the current frame by dirty rectangles, then repaints everything over garbage and
// compares both bases' pictures; leaves the full repaint in place and the dirty lists empty.
void ExpectDirtyEqualsFull(TVornBaseList& list, const std::string& where) {
  list.Compose();
  const std::vector<uint32_t> shown = Pixels(list.Composed());
  const std::vector<uint32_t> other = Pixels(list.OtherBase().Surface());
  list.ClearDirty();
  // The full repaint starts from garbage: every pixel must come from the scene.
  static uint32_t garbage = 0x123456;
  garbage = garbage * 1664525u + 1013904223u;
  list.Composed().Fill(garbage & 0xFFFFFF);
  list.OtherBase().Surface().Fill((garbage >> 8) & 0xFFFFFF);
  list.Base(0).MarkAllDirty();
  list.Base(1).MarkAllDirty();
  list.Compose();
  list.ClearDirty();
  EXPECT_EQ(FirstDifference(shown, Pixels(list.Composed()), list.Width()), "") << where << ", shown base";
  EXPECT_EQ(FirstDifference(other, Pixels(list.OtherBase().Surface()), list.Width()), "") << where << ", other base";
}

class RandomScene {
 public:
  RandomScene(TVornBaseList& list, uint32_t seed) : list_(list), rng_(seed) {}

  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  int32_t Coord() { return Pick(200) - 30; }

  std::vector<TVornControl*> Controls() {
    std::vector<TVornControl*> out;
    for (int i = 0; i < list_.ObjectCount(); ++i)
      if (TVornControl* c = list_.Object(i)->AsControl(); c && !c->IsMarkedForDeletion()) out.push_back(c);
    return out;
  }

  TVornControl* AnyParent() {
    std::vector<TVornControl*> all = Controls();
    const int n = Pick(static_cast<int>(all.size()) + 3);
    if (n < static_cast<int>(all.size())) return all[static_cast<size_t>(n)];
    return n == static_cast<int>(all.size()) ? &list_.OtherBase() : &list_.CurrentBase();
  }

  void Create() {
    TVornControl* c;
    if (Pick(2) == 0) {
      TestBox* box = list_.Create<TestBox>();
      box->alpha = Pick(3) == 0 ? 100 + Pick(100) : 255;
      box->SetColor(Pick(8) == 0 ? -1 : static_cast<int32_t>(rng_() & 0xFFFFFF));
      c = box;
    } else {
      TestPicture* pic = list_.Create<TestPicture>();
      const bool keyed = Pick(3) != 0;  // some are opaque
      if (Pick(5) == 0) {
        // A large picture over (or under) much of the scene.
        pic->SetPicture(100 + Pick(60), 80 + Pick(40), rng_(), keyed);
        pic->SetParent(AnyParent());
        pic->SetBounds(Pick(20) - 10, Pick(20) - 10, pic->Width() - Pick(10), pic->Height() - Pick(10));
        pic->SetPriority(Pick(3) - 1);
        return;
      }
      pic->SetPicture(4 + Pick(40), 4 + Pick(40), rng_(), keyed);
      c = pic;
    }
    c->SetParent(AnyParent());
    c->SetBounds(Coord(), Coord(), 1 + Pick(70), 1 + Pick(70));
  }

  void Change() {
    std::vector<TVornControl*> all = Controls();
    if (all.empty() || Pick(10) == 0) {
      Create();
      return;
    }
    TVornControl* c = all[static_cast<size_t>(Pick(static_cast<int>(all.size())))];
    switch (Pick(18)) {
      case 0: c->SetBounds(Coord(), Coord(), c->Width(), c->Height()); break;
      case 1: c->SetBounds(c->Left(), c->Top(), Pick(80), Pick(80)); break;
      case 2: c->SetVisible(!c->Visible()); break;
      case 3: c->SetPriority(Pick(5) - 2); break;
      case 4: c->SetOrder(Pick(3)); break;
      case 5: c->SetParent(AnyParent()); break;
      case 6: c->ClearName(); break;  // deleted: freed by the update pass
      case 7: list_.FreeObject(c); break;
      case 8: c->SetClip(Pick(20) - 5, Pick(20) - 5, Pick(40) - 5, Pick(40) - 5); break;
      case 9: c->SetOffset(Pick(20) - 10, Pick(20) - 10); break;
      case 10: c->SetPlus(Pick(20) - 10, Pick(20) - 10); break;
      case 11: c->SetPropInt(PR_ZOOMX, 128 + Pick(400)); break;
      case 12: c->SetPropBool(PR_FLIPH, Pick(2) == 0); break;
      case 13: c->SetPropInt(PR_SCROLLY, Pick(30) - 15); break;
      case 14: c->SetPosZoomed(!c->PosZoomed()); break;
      case 15: c->SetName(Pick(2) ? "same" : "other"); break;  // clashes rename or re-sort
      case 16: c->SetColor(static_cast<int32_t>(rng_() & 0xFFFFFF)); break;
      case 17: c->SetHighlight(!c->Highlight()); break;
    }
  }

 private:
  TVornBaseList& list_;
  std::mt19937 rng_;
};

TEST(CompositionTest, DirtyRectanglesGiveExactlyTheFullRepaintOnRandomScenes) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    EngineState state;
    TVornBaseList list(state);
    list.SetSize(160, 120);
    list.Base(0).SetColor(0x203040);
    list.Base(1).SetColor(0x405060);
    RandomScene scene(list, seed);
    for (int i = 0; i < 12; ++i) scene.Create();
    ExpectDirtyEqualsFull(list, "seed " + std::to_string(seed) + " start");
    for (int frame = 1; frame <= 60; ++frame) {
      const int changes = 1 + scene.Pick(6);
      for (int k = 0; k < changes; ++k) scene.Change();
      if (scene.Pick(25) == 0) list.Flip(list.CurrentIndex() ^ 1, 0, {}, true);
      if (scene.Pick(30) == 0) list.CurrentBase().SetColor(static_cast<int32_t>(scene.Pick(0xFFFFFF)));
      list.UpdateComponents();
      ExpectDirtyEqualsFull(list, "seed " + std::to_string(seed) + " frame " + std::to_string(frame));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(CompositionTest, OnlyTheDirtyAreaIsRepainted) {
  EngineState state;
  TVornBaseList list(state);
  list.SetSize(100, 100);
  list.Compose();
  list.ClearDirty();
  TestBox* box = test::AddBox(list, "b", 10, 10, 20, 20, 0x00FF00);
  list.Compose();
  list.ClearDirty();
  box->SetColor(0x0000FF);
  EXPECT_EQ(list.CurrentBase().Dirty().Rects(), std::vector<TRect>{(TRect{10, 10, 30, 30})});
  // A pixel outside the dirty area is left alone (marked here to see it).
  list.Composed().SetPixel(90, 90, 0x123456);
  list.Compose();
  EXPECT_EQ(list.Composed().GetPixel(15, 15), 0xFF0000u);
  EXPECT_EQ(list.Composed().GetPixel(90, 90), 0x123456u);
  list.ClearDirty();
  // Moving far away dirties the old and the new place; the old shows the base again.
  box->SetBounds(60, 10, 20, 20);
  EXPECT_EQ(list.CurrentBase().Dirty().Count(), 2);
  list.Compose();
  EXPECT_EQ(list.Composed().GetPixel(15, 15), 0u);
  EXPECT_EQ(list.Composed().GetPixel(65, 15), 0xFF0000u);
  list.ClearDirty();
  // Invisible, clipped away, outside its parent or in a cabinet: nothing to repaint.
  TestBox* hidden = test::AddBox(list, "h", 0, 0, 5, 5, 0);
  hidden->SetVisible(false);
  list.ClearDirty();
  hidden->SetBounds(1, 1, 5, 5);
  TestBox* clipped = test::AddBox(list, "c", 0, 50, 5, 5, 0);
  clipped->SetClip(10, 10, 3, 3);
  list.ClearDirty();
  clipped->SetColor(7);
  TestBox* inner = test::AddBox(list, "i", 50, 50, 5, 5, 0, box);  // beyond its parent's bounds
  list.ClearDirty();
  inner->SetColor(9);
  TVornCabinet* cabinet = list.Create<TVornCabinet>();
  cabinet->SetParent(&list.Base(0));
  TestBox* kept = test::AddBox(list, "k", 0, 0, 5, 5, 0);
  kept->SetParent(cabinet);
  list.ClearDirty();
  kept->SetBounds(3, 3, 5, 5);
  EXPECT_FALSE(list.AnyDirty());
}

// A control that shows a cinema's own list inside itself.
class TestCinema final : public TestBox {
 public:
  void Paint(TCustomDIBX& dst) override {
    TestBox::Paint(dst);
    if (!inner) return;
    TVornBase& shown = inner->CurrentBase();
    const TRect saved = dst.Clip();
    const TRect area = Intersect(dst.ClipOrBounds(), shown.GetBoundsRect());
    if (!area.Empty()) {
      dst.SetClip(area);
      const int64_t pixel = dst.ColorToPixel(shown.Color());
      dst.FillRect(area, static_cast<uint32_t>(pixel));
      shown.PaintChildren(dst);
    }
    dst.SetClip(saved);
  }
  std::unique_ptr<TVornBaseListCinema> inner;
};

TEST(CompositionTest, ACinemasOwnListReportsItsChangesToTheMainScreen) {
  EngineState state;
  TVornBaseList list(state);
  list.SetSize(160, 120);
  TestCinema* cinema = list.Create<TestCinema>();
  cinema->SetName("cinema");
  cinema->SetParent(&list.CurrentBase());
  cinema->SetBounds(40, 30, 60, 50);
  cinema->inner = std::make_unique<TVornBaseListCinema>(state, *cinema);
  TVornBaseListCinema& inner = *cinema->inner;
  inner.SetSize(60, 50);
  inner.CurrentBase().SetColor(0x00FF00);
  TestBox* box = test::AddBox(inner, "b", 5, 5, 10, 10, 0x0000FF);
  EXPECT_EQ(box->AbsLeft(), 45);
  EXPECT_EQ(inner.CurrentBase().TargetSurface(), &list.Composed());
  ExpectDirtyEqualsFull(list, "start");
  EXPECT_EQ(list.Composed().GetPixel(46, 36), 0xFF0000u);
  EXPECT_EQ(list.Composed().GetPixel(41, 31), 0x00FF00u);

  // Moves inside the cinema dirty the main screen, clipped to the cinema.
  box->SetBounds(50, 45, 30, 30);  // partly outside the cinema
  for (const TRect& r : list.CurrentBase().Dirty().Rects()) {
    EXPECT_GE(r.left, 40);
    EXPECT_LE(r.right, 100);
    EXPECT_LE(r.bottom, 80);
  }
  ExpectDirtyEqualsFull(list, "moved");
  std::mt19937 rng(3);
  for (int frame = 0; frame < 40; ++frame) {
    box->SetBounds(static_cast<int32_t>(rng() % 80) - 10, static_cast<int32_t>(rng() % 70) - 10, 10, 10);
    if (frame % 7 == 0) cinema->SetBounds(static_cast<int32_t>(rng() % 100), 30, 60, 50);
    ExpectDirtyEqualsFull(list, "frame " + std::to_string(frame));
  }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// A transition that records its steps and redraws nothing.
class CountingWipe final : public TCustomWipe {
 public:
  CountingWipe(TCustomDIBX& target, TCustomDIBX& to, TCustomDIBX& from, int* steps)
      : TCustomWipe(target, to, from), steps_(steps) {
    fromSurface = &from;
    toSurface = &to;
  }
  bool Step() override {
    ++*steps_;
    redraw_ = target_.Bounds();
    return elapsed_ >= duration_;
  }
  TCustomDIBX* fromSurface;
  TCustomDIBX* toSurface;

 private:
  int* steps_;
};

class CountingHost final : public ComponentHost {
 public:
  std::unique_ptr<TCustomWipe> CreateWipe(int kind, TCustomDIBX& target, TCustomDIBX& from, TCustomDIBX& to) override {
    kinds.push_back(kind);
    auto w = std::make_unique<CountingWipe>(target, to, from, &steps);
    last = w.get();
    return w;
  }
  std::vector<int> kinds;
  int steps = 0;
  CountingWipe* last = nullptr;
};

TEST(FlipTest, ATransitionRunsFromTheShownPictureToTheOtherBaseUntilAForcedFlip) {
  EngineState state;
  CountingHost host;
  TVornBaseList list(state, &host);
  list.SetSize(40, 30);
  test::AddBox(list, "shown", 0, 0, 40, 30, 0x0000FF);
  test::AddBox(list, "next", 0, 0, 40, 30, 0x00FF00, &list.OtherBase());
  list.Compose();
  list.ClearDirty();

  list.Flip(0, 5, {700, true}, false);
  ASSERT_EQ(host.kinds, std::vector<int>{5});
  TCustomWipe* wipe = list.Transition();
  ASSERT_EQ(wipe, host.last);
  EXPECT_EQ(wipe->Duration(), 700);
  EXPECT_TRUE(wipe->Reverse());
  // From a copy of what the screen showed, to the other base's picture, onto the screen.
  EXPECT_EQ(host.last->fromSurface, &list.CurrentBase().Surface());
  EXPECT_EQ(host.last->toSurface, &list.OtherBase().Surface());
  EXPECT_EQ(list.CurrentBase().Surface().GetPixel(3, 3), 0xFF0000u);
  // A second flip with a kind while one runs changes nothing but the kind on record.
  list.Flip(0, 7, {}, false);
  EXPECT_EQ(list.Transition(), wipe);
  EXPECT_EQ(list.TransitionKind(), 7);

  list.Compose();
  EXPECT_EQ(host.steps, 1);
  EXPECT_EQ(list.TransitionRect(), (TRect{0, 0, 40, 30}));
  EXPECT_EQ(list.OtherBase().Surface().GetPixel(3, 3), 0x00FF00u);
  EXPECT_TRUE(list.AnyDirty());  // presented every frame while it runs

  list.Flip(1, 0, {}, true);  // the end: the other base is shown
  EXPECT_EQ(list.Transition(), nullptr);
  list.Compose();
  EXPECT_EQ(list.Composed().GetPixel(3, 3), 0x00FF00u);
  EXPECT_EQ(host.steps, 1);
}

TEST(FlipTest, ReleasedSurfacesPaintNothingAndRestoredOnesRepaintEverything) {
  EngineState state;
  TVornBaseList list(state);
  list.SetSize(40, 30);
  test::AddBox(list, "b", 5, 5, 10, 10, 0x0000FF);
  list.ReleaseSurfaces();
  EXPECT_TRUE(list.Composed().IsEmpty());
  test::AddBox(list, "c", 20, 5, 10, 10, 0x00FF00);
  list.Compose();  // nothing to paint into
  list.ClearDirty();
  list.RestoreSurfaces();
  EXPECT_EQ(list.Composed().Width(), 40);
  list.Compose();
  EXPECT_EQ(list.Composed().GetPixel(6, 6), 0xFF0000u);
  EXPECT_EQ(list.Composed().GetPixel(21, 6), 0x00FF00u);
}

}  // namespace
}  // namespace vorn
