// The input step: key edges and auto-repeat on the frame clock, key events to the focused
// control, mouse hover, capture, clicks, wheel and right-click closing, and focus moves.
#include <gtest/gtest.h>

#include "components/key_state.h"
#include "components/vorn_base_list.h"
#include "components/vorn_cabinet.h"
#include "resources/array_string.h"
#include "support/test_components.h"

namespace vorn {
namespace {

using test::TestBox;

// The queued events as "id handler args...", then an empty queue.
std::vector<std::string> Drain(TVornBaseList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Events().Count(); ++i) {
    const TTimerData& e = list.Events()[i];
    std::string line = std::to_string(e.EventId) + " " + e.Handler;
    for (const std::string& a : e.Args.Items()) line += " " + a;
    out.push_back(line);
  }
  list.Events().Clear();
  return out;
}

TEST(KeyStateTest, HoldingAKeyRepeatsAfter300msThenEvery50ms) {
  for (uint32_t step : {10u, 15u}) {
    SCOPED_TRACE(step);
    KeyState keys;
    keys.SetKey(65, true);
    keys.MarkPressed(65);
    std::vector<uint32_t> repeats;
    int downs = 0;
    for (uint32_t t = 0; t <= 1000; t += step) {
      keys.BeginTick();
      if (t == 0) {
        EXPECT_TRUE(keys.Held(65) && keys.Pressed(65) && keys.Edge(65));
      } else {
        EXPECT_FALSE(keys.Pressed(65));
      }
      if (keys.KeyDownPending()) ++downs;
      EXPECT_EQ(keys.Edge(65), keys.RepeatPending());  // the press, then every repeat
      if (keys.RepeatPending()) {
        EXPECT_EQ(keys.Repeats(), std::vector<int>{65});
        repeats.push_back(t);
      }
      keys.EndTick(step);
    }
    EXPECT_EQ(downs, 1);
    ASSERT_GE(repeats.size(), 2u);
    EXPECT_EQ(repeats[0], 0u);
    EXPECT_EQ(repeats[1], 300u);
    // Every later repeat comes 50 ms after the one before it, to the accuracy of the frames
    // and without drift.
    for (size_t k = 1; k < repeats.size(); ++k) {
      const uint32_t due = 300 + 50 * static_cast<uint32_t>(k - 1);
      EXPECT_GE(repeats[k], due);
      EXPECT_LT(repeats[k], due + step);
    }
    EXPECT_EQ(repeats.size(), step == 10 ? 16u : 15u);  // at 15 ms the 16th lands at 1005 ms
  }
}

TEST(KeyStateTest, EdgesReleasesAndCodesOutsideTheRange) {
  KeyState keys;
  keys.SetKey(13, true);
  keys.SetKey(13, true);  // already down: nothing
  keys.SetKey(13, false);
  keys.BeginTick();
  EXPECT_EQ(keys.Downs(), std::vector<int>{13});
  EXPECT_EQ(keys.Ups(), std::vector<int>{13});
  EXPECT_FALSE(keys.Held(13));
  keys.EndTick(15);
  keys.BeginTick();
  EXPECT_FALSE(keys.KeyDownPending() || keys.KeyUpPending() || keys.RepeatPending());
  for (int code : {-1, 256, 1000, INT32_MIN, INT32_MAX}) {
    keys.SetKey(code, true);
    keys.MarkPressed(code);
    EXPECT_FALSE(keys.Held(code) || keys.Pressed(code) || keys.Edge(code)) << code;
  }
  EXPECT_FALSE(keys.KeyDownPending());
  // A frame far longer than the repeat period fires once per frame, for as long as needed.
  keys.SetKey(32, true);
  keys.BeginTick();
  keys.EndTick(299);
  keys.BeginTick();
  keys.EndTick(299);
  for (int i = 0; i < 100000; ++i) {
    keys.BeginTick();
    ASSERT_TRUE(keys.RepeatPending());
    keys.EndTick(299);
  }
}

class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    test::UseTestKinds(list);
    list.SetSize(200, 200);
    state.FrameDelta = 15;
  }
  // A key-handling box with a handler on every key and focus event.
  TestBox* KeyBox(const std::string& name, int32_t left, TVornControl* parent = nullptr) {
    TestBox* b = test::AddBox(list, name, left, 0, 10, 10, 0, parent);
    b->SetHandlesKeys(true);
    b->SetHandler(HandlerSlot::KeyDown, name + "_down");
    b->SetHandler(HandlerSlot::KeyUp, name + "_up");
    b->SetHandler(HandlerSlot::KeyRepeat, name + "_rep");
    b->SetHandler(HandlerSlot::FocusIn, name + "_in");
    b->SetHandler(HandlerSlot::FocusOut, name + "_out");
    return b;
  }
  TestBox* MouseBox(const std::string& name, int32_t left, int32_t top, uint8_t ignore = 0) {
    TestBox* b = test::AddBox(list, name, left, top, 20, 20, 0);
    b->SetIgnoreMouse(ignore);
    const char* events[] = {"move", "in", "out", "ldown", "lup", "rdown", "rup", "wdown", "wup"};
    for (int s = 0; s < 9; ++s) b->SetHandler(static_cast<HandlerSlot>(s), name + "_" + events[s]);
    return b;
  }
  EngineState state;
  TVornBaseList list{state};
};

