// Drawing order of children: priority and order, names, engine objects and the transition
// snapshot, afterimages; and that the comparison is a strict weak ordering on any scene.
#include <gtest/gtest.h>

#include <random>

#include "components/draw_order.h"
#include "components/vorn_base_list.h"
#include "support/test_components.h"

namespace vorn {
namespace {

using test::TestBox;
using test::TestTrail;

std::vector<std::string> ChildNames(const TVornControl& parent) {
  std::vector<std::string> names;
  for (const TVornControl* c : parent.Children()) names.push_back(c->Name());
  return names;
}

TEST(DrawOrderTest, PrioritySumsThenNamesWithEngineObjectsBelowAndTheSnapshotOnTop) {
  EngineState state;
  TVornBaseList list(state);
  TVornBase& base = list.CurrentBase();
  test::AddBox(list, "b", 0, 0, 1, 1, 0);
  test::AddBox(list, "a", 0, 0, 1, 1, 0);
  test::AddBox(list, "C", 0, 0, 1, 1, 0);  // upper case sorts before lower case
  test::AddBox(list, "\x82\xa0", 0, 0, 1, 1, 0);  // bytes above 0x7F sort after ASCII
  test::AddBox(list, "\001\001", 0, 0, 1, 1, 0)->SetPriority(-1000);
  test::AddBox(list, "\001sys", 0, 0, 1, 1, 0)->SetPriority(1000);
  TestBox* low = test::AddBox(list, "z", 0, 0, 1, 1, 0);
  low->SetPriority(-1);
  EXPECT_EQ(ChildNames(base), (std::vector<std::string>{"\001sys", "z", "C", "a", "b", "\x82\xa0", "\001\001"}));

  // The order adds to the priority; setting the priority clears it.
  low->SetOrder(2);  // sum 1: after the names at 0
  EXPECT_EQ(ChildNames(base)[5], "z");
  low->SetPriority(0);
  EXPECT_EQ(low->Order(), 0);
  EXPECT_EQ(ChildNames(base), (std::vector<std::string>{"\001sys", "C", "a", "b", "z", "\x82\xa0", "\001\001"}));

  // Renaming re-sorts.
  low->SetName("A");
  EXPECT_EQ(ChildNames(base)[1], "A");
}

TEST(DrawOrderTest, AfterimagesLieBehindTheirSourceAndSortByTheirAlpha) {
  EngineState state;
  TVornBaseList list(state);
  TVornBase& base = list.CurrentBase();
  TestBox* source = test::AddBox(list, "a", 0, 0, 1, 1, 0);
  source->SetPriority(5);
  auto trail = [&](const std::string& name, int alpha, int priority) {
    TestTrail* t = list.Create<TestTrail>();
    t->SetName(name);
    t->alpha = alpha;
    t->SetPriority(priority);
    t->SetParent(&base);
    return t;
  };
  trail("t1", 0x80, 4);
  trail("t2", 0x140, 4);  // additive: only the low eight bits count (0x40)
  trail("t3", 0x10, 4);
  test::AddBox(list, "m", 0, 0, 1, 1, 0)->SetPriority(4);  // same sum as the trails
  EXPECT_EQ(ChildNames(base), (std::vector<std::string>{"t3", "t2", "t1", "m", "a"}));
}

TEST(DrawOrderTest, TheOrderIsConsistentOnRandomScenes) {
  std::mt19937 rng(7);
  for (int scene = 0; scene < 40; ++scene) {
    EngineState state;
    TVornBaseList list(state);
    std::vector<TVornControl*> all;
    const char* names[] = {"a", "b", "\001x", "\001\001", "", "a", "B"};
    for (int i = 0; i < 24; ++i) {
      TestBox* c = (rng() % 3 == 0) ? list.Create<TestTrail>() : list.Create<TestBox>();
      c->SetName(names[rng() % 7]);
      c->alpha = static_cast<int32_t>(rng() % 600);
      c->SetPriority(static_cast<int32_t>(rng() % 5) - 2);
      c->SetOrder(static_cast<int32_t>(rng() % 3));
      if (rng() % 4 == 0) c->SetPriority(rng() % 2 ? INT32_MAX : INT32_MIN);
      all.push_back(c);
    }
    for (TVornControl* a : all) {
      EXPECT_FALSE(DrawsBefore(*a, *a));
      for (TVornControl* b : all) {
        if (DrawsBefore(*a, *b)) {
          EXPECT_FALSE(DrawsBefore(*b, *a));
        }
        for (TVornControl* c : all) {
          if (DrawsBefore(*a, *b) && DrawsBefore(*b, *c)) {
            EXPECT_TRUE(DrawsBefore(*a, *c));
          }
        }
      }
    }
    std::vector<TVornControl*> sorted = all;
    SortDrawingOrder(sorted);
    for (size_t i = 1; i < sorted.size(); ++i) EXPECT_FALSE(DrawsBefore(*sorted[i], *sorted[i - 1]));
  }
}

}  // namespace
}  // namespace vorn
