// The saved form of the screen-base list: a full round trip at the current version, reading
// at every older version threshold, and damaged or hostile saves failing cleanly.
#include <gtest/gtest.h>

#include "components/save_record.h"
#include "components/vorn_base_list.h"
#include "components/vorn_cabinet.h"
#include "resources/array_string.h"
#include "resources/binary_reader.h"
#include "resources/error.h"
#include "resources/stream.h"
#include "support/test_components.h"

namespace vorn {
namespace {

using test::TestBox;
using test::TestTimer;

// Writes the list's record at the given version into a fresh memory stream and returns the bytes,
// so tests can compare a reload's re-save byte for byte with the first save.
std::vector<uint8_t> Save(TVornBaseList& list, int version = kGameSaveVersion) {
  MemoryStream s;
  BinaryWriter w(s);
  list.SaveToStream(w, version);
  return s.Take();
}

// Loads and checks that the whole record was read.
void Load(TVornBaseList& list, const std::vector<uint8_t>& bytes, int version = kGameSaveVersion) {
  MemoryView v(bytes);
  BinaryReader r(v, "saved game");
  list.LoadFromStream(r, version);
  // A reader that takes fewer bytes than the writer produced at the same version would otherwise
  // pass unnoticed; the remaining count is printed to show by how much.
  EXPECT_TRUE(r.AtEnd()) << r.Remaining() << " bytes left";
}

// `list` holds the scene that is saved and `back` receives loads; both share one EngineState.
class SaveRecordTest : public ::testing::Test {
 protected:
  SaveRecordTest() {
    // Both lists must know the test kinds, or boxes and timers in a save cannot be made and the
    // load throws, as the third test shows.
    test::UseTestKinds(list);
    test::UseTestKinds(back);
  }

  void BuildScene() { test::BuildSaveScene(list); }