TEST_F(InputTest, KeyEventsGoToTheFocusedControlWithTheCodesOfTheTick) {
  KeyBox("k", 0);
  list.UpdateInput();  // the new control takes the focus
  EXPECT_EQ(Drain(list), std::vector<std::string>{"148 k_in"});
  list.SetKey(65, true);
  list.SetKey(66, true);
  list.UpdateInput();
  EXPECT_EQ(Drain(list), (std::vector<std::string>{"144 k_down 65 66", "146 k_rep 65 66"}));
  for (int i = 0; i < 19; ++i) {
    list.UpdateInput();
    ASSERT_TRUE(Drain(list).empty()) << i;
  }
  list.UpdateInput();  // 300 ms after the press
  EXPECT_EQ(Drain(list), std::vector<std::string>{"146 k_rep 65 66"});
  list.SetKey(65, false);
  list.UpdateInput();
  EXPECT_EQ(Drain(list), std::vector<std::string>{"145 k_up 65"});
  EXPECT_TRUE(list.KeyHeld(66));
  EXPECT_FALSE(list.KeyHeld(65));
  EXPECT_FALSE(list.KeyHeld(-1) || list.KeyPressed(256) || list.KeyEdge(9999));

  // A paused control raises no key events.
  static_cast<TestBox*>(list.Focus())->paused = true;
  list.SetKey(67, true);
  list.UpdateInput();
  EXPECT_TRUE(Drain(list).empty());
}

TEST_F(InputTest, HoverEntersMovesAndLeaves) {
  MouseBox("a", 10, 10);
  list.SetMousePosition(15, 17);
  list.UpdateInput();
  EXPECT_EQ(Drain(list), (std::vector<std::string>{"103 a_in", "34 a_move 5 7"}));
  list.UpdateInput();  // no movement: nothing
  EXPECT_TRUE(Drain(list).empty());
  list.SetMousePosition(16, 17);
  list.UpdateInput();
  EXPECT_EQ(Drain(list), std::vector<std::string>{"34 a_move 6 7"});
  list.SetMousePosition(100, 100);
  list.UpdateInput();
  EXPECT_EQ(Drain(list), std::vector<std::string>{"35 a_out"});
}

