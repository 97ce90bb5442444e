// The component update pass: ticks that free other components (or themselves) or create new
// ones, marked components drawn until the pass frees them, paused and cabinet components left
// alone, idle events; and film motions stepping, looping and ending.
#include <gtest/gtest.h>

#include "components/vorn_base_list.h"
#include "components/vorn_cabinet.h"
#include "components/vorn_motion.h"
#include "support/test_components.h"

namespace vorn {
namespace {

using test::TestBox;

class UpdatePassTest : public ::testing::Test {
 protected:
  UpdatePassTest() {
    list.SetSize(100, 100);
    state.FrameDelta = 15;
  }
  TestBox* Box(const std::string& name, TVornControl* parent = nullptr) {
    return test::AddBox(list, name, 0, 0, 10, 10, 0x0000FF, parent);
  }
  EngineState state;
  TVornBaseList list{state};
};

TEST_F(UpdatePassTest, ATickThatFreesOthersNeitherSkipsNorRepeatsAnyone) {
  TestBox* a = Box("a");
  TestBox* b = Box("b");
  TestBox* c = Box("c");
  TestBox* d = Box("d");
  TestBox* e = Box("e");
  // b frees a (already ticked), c (not yet ticked) and itself, and says nothing.
  b->onTick = [&](TestBox& self) {
    list.FreeObject(a);
    list.FreeObject(c);
    list.FreeObject(&self);
    return false;
  };
  list.UpdateComponents();
  EXPECT_EQ(list.ObjectCount(), 2);
  EXPECT_EQ(d->ticks, 1);
  EXPECT_EQ(e->ticks, 1);
  list.UpdateComponents();
  EXPECT_EQ(d->ticks, 2);
}

TEST_F(UpdatePassTest, ATickAskingToBeDestroyedTakesItsChildrenAlong) {
  TestBox* parent = Box("p");
  TestBox* child = Box("c", parent);
  Box("g", child);
  TestBox* after = Box("after");
  parent->onTick = [](TestBox&) { return true; };
  list.UpdateComponents();
  EXPECT_EQ(list.ObjectCount(), 1);
  EXPECT_EQ(after->ticks, 1);
  EXPECT_EQ(list.FindObject("c"), nullptr);
  EXPECT_TRUE(list.CurrentBase().Children() == std::vector<TVornControl*>{after});
}

TEST_F(UpdatePassTest, TreesStayInsideTheirListAndCycles) {
  TestBox* a = Box("a");
  TestBox* b = Box("b", a);
  b->SetParent(b);
  a->SetParent(b);  // b is inside a
  EXPECT_EQ(a->Parent(), &list.CurrentBase());
  EXPECT_EQ(b->Parent(), a);
  TVornBaseList other(state);
  TestBox* stranger = test::AddBox(other, "s", 0, 0, 1, 1, 0);
  stranger->SetParent(a);
  b->SetParent(&other.CurrentBase());
  EXPECT_EQ(stranger->Parent(), &other.CurrentBase());
  EXPECT_EQ(b->Parent(), a);
  list.FreeObject(a);
  EXPECT_EQ(list.ObjectCount(), 0);
  EXPECT_EQ(other.ObjectCount(), 1);
}

TEST_F(UpdatePassTest, ComponentsCreatedDuringThePassAreTickedInIt) {
  TestBox* maker = Box("maker");
  TestBox* made = nullptr;
  maker->onTick = [&](TestBox&) {
    if (!made) made = Box("made");
    return false;
  };
  list.UpdateComponents();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ticks, 1);
  EXPECT_EQ(maker->ticks, 1);
}

TEST_F(UpdatePassTest, AMarkedComponentDrawsUntilThePassFreesIt) {
  TestBox* box = Box("b");
  list.Compose();
  list.ClearDirty();
  const ObjectRef<TVornObject> ref(box);
  box->MarkForDeletion();  // ObjDel-style marks keep drawing; ClearName also hides the name
  EXPECT_EQ(list.FindObject("b"), nullptr);
  list.Compose();
  EXPECT_EQ(list.Composed().GetPixel(5, 5), 0xFF0000u);
  list.UpdateComponents();
  EXPECT_EQ(ref.Get(), nullptr);
  list.Compose();  // its place is repainted
  EXPECT_EQ(list.Composed().GetPixel(5, 5), 0u);
}

TEST_F(UpdatePassTest, PausedAndCabinetComponentsAreNotTickedAndIdleIsRaisedOnce) {
  TestBox* paused = Box("p");
  paused->paused = true;
  paused->onIdle = "idle.vsb";
  TVornCabinet* cabinet = list.Create<TVornCabinet>();
  cabinet->SetParent(&list.Base(0));
  TestBox* kept = Box("k", cabinet);
  kept->onIdle = "kept.vsb";
  list.UpdateComponents();
  list.UpdateComponents();
  EXPECT_EQ(paused->ticks, 0);
  EXPECT_EQ(kept->ticks, 0);
  ASSERT_EQ(list.Events().Count(), 1);  // the paused one is idle, once; the kept one never
  EXPECT_EQ(list.Events()[0].Handler, "idle.vsb");
  EXPECT_EQ(list.Events()[0].EventId, PR_ONIDLE);
  EXPECT_EQ(list.Events()[0].Sender.Get(), paused);
  list.FreeObject(paused);  // its waiting events go with it
  EXPECT_EQ(list.Events().Count(), 0);
}

// A film of `frames` frames that records what it is asked and moves the control along x.
class FakeFilm final : public MotionFilm {
 public:
  explicit FakeFilm(int32_t frames, int32_t loopStart = 0) : frames_(frames), loopStart_(loopStart) {}
  int32_t FrameCount() const override { return frames_; }
  int32_t LoopStart() const override { return loopStart_; }
  bool RelativePositions() const override { return true; }
  void SetOrigin(int32_t x, int32_t y) override { origins.push_back({x, y}); }
  void SetOrder(int32_t order) override { this->order = order; }
  void ApplyFrame(int32_t frame, TVornControl& control) override {
    applied.push_back(frame);
    control.SetMotionPos(frame, 0);
  }
  std::vector<int32_t> applied;
  std::vector<std::pair<int32_t, int32_t>> origins;
  int32_t order = 0;