  EngineState state;
  // Members are built in declaration order, so `state` exists before the two lists that are handed
  // it.
  TVornBaseList list{state};
  TVornBaseList back{state};
};

TEST_F(SaveRecordTest, ASaveLoadsBackToTheSameSaveAndTheSameScene) {
  BuildScene();
  const std::vector<uint8_t> bytes = Save(list);
  Load(back, bytes);
  // The re-saved bytes must equal the first save, so every field that is read must be written back
  // the same way.
  EXPECT_EQ(Save(back), bytes);

  EXPECT_EQ(back.Width(), 320);
  EXPECT_EQ(back.CurrentIndex(), 1);
  auto* a = dynamic_cast<TestBox*>(back.FindObject("a"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Parent(), &back.Base(0));
  EXPECT_EQ(a->GetBoundsRect().left, 1 * 1 - 6 + 10 + 0);  // zoomed left 1, offset 6, plus 10
  EXPECT_EQ(a->Tag(), "tag");
  EXPECT_EQ(a->Order(), 2);
  EXPECT_EQ(a->MotionX(), 8);
  EXPECT_EQ(a->ClipRect().Width(), 14);
  EXPECT_EQ(a->IgnoreMouse(), 3);
  EXPECT_EQ(a->Handler(HandlerSlot::FocusOut), "h13.vsb");
  EXPECT_EQ(a->alpha, 300);
  EXPECT_TRUE(a->paused);
  EXPECT_EQ(back.Focus(), a);
  EXPECT_EQ(back.FindObject("c")->Parent(), back.FindObject("b"));
  EXPECT_FALSE(back.FindObject("c")->Visible());
  EXPECT_EQ(back.FindObject("kept")->Parent(), back.FindObject("cab"));
  EXPECT_TRUE(back.FindObject("kept")->InCabinet());
  EXPECT_EQ(back.FindParent("e")->Parent(), &back.Base(1));
  EXPECT_EQ(back.FindObject("\001sys"), nullptr);
  EXPECT_EQ(back.FindObject("gone"), nullptr);
  EXPECT_EQ(a->ChildCount(), 1);  // b only
  auto* t = dynamic_cast<TestTimer*>(back.FindObject("t"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->onNotify, "n.vsb");
  ASSERT_EQ(back.Events().Count(), 5);  // the four above and a's focus-in
  EXPECT_EQ(back.Events()[4].EventId, PR_ONFOCUSIN);
  EXPECT_EQ(back.Events()[0].Sender.Get(), a);
  EXPECT_EQ(back.Events()[0].Args.Items(), (std::vector<std::string>{"1", "\x82\xa0"}));
  EXPECT_EQ(back.Events()[1].Sender.Get(), &back.Base(1));  // the base of that name
  EXPECT_EQ(back.Events()[1].Level, 3);
  EXPECT_TRUE(back.Events()[2].Sender.None());
  EXPECT_TRUE(back.Events()[3].Sender.None());
  // Everything is repainted after a load.
  EXPECT_EQ(back.Base(0).Dirty().Rects(), std::vector<TRect>{(TRect{0, 0, 320, 240})});
  EXPECT_EQ(back.Base(1).Dirty().Rects(), std::vector<TRect>{(TRect{0, 0, 320, 240})});
}

// Each listed version sits on one side of a point where a field enters the record; for example, at
// 103 Order reads 0 and there is no clip, while at 104 Order is 2 and the clip is there.
TEST_F(SaveRecordTest, EveryOlderVersionReadsTheFieldsItHas) {
  BuildScene();
  for (int v : {101, 102, 103, 104, 113, 114, 117, 118, 119, 120, 129, 130, 139, 140}) {
    SCOPED_TRACE(v);
    // A fresh list for each version keeps anything read at one version from showing up at the
    // next.
    TVornBaseList old(state);
    test::UseTestKinds(old);
    // The same scene is written and read at version v, so the writer's and the reader's version
    // checks are tested together.
    Load(old, Save(list, v), v);
    auto* a = dynamic_cast<TestBox*>(old.FindObject("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Priority(), 5);
    EXPECT_EQ(a->Left(), 1);
    EXPECT_EQ(a->Color(), 0x112233);
    EXPECT_EQ(a->Handler(HandlerSlot::MouseMove), "h0.vsb");
    EXPECT_EQ(a->Handler(HandlerSlot::WheelUp), "h8.vsb");
    EXPECT_EQ(a->Handler(HandlerSlot::MouseIn), v > 101 ? "h1.vsb" : "");
    EXPECT_EQ(a->Order(), v > 103 ? 2 : 0);
    EXPECT_EQ(a->HasClip(), v > 103);
    EXPECT_EQ(a->AniPaused(), v > 103);
    EXPECT_EQ(a->paused, v > 103);
    EXPECT_EQ(a->HandlesKeys(), v > 117);
    EXPECT_EQ(a->Handler(HandlerSlot::KeyDown), v > 117 ? "h9.vsb" : "");
    EXPECT_EQ(a->Tag(), v >= 120 ? "tag" : "");
    EXPECT_EQ(a->PlusX(), v >= 130 ? 10 : 0);
    EXPECT_EQ(a->MotionX(), v >= 130 ? 8 : 0);
    // Saves at 118 or older bring back no focus and leave a refocus pending instead; from 119 the
    // focused object itself is restored.
    EXPECT_EQ(old.Focus(), v > 118 ? a : nullptr);
    EXPECT_EQ(old.RefocusPending(), v <= 118);
    ASSERT_EQ(old.Events().Count(), 5);
    EXPECT_EQ(old.Events()[1].Level, v <= 113 ? 1 : 3);
    EXPECT_NE(old.FindObject("kept"), nullptr);
  }
}

TEST_F(SaveRecordTest, KindsThisBuildCannotMakeFailTheLoadCleanly) {
  BuildScene();
  const std::vector<uint8_t> bytes = Save(list);
  // The first box in the save then fails to be made, and the error names its type code.
  TVornBaseList plain(state);  // no test kinds: boxes and timers cannot be made
  try {
    Load(plain, bytes);
    ADD_FAILURE() << "loaded";
  } catch (const EFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("component type 2"), std::string::npos) << e.what();
  }

  // Codes that never make a component, and a control where non-visual components belong.
  struct OddBox final : TestBox {
    // A mutable code lets each loop pass save the same box under a different type code.
    int code = LT_MAP;
    int ComponentType() const override { return code; }
  };
  struct VisualTimer final : TestTimer {
    int ComponentType() const override { return LT_BOX; }
  };
  // Map and audio codes and the unknown 99 are each written as a control's type, and each must be
  // refused on load.
  for (int code : {int{LT_MAP}, int{LT_AUDIO}, 99}) {
    SCOPED_TRACE(code);
    TVornBaseList l(state);
    test::UseTestKinds(l);
    l.Create<OddBox>()->code = code;
    // Parenting it to the current base puts it in the saved control tree.
    static_cast<TVornControl*>(l.Object(0))->SetParent(&l.CurrentBase());
    TVornBaseList r(state);
    test::UseTestKinds(r);
    EXPECT_THROW(Load(r, Save(l)), EFormatError);
  }
  TVornBaseList l(state);
  test::UseTestKinds(l);
  // A non-visual component that reports a control's type code must also be refused.
  l.Create<VisualTimer>();
  TVornBaseList r(state);
  test::UseTestKinds(r);
  EXPECT_THROW(Load(r, Save(l)), EFormatError);
}

// A control record at the current version with no values, then its child count.
void WriteControl(BinaryWriter& w, const std::string& name, int32_t childCount) {
  w.CountedString(name);
  for (int i = 0; i < 2; ++i) w.I32(0);  // priority, order
  w.CountedString("");                   // tag
  for (int32_t v : {0, 0, 10, 10, 0, 0}) w.I32(v);
  w.U8(0);
  for (int i = 0; i < 8; ++i) w.I32(0);  // motion, plus, clip
  w.U8(0);
  w.U8(1);  // visible
  w.I32(0);
  for (int32_t v : {0, 0, 1, 1}) w.I32(v);
  w.U8(0);
  for (int i = 0; i < 10; ++i) w.CountedString("");  // cursor, nine mouse handlers
  w.U8(0);
  for (int i = 0; i < 5; ++i) w.CountedString("");
  w.I32(childCount);
}

// Builds a whole list record: width, height and current base index, then the bases from the
// callback, then an empty non-visual list, an empty event list and a closing empty string.
std::vector<uint8_t> Craft(const std::function<void(BinaryWriter&)>& bases, int32_t width = 64, int32_t height = 48,
                           int32_t current = 0) {
  MemoryStream s;
  BinaryWriter w(s);
  w.I32(width);
  w.I32(height);
  w.I32(current);
  bases(w);
  w.I32(0);  // no non-visual components
  w.I32(0);  // no events
  w.CountedString("");
  return s.Take();
}

TEST_F(SaveRecordTest, DamagedSizesCountsAndNestingAreRefused) {
  // Two bases, matching the two a list has, so the current index must be 0 or 1.
  auto twoBases = [](BinaryWriter& w) {
    WriteControl(w, "\001BASE0", 0);
    WriteControl(w, "\001BASE1", 0);
  };
  EXPECT_NO_THROW(Load(back, Craft(twoBases)));
  EXPECT_EQ(back.Width(), 64);

  struct Size {
    int32_t w, h, current;
  };
  // Each size is refused: zero or negative dimensions, very large ones such as 5000 by 5000 or
  // INT32_MAX, and a current index of 2 or -1 with only two bases.
  for (const Size& s : {Size{0, 48, 0}, Size{-5, 48, 0}, Size{64, INT32_MIN, 0}, Size{5000, 5000, 0},
                        Size{INT32_MAX, INT32_MAX, 0}, Size{64, 48, 2}, Size{64, 48, -1}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + "/" + std::to_string(s.current));
    EXPECT_THROW(Load(back, Craft(twoBases, s.w, s.h, s.current)), EFormatError);
  }

  // A child count far beyond the bytes left fails before anything is made.
  EXPECT_THROW(Load(back, Craft([](BinaryWriter& w) { WriteControl(w, "\001BASE0", INT32_MAX); })), EFormatError);
  // A negative child count is refused as well.
  EXPECT_THROW(Load(back, Craft([](BinaryWriter& w) { WriteControl(w, "\001BASE0", -1); })), EFormatError);

  // Nesting: as deep as a game could want loads, deeper fails instead of exhausting the stack.
  auto chain = [](int depth) {
    return [depth](BinaryWriter& w) {
      WriteControl(w, "\001BASE0", 1);
      for (int i = 1; i <= depth; ++i) {
        w.U8(LT_CABINET);  // a plain control record
        WriteControl(w, "n" + std::to_string(i), i < depth ? 1 : 0);
      }
      WriteControl(w, "\001BASE1", 0);
    };
  };
  // Catching the exception reports its text as the failure instead of just a throw.
  try {
    Load(back, Craft(chain(kMaxSavedTreeDepth - 1)));
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  // Finding n999 shows that a chain at one below the limit is at least 999 deep and loads whole.
  EXPECT_NE(back.FindObject("n999"), nullptr);
  // A chain of 100000 levels must end in a format error.
  EXPECT_THROW(Load(back, Craft(chain(100000))), EFormatError);
}

// Every strict prefix of a valid save, the empty one included, must throw a format error;
// LoadFromStream is called directly because the helper's end-of-record check does not apply.
TEST_F(SaveRecordTest, EveryTruncationFailsCleanly) {
  BuildScene();
  const std::vector<uint8_t> bytes = Save(list);
  for (size_t n = 0; n < bytes.size(); ++n) {
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    TVornBaseList l(state);
    test::UseTestKinds(l);
    MemoryView v(cut);
    BinaryReader r(v, "saved game");
    EXPECT_THROW(l.LoadFromStream(r, kGameSaveVersion), EFormatError) << n;
  }
}

// A transition that does nothing but exist.
class StillWipe final : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;
  // The wipe reports that it is done once its elapsed time reaches its duration.
  bool Step() override { return elapsed_ >= duration_; }
};

class WipeHost final : public ComponentHost {
 public:
  // Every wipe kind the list asks for is answered with the do-nothing wipe.
  std::unique_ptr<TCustomWipe> CreateWipe(int, TCustomDIBX& target, TCustomDIBX& from, TCustomDIBX& to) override {
    return std::make_unique<StillWipe>(target, to, from);
  }
};

TEST_F(SaveRecordTest, ASaveTakenDuringATransitionLoadsWithoutIt) {
  WipeHost host;
  TVornBaseList shown(state, &host);
  test::UseTestKinds(shown);
  test::AddBox(shown, "a", 0, 0, 5, 5, 0);
  // Flipping from base 0 to base 1 with a 500 ms duration starts transition kind 1, as the next
  // checks confirm.
  shown.Flip(0, 1, {500, false}, false);
  ASSERT_NE(shown.Transition(), nullptr);
  EXPECT_EQ(shown.Transition()->Duration(), 500);
  EXPECT_EQ(shown.TransitionKind(), 1);
  TVornBaseList loaded(state, &host);
  test::UseTestKinds(loaded);
  // The save is taken while the transition runs; the loaded list has none, so its current base
  // paints straight into the composed surface.
  Load(loaded, Save(shown));
  EXPECT_EQ(loaded.Transition(), nullptr);
  EXPECT_NE(loaded.FindObject("a"), nullptr);
  // While the transition runs the shown base paints into its own surface.
  EXPECT_EQ(shown.CurrentBase().TargetSurface(), &shown.CurrentBase().Surface());
  EXPECT_EQ(loaded.CurrentBase().TargetSurface(), &loaded.Composed());
}

}  // namespace
}  // namespace vorn