TEST_F(InputTest, APressIsCapturedUntilTheButtonIsReleased) {
  MouseBox("a", 10, 10);
  list.SetMousePosition(12, 13);
  list.UpdateInput();
  Drain(list);
  list.MouseButtonDown(true);
  list.UpdateInput();
  EXPECT_EQ(Drain(list), std::vector<std::string>{"36 a_ldown 2 3"});
  EXPECT_FALSE(list.CurrentBase().Mouse().leftPressed);  // the control took the click
  EXPECT_TRUE(list.CurrentBase().Mouse().leftCaptured);
  list.SetMousePosition(150, 150);  // dragged away: still the captured control's
  list.UpdateInput();
  EXPECT_EQ(Drain(list), std::vector<std::string>{"34 a_move 140 140"});
  list.MouseButtonUp();
  list.UpdateInput();
  EXPECT_EQ(Drain(list), (std::vector<std::string>{"37 a_lup 140 140"}));
  list.UpdateInput();  // released: the hover moves on
  EXPECT_EQ(Drain(list), std::vector<std::string>{"35 a_out"});

  // A click on the bare base is the script's.
  list.MouseButtonDown(true);
  list.UpdateInput();
  EXPECT_TRUE(list.CurrentBase().Mouse().leftPressed);
  EXPECT_FALSE(list.CurrentBase().Mouse().leftCaptured);
  list.MouseButtonUp();
  list.UpdateInput();
  EXPECT_FALSE(list.CurrentBase().Mouse().leftPressed);
}

TEST_F(InputTest, HoverOnlyControlsGetNoButtonEventsAndRightAndWheelGoToTheTarget) {
  MouseBox("h", 10, 10, 2);
  MouseBox("r", 50, 10, 3);
  list.SetMousePosition(15, 15);
  list.UpdateInput();
  EXPECT_EQ(Drain(list), (std::vector<std::string>{"103 h_in", "34 h_move 5 5"}));
  list.MouseButtonDown(true);
  list.UpdateInput();  // the press goes past it to the base
  EXPECT_EQ(Drain(list), std::vector<std::string>{"35 h_out"});
  EXPECT_TRUE(list.CurrentBase().Mouse().leftPressed);
  list.MouseButtonUp();
  list.UpdateInput();
  Drain(list);

  list.SetMousePosition(55, 15);
  list.UpdateInput();
  Drain(list);
  list.MouseButtonDown(true);  // value 3 takes right presses, not left ones
  list.UpdateInput();
  EXPECT_EQ(Drain(list), std::vector<std::string>{"35 r_out"});
  list.MouseButtonUp();
  list.UpdateInput();
  Drain(list);
  list.MouseButtonDown(false);
  list.UpdateInput();
  EXPECT_EQ(Drain(list), std::vector<std::string>{"38 r_rdown 5 5"});
  list.MouseButtonUp();
  list.UpdateInput();
  EXPECT_EQ(Drain(list), std::vector<std::string>{"39 r_rup 5 5"});
  list.MouseWheel(true);
  list.UpdateInput();
  EXPECT_EQ(Drain(list), std::vector<std::string>{"40 r_wdown"});
  list.MouseWheel(false);
  list.UpdateInput();
  EXPECT_EQ(Drain(list), std::vector<std::string>{"41 r_wup"});
}

// A control that a right click closes.
class ClosingMenu final : public TestBox {
 public:
  bool RightClickClose() override {
    ++closes;
    return true;
  }
  void GetProperty(int id, PropValue& out) const override {
    if (id == PR_RCLICKSCRAP) out.b = true;
    else TestBox::GetProperty(id, out);
  }
  int closes = 0;
};

