// Positions on the screen (offsets, zoom, flips, zoomed positions, plus values, the parent's
// scroll, the mapping through a parent's own surface in 64 bits) and hit testing by mode.
#include <gtest/gtest.h>

#include <climits>

#include "components/vorn_base_list.h"
#include "support/test_components.h"

namespace vorn {
namespace {

using test::TestPicture;

// One row of the position table, applied to one axis at a time; zoom is scaled by 256, so 512
// doubles and 384 is one and a half.
struct GeometryCase {
  const char* what;
  int32_t left, width, offset, zoom, plus;
  bool flip, posZoomed;
  int32_t expected;
};

TEST(GeometryTest, AbsolutePositionOnBothAxes) {
  // Worked rows: offset 10 - 4 = 6; zoom 512 doubles the offset, 10 - 8 = 2; a flip counts the
  // offset from the far edge, 10 - (20 - 4 - 1) = -5, and zoomed, 10 - (20 - 8 - 1) = -1; a zoomed
  // position scales the left, 10 * 512 / 256 = 20, and -3 * 384 / 256 = -4.5 truncates to -4; plus
  // adds 7; INT32_MAX - offset + plus clamps instead of wrapping.
  const GeometryCase cases[] = {
      {"plain", 10, 20, 0, 256, 0, false, false, 10},
      {"offset", 10, 20, 4, 256, 0, false, false, 6},
      {"zoomed offset", 10, 20, 4, 512, 0, false, false, 2},
      {"flipped offset", 10, 20, 4, 256, 0, true, false, -5},  // width - offset - 1
      {"flipped zoomed offset", 10, 20, 4, 512, 0, true, false, -1},
      {"zoomed position", 10, 20, 0, 512, 0, false, true, 20},
      {"zoomed position truncates", -3, 20, 0, 384, 0, false, true, -4},
      {"plus", 10, 20, 0, 256, 7, false, false, 17},
      {"saturates", INT32_MAX, 20, -5, 256, 100, false, false, INT32_MAX},
  };
  // Every row runs on both axes with a fresh list, so no setting carries over; the unused axis
  // must stay at 0, which shows that each setter touches only its own axis.
  for (bool vertical : {false, true}) {
    for (const GeometryCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (vertical ? " (vertical)" : ""));
      EngineState state;
      TVornBaseList list(state);
      TestPicture* p = list.Create<TestPicture>();
      p->SetParent(&list.CurrentBase());
      p->SetName("p");
      if (vertical) {
        p->SetBounds(0, c.left, 5, c.width);
        p->SetOffset(0, c.offset);
        p->SetPropInt(PR_ZOOMY, c.zoom);
        p->SetPropBool(PR_FLIPV, c.flip);
        p->SetPlus(0, c.plus);
      } else {
        p->SetBounds(c.left, 0, c.width, 5);
        p->SetOffset(c.offset, 0);
        p->SetPropInt(PR_ZOOMX, c.zoom);
        p->SetPropBool(PR_FLIPH, c.flip);
        p->SetPlus(c.plus, 0);
      }
      // Set after the other properties; the expected values do not depend on when it is set.
      p->SetPosZoomed(c.posZoomed);
      EXPECT_EQ(vertical ? p->AbsTop() : p->AbsLeft(), c.expected);
      EXPECT_EQ(vertical ? p->AbsLeft() : p->AbsTop(), 0);
    }
  }
}

// Children are placed from the parent's position minus its scroll: x 100 + 10 - 30 = 80, y 50 + 20
// - (-5) = 75; the bounds rectangle's right and bottom are exclusive, 80 + 4 = 84.
TEST(GeometryTest, ChildrenFollowTheParentAndItsScroll) {
  EngineState state;
  TVornBaseList list(state);
  TestPicture* parent = list.Create<TestPicture>();
  parent->SetParent(&list.CurrentBase());
  parent->SetBounds(100, 50, 200, 100);
  parent->SetPropInt(PR_SCROLLX, 30);
  parent->SetPropInt(PR_SCROLLY, -5);
  TestPicture* child = list.Create<TestPicture>();
  child->SetParent(parent);
  child->SetBounds(10, 20, 4, 4);
  EXPECT_EQ(child->AbsLeft(), 80);
  EXPECT_EQ(child->AbsTop(), 75);
  EXPECT_EQ(child->GetBoundsRect(), (TRect{80, 75, 84, 79}));
  child->SetClip(1, 2, 3, 0);  // a height below 1: no clip
  EXPECT_TRUE(child->ClipRect().Empty());
  // The clip is relative to the child's screen position: 80 + 1 = 81, 75 + 2 = 77, right 81 + 3 =
  // 84, bottom 77 + 4 = 81.
  child->SetClip(1, 2, 3, 4);
  EXPECT_EQ(child->ClipRect(), (TRect{81, 77, 84, 81}));
}

TEST(GeometryTest, ZoomedPositionsOnAParentsOwnSurfaceMapThroughIt) {
  EngineState state;
  TVornBaseList list(state);
  TestPicture* parent = list.Create<TestPicture>();
  parent->SetParent(&list.CurrentBase());
  parent->SetPicture(50, 40, 1);
  parent->SetBounds(100, 10, 100, 80);  // shown at twice the picture's size
  parent->SetOffset(2, 0);
  parent->SetPropInt(PR_ZOOMX, 512);
  parent->SetPropInt(PR_ZOOMY, 512);
  // Set directly on the field, so the children's zoomed positions map from picture coordinates
  // (50x40) onto the parent's bounds (100x80).
  parent->ownSurface_ = true;
  TestPicture* child = list.Create<TestPicture>();
  child->SetParent(parent);
  child->SetPropInt(PR_ZOOMX, 512);
  child->SetPropInt(PR_ZOOMY, 512);
  child->SetPosZoomed(true);
  child->SetBounds(10, 7, 4, 4);
  child->SetOffset(3, 0);
  // x: (10 + 3 - 2) * 100 / 50 = 22 from the parent's left (100 - 4); y: 7 * 80 / 40 = 14.
  EXPECT_EQ(child->AbsLeft(), parent->AbsLeft() + 22);
  EXPECT_EQ(child->AbsTop(), parent->AbsTop() + 14);
  // Halves round up, below zero too: 5 / 2 = 2.5 -> 3 and -5 / 2 = -2.5 -> -2.
  parent->SetBounds(100, 10, 100, 20);  // half the picture's height
  child->SetBounds(10, 5, 4, 4);
  // With the parent half the picture's height, 5 * 20 / 40 = 2.5 gives 3.
  EXPECT_EQ(child->AbsTop(), parent->AbsTop() + 3);
  child->SetBounds(10, -5, 4, 4);
  EXPECT_EQ(child->AbsTop(), parent->AbsTop() - 2);
  parent->SetBounds(100, 10, 100, 80);

  // Values beyond 32 bits stay exact until they saturate at the end.
  child->SetBounds(INT32_MAX, 0, 4, 4);
  child->SetOffset(INT32_MAX, 0);
  // INT32_MAX plus INT32_MAX would overflow 32 bits before the scale; the result only clamps at
  // the end.
  EXPECT_EQ(child->AbsLeft(), INT32_MAX);
  child->SetBounds(INT32_MIN, 0, 4, 4);
  child->SetOffset(INT32_MIN, 0);
  EXPECT_EQ(child->AbsLeft(), INT32_MIN);

  // A parent without size, or of another zoom, uses the plain rule.
  child->SetOffset(0, 0);
  child->SetBounds(10, 0, 4, 4);
  parent->SetBounds(100, 10, 0, 80);
  // Width 0 leaves no scale to map through, so the child falls back to left times zoom, 10 * 512 /
  // 256 = 20.
  EXPECT_EQ(child->AbsLeft(), parent->AbsLeft() + 20);
  parent->SetBounds(100, 10, 100, 80);
  // Zoom 256 on the parent no longer matches the child's 512, so the mapping is skipped and the
  // plain 20 results again.
  parent->SetPropInt(PR_ZOOMX, 256);
  EXPECT_EQ(child->AbsLeft(), parent->AbsLeft() + 20);
}

// Each string is indexed by the ignore-mouse value, '1' meaning a hit: 0 is hit in every mode, 4
// in all but the right press, and edit placement hits all five.
TEST(HitTestTest, EachModeHitsTheIgnoreMouseValuesOfItsBits) {
  struct Mode {
    int mode;
    const char* hits;  // which of the ignore-mouse values 0..4 qualify
  };
  const Mode modes[] = {{kHitLeftPress, "10001"}, {kHitRightPress, "10010"}, {kHitHover, "10111"},
                        {kHitEditPlacement, "11111"}};
  for (const Mode& m : modes) {
    for (int ignore = 0; ignore <= 4; ++ignore) {
      SCOPED_TRACE(std::to_string(m.mode) + "/" + std::to_string(ignore));
      EngineState state;
      TVornBaseList list(state);
      list.SetSize(100, 100);
      list.CurrentBase().SetIgnoreMouse(1);  // the base itself is never the answer here
      test::TestBox* box = test::AddBox(list, "b", 10, 10, 20, 20, 0);
      box->SetIgnoreMouse(static_cast<uint8_t>(ignore));
      const bool expected = m.hits[ignore] == '1';
      EXPECT_EQ(list.CurrentBase().HitTest(15, 15, m.mode), expected ? box : nullptr);
    }
  }
  EngineState state;
  TVornBaseList list(state);
  list.SetSize(100, 100);
  test::TestBox* box = test::AddBox(list, "b", 10, 10, 20, 20, 0);
  box->SetPropInt(PR_IGNOREMOUSE, -1);  // kept as a byte: 255, never hit
  EXPECT_EQ(box->IgnoreMouse(), 255);
  // With the box never hit, the point falls through to the base beneath it.
  EXPECT_EQ(list.CurrentBase().HitTest(15, 15, kHitEditPlacement), &list.CurrentBase());
}

TEST(HitTestTest, TheTopmostVisibleNamedChildInsideItsParentWins) {
  EngineState state;
  TVornBaseList list(state);
  list.SetSize(200, 200);
  TVornBase& base = list.CurrentBase();
  test::TestBox* panel = test::AddBox(list, "panel", 10, 10, 100, 100, 0);
  test::TestBox* under = test::AddBox(list, "a", 0, 0, 50, 50, 0, panel);
  test::TestBox* over = test::AddBox(list, "b", 20, 20, 50, 50, 0, panel);
  test::TestBox* outside = test::AddBox(list, "c", 150, 0, 20, 20, 0, panel);  // beyond the panel
  // Panel covers 10..110; under covers 10..60 and over 30..80 on both axes.
  EXPECT_EQ(base.HitTest(35, 35, kHitHover), over);   // both cover it; b is drawn last
  EXPECT_EQ(base.HitTest(15, 15, kHitHover), under);
  EXPECT_EQ(base.HitTest(100, 100, kHitHover), panel);
  // Outside lies at 160..180, beyond the panel's right edge at 110, so only the base contains the
  // point.
  EXPECT_EQ(base.HitTest(165, 15, kHitHover), &base);  // not inside its parent
  (void)outside;
  over->SetVisible(false);
  EXPECT_EQ(base.HitTest(35, 35, kHitHover), under);
  under->ClearName();  // deleted: not drawn and not hit any more
  EXPECT_EQ(base.HitTest(35, 35, kHitHover), panel);
  over->SetVisible(true);
  over->SetIgnoreMouse(2);  // hover only
  // Ignore value 2 is skipped for left presses but hit on hover, as the mode table above shows.
  EXPECT_EQ(base.HitTest(35, 35, kHitLeftPress), panel);
  EXPECT_EQ(base.HitTest(35, 35, kHitHover), over);
  // The point lies beyond the 200x200 base, so nothing at all is hit.
  EXPECT_EQ(base.HitTest(500, 500, kHitHover), nullptr);
}

}  // namespace
}  // namespace vorn