 private:
  int32_t frames_, loopStart_;
};

TEST_F(UpdatePassTest, AMotionPlaysAt60FramesPerSecondAndEndsOnce) {
  TestBox* box = Box("b");
  box->SetBounds(7, 8, 10, 10);
  box->SetPriority(3);
  box->onPlayEnd = "end.vsb";
  auto film = std::make_unique<FakeFilm>(5);
  FakeFilm* f = film.get();
  box->AttachMotion(std::make_unique<TVornMotion>(*box, std::move(film)));
  for (int i = 0; i < 8; ++i) list.UpdateComponents();  // 15, 30, ... 120 ms
  // frame = elapsed / 16.67 rounded: 15 -> 1, 30 -> 2, 45 -> 3, 60 -> 4, then the end (5).
  EXPECT_EQ(f->applied, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(f->origins.front(), (std::pair<int32_t, int32_t>{7, 8}));
  EXPECT_EQ(f->order, 3);
  EXPECT_EQ(box->AbsLeft(), 4);  // the motion position stands while the motion is attached
  ASSERT_EQ(list.Events().Count(), 1);
  EXPECT_EQ(list.Events()[0].Handler, "end.vsb");
  EXPECT_EQ(list.Events()[0].EventId, PR_ONPLAYEND);
  // Once the start count-down is over, moving the control moves a relative film's origin.
  auto longFilm = std::make_unique<FakeFilm>(100);
  FakeFilm* g = longFilm.get();
  box->AttachMotion(std::make_unique<TVornMotion>(*box, std::move(longFilm)));
  list.UpdateComponents();
  list.UpdateComponents();
  box->SetBounds(20, 8, 10, 10);
  list.UpdateComponents();
  EXPECT_EQ(g->origins, (std::vector<std::pair<int32_t, int32_t>>{{7, 8}, {20, 8}}));
  box->DetachMotion();
  EXPECT_EQ(box->MotionX(), 0);
  EXPECT_EQ(box->Order(), 0);
  EXPECT_EQ(box->AbsLeft(), 20);
}

TEST_F(UpdatePassTest, AMotionLoopsRepeatsPausesAndScraps) {
  // Looping: a box with PR_REPEAT (through a small kind that has it).
  class RepeatBox final : public TestBox {
   public:
    void GetProperty(int id, PropValue& out) const override {
      if (id == PR_REPEAT) out.b = true;
      else TestBox::GetProperty(id, out);
    }
  };
  RepeatBox* looping = list.Create<RepeatBox>();
  looping->SetParent(&list.CurrentBase());
  auto film = std::make_unique<FakeFilm>(4, 2);
  FakeFilm* f = film.get();
  looping->AttachMotion(std::make_unique<TVornMotion>(*looping, std::move(film)));
  for (int i = 0; i < 6; ++i) list.UpdateComponents();
  // 1, 2, 3, then 4 -> 2 + 4 mod 4 = 2 (elapsed set back to 33 ms), 48 ms -> 3, 63 -> 4 -> 2.
  EXPECT_EQ(f->applied, (std::vector<int32_t>{1, 2, 3, 2, 3, 2}));

  // Animation paused: the time stands still.
  TestBox* still = Box("still");
  auto film2 = std::make_unique<FakeFilm>(10);
  FakeFilm* f2 = film2.get();
  still->AttachMotion(std::make_unique<TVornMotion>(*still, std::move(film2)));
  still->SetAniPaused(true);
  for (int i = 0; i < 3; ++i) list.UpdateComponents();
  EXPECT_EQ(f2->applied, std::vector<int32_t>{0});  // only the first step applies

  // Auto-scrap: the control is freed when its film ends; an empty film ends at once.
  TestBox* scrap = Box("scrap");
  scrap->autoScrap = true;
  scrap->AttachMotion(std::make_unique<TVornMotion>(*scrap, std::make_unique<FakeFilm>(0)));
  list.UpdateComponents();
  EXPECT_EQ(list.FindObject("scrap"), nullptr);
}

}  // namespace
}  // namespace vorn