TEST_F(InputTest, ARightClickThatClosesAMenuIsConsumed) {
  TestBox* target = MouseBox("t", 10, 10);
  ClosingMenu* menu = list.Create<ClosingMenu>();
  menu->SetName("menu");
  menu->SetParent(&list.CurrentBase());
  menu->SetBounds(100, 100, 10, 10);
  list.AddRightClick(menu);
  list.SetMousePosition(15, 15);
  list.UpdateInput();
  Drain(list);
  list.MouseButtonDown(false);
  list.UpdateInput();
  EXPECT_EQ(menu->closes, 1);
  EXPECT_TRUE(Drain(list).empty());  // no right-down for the control under the mouse
  list.MouseButtonUp();
  list.UpdateInput();
  // A menu that is hidden (or gone) is not asked.
  menu->SetVisible(false);
  list.MouseButtonDown(false);
  list.UpdateInput();
  EXPECT_EQ(menu->closes, 1);
  EXPECT_EQ(Drain(list), std::vector<std::string>{"38 t_rdown 5 5"});
  list.MouseButtonUp();
  list.UpdateInput();
  list.FreeObject(menu);
  list.MouseButtonDown(false);
  EXPECT_NO_FATAL_FAILURE(list.UpdateInput());
  (void)target;
}

TEST_F(InputTest, ACapturedOrHoveredControlThatIsFreedIsLetGo) {
  TestBox* a = MouseBox("a", 10, 10);
  list.SetMousePosition(15, 15);
  list.MouseButtonDown(true);
  list.UpdateInput();
  Drain(list);
  list.FreeObject(a);
  list.MouseButtonUp();
  list.UpdateInput();
  EXPECT_TRUE(Drain(list).empty());
  EXPECT_FALSE(list.CurrentBase().Mouse().leftCaptured);
  EXPECT_EQ(list.CurrentBase().Mouse().hover.Get(), &list.CurrentBase());
}

TEST_F(InputTest, FocusMoves) {
  TestBox* a = KeyBox("a", 0);
  TestBox* b = KeyBox("b", 20);  // drawn above a: the topmost takes the focus
  list.UpdateInput();
  EXPECT_EQ(list.Focus(), b);
  EXPECT_EQ(Drain(list), std::vector<std::string>{"148 b_in"});

  // Hiding the focused control hands the focus on at the next input step.
  b->SetVisible(false);
  EXPECT_EQ(list.Focus(), nullptr);
  list.UpdateInput();
  EXPECT_EQ(list.Focus(), a);
  EXPECT_EQ(Drain(list), std::vector<std::string>{"148 a_in"});
  b->SetVisible(true);
  list.UpdateInput();
  EXPECT_EQ(list.Focus(), a);  // a focus is set: showing b changes nothing

  // A click on a key-handling control focuses it.
  list.SetMousePosition(25, 5);
  list.MouseButtonDown(true);
  list.UpdateInput();
  EXPECT_EQ(list.Focus(), b);
  EXPECT_EQ(Drain(list), (std::vector<std::string>{"149 a_out", "148 b_in"}));
  list.MouseButtonUp();
  list.UpdateInput();

  // Freeing the focused control, or moving it into a cabinet, looks for the focus again.
  list.FreeObject(b);
  list.UpdateInput();
  EXPECT_EQ(list.Focus(), a);
  Drain(list);
  TVornCabinet* cabinet = list.Create<TVornCabinet>();
  cabinet->SetParent(&list.Base(0));
  a->SetParent(cabinet);
  list.UpdateInput();
  EXPECT_EQ(list.Focus(), nullptr);
  a->SetParent(&list.CurrentBase());
  list.UpdateInput();
  EXPECT_EQ(list.Focus(), a);

  // A flip drops a focus that is not on the new current base.
  TestBox* c = KeyBox("c", 0, &list.OtherBase());
  Drain(list);
  list.Flip(1, 0, {}, false);
  EXPECT_EQ(list.Focus(), nullptr);
  list.UpdateInput();
  EXPECT_EQ(list.Focus(), c);
  EXPECT_EQ(Drain(list), std::vector<std::string>{"148 c_in"});

  // Focus events are not raised again while one of the same kind waits.
  list.SetFocus(a);
  list.SetFocus(c);
  list.SetFocus(a);
  EXPECT_EQ(Drain(list), (std::vector<std::string>{"149 c_out", "148 a_in", "149 a_out", "148 c_in"}));
}

}  // namespace
}  // namespace vorn
