// The variable manager: names, lookup with scopes, deletion by depth, the variable stack and
// the save sections at the current and older versions.
#include "params/param_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "params/param_messages.h"
#include "support/params_fixtures.h"
#include "resources/error.h"
#include "resources/sjis_case.h"
#include "resources/stream.h"

namespace vorn {
namespace {

TEST(ParamCollection, SystemVariablesComeFirstInTableOrder) {
  TParamCollection vars;
  ASSERT_EQ(vars.Count(), kSystemVariableCount);
  // Positions are fixed by the table: the first system variable is at index 0, and the last one,
  // at index 50, ends the block before script variables start.
  EXPECT_EQ(vars.Item(0)->Name(), "@Result");
  EXPECT_EQ(vars.Item(44)->Name(), "@Temp");
  EXPECT_EQ(vars.Item(50)->Name(), "@StackCount");
  EXPECT_TRUE(vars.Item(7)->IsSystem());
  // The lowercase name finds item 7, which shows that the system names take part in the same
  // lookup as script names.
  EXPECT_EQ(vars.FindVariable("@textdelay"), vars.Item(7));
}

TEST(ParamCollection, NameRules) {
  // The names rejected are the empty name, a name with a space, and names that begin with a digit.
  for (const char* bad : {"", "a b", "1x", "9"}) {
    EXPECT_THROW(TParamCollection::CheckName(bad), EVornError) << bad;
  }
  for (const char* good : {"x1", "_a", "\x82\xa0", "@x"}) EXPECT_NO_THROW(TParamCollection::CheckName(good));
  try {
    TParamCollection::CheckName("1x");
  } catch (const EVornError& e) {
    // The message is compared byte for byte. It begins with the rejected name in quotes.
    EXPECT_EQ(std::string(e.what()), "\"1x\"\x81" "F\x95\xcf\x90\x94\x96\xbc\x82\xaa\x95s\x90\xb3\x82\xc5\x82\xb7");
  }
}

TEST(ParamCollection, LocalShadowsGlobalAndDiesWithItsScope) {
  TParamCollection vars;
  TParamCollectionItem* global = vars.CreateVariable("x", PT_INT, SCOPE_GLOBAL);
  global->Value().SetInt(1);
  vars.SetCurrentScope(1);
  // "X" differs from "x" only in case and is still found by "x" below, so names compare without
  // regard to case.
  TParamCollectionItem* local = vars.CreateVariable("X", PT_INT, SCOPE_LOCAL);
  local->Value().SetInt(2);
  TParamCollectionItem* autoVar = vars.CreateVariable("auto", PT_STR, SCOPE_AUTO);
  EXPECT_EQ(vars.FindVariable("x"), local);
  // FindForCreate with true looks only at locals of the current scope. With false it looks only at
  // non-locals, which is why it skips the shadowing local.
  EXPECT_EQ(vars.FindForCreate("x", true), local);
  EXPECT_EQ(vars.FindForCreate("x", false), global);
  // A called page (scope 2) does not see the caller's local, but sees the auto variable.
  vars.SetCurrentScope(2);
  EXPECT_EQ(vars.FindVariable("x"), global);
  EXPECT_EQ(vars.FindVariable("auto"), autoVar);
  // The page of scope 1 returns: its local and auto variables go.
  vars.SetCurrentScope(1);
  // DeleteScope removes both the local and the auto variable of scope 1. The count then shows that
  // only the global "x" remains above the system block.
  vars.DeleteScope(1);
  vars.SetCurrentScope(0);
  EXPECT_EQ(vars.FindVariable("x"), global);
  EXPECT_EQ(vars.FindVariable("auto"), nullptr);
  EXPECT_EQ(vars.Count(), kSystemVariableCount + 1);
}

TEST(ParamCollection, OldestGlobalWinsAmongDuplicates) {
  TParamCollection vars;
  TParamCollectionItem* first = vars.CreateVariable("dup", PT_INT, SCOPE_GLOBAL);
  // Both items are non-local, so the lookup returns the older one, the global created first.
  vars.CreateVariable("dup", PT_INT, SCOPE_AUTO);
  EXPECT_EQ(vars.FindVariable("dup"), first);
}

TEST(ParamCollection, CopyValueAndReset) {
  TParamCollection vars;
  auto* a = vars.CreateVariable("a", PT_STR, SCOPE_GLOBAL);
  a->Value().SetDims({2});
  a->Value().SetStrAt(1, "q");
  auto* s = vars.CreateVariable("s", PT_INT, SCOPE_STATUS);
  // CopyValue finds the variable by name in any case and returns a separate value that keeps the
  // array shape. For an unknown name it gives null.
  auto copy = vars.CopyValue("A");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetCount(), 2);
  EXPECT_EQ(copy->GetStrAt(1), "q");
  EXPECT_EQ(vars.CopyValue("none"), nullptr);
  // The item gets the type PT_NONE and is then named. Copying such a value throws instead of
  // returning null.
  vars.AddVariable(PT_NONE)->SetName("ref");
  EXPECT_THROW(vars.CopyValue("ref"), EVornError);
  vars.TextDelay = 10;
  vars.Cursor = "c.cur";
  // Reset removes the script variables but keeps status variables. It also puts the fields back to
  // their start values (TextDelay 50, empty Cursor).
  vars.Reset();
  EXPECT_EQ(vars.FindVariable("a"), nullptr);
  EXPECT_EQ(vars.FindVariable("s"), s);
  EXPECT_EQ(vars.TextDelay, 50);
  EXPECT_EQ(vars.Cursor, "");
}

// The name index against the rule it stands for: the items of one name in the order of the
// hashed collection's chain (the most recently added or renamed first); a local of the current
// scope wins, otherwise the oldest non-local. Random adds, renames, deletions, scope changes,
// returns and resets, with every lookup compared after each step.
TEST(ParamCollection, NameIndexFollowsTheChainRuleThroughEveryChange) {
  // The pairs "a"/"A" and "ab"/"aB" put items that differ only in case into one chain.
  const char* const names[] = {"a", "A", "b", "ab", "aB", "\x82\xa0", "\x82\x60"};
  std::mt19937 rng(20240601);
  TParamCollection vars;
  // The model of the chain order: a higher clock means nearer the head. Only items that are alive
  // are kept.
  std::map<const TParamCollectionItem*, uint64_t> linked;  // item -> when it joined its chain
  uint64_t clock = 0;
  auto scriptItems = [&] {
    std::vector<TParamCollectionItem*> items;
    for (int i = kSystemVariableCount; i < vars.Count(); ++i) items.push_back(vars.Item(i));
    return items;
  };
  auto prune = [&] {
    std::set<const TParamCollectionItem*> alive;
    for (TParamCollectionItem* item : scriptItems()) alive.insert(item);
    std::erase_if(linked, [&](const auto& entry) { return !alive.count(entry.first); });
  };
  for (int step = 0; step < 3000; ++step) {
    std::vector<TParamCollectionItem*> items = scriptItems();
    TParamCollectionItem* some = items.empty() ? nullptr : items[rng() % items.size()];
    switch (rng() % 10) {
      case 0: case 1: case 2: {
        TParamCollectionItem* item =
            vars.CreateVariable(names[rng() % std::size(names)], PT_INT, static_cast<uint8_t>(rng() % 3));
        linked[item] = ++clock;
        break;
      }
      case 3:
        if (some) {
          std::string name = names[rng() % std::size(names)];
          // The exact, case-sensitive comparison treats "a" to "A" as a rename that moves the item
          // to the head. Renaming to the identical name keeps its place.
          if (name != some->Name()) linked[some] = ++clock;
          some->SetName(name);
        }
        break;
      case 4: vars.DeleteVariable(some); break;
      case 5: vars.SetCurrentScope(static_cast<int32_t>(rng() % 4)); break;
      // The scope id drawn runs from -1 to 2, which includes an id that no page has current.
      case 6: vars.SetScope(some, rng() % 2 == 0, static_cast<int32_t>(rng() % 4) - 1); break;
      case 7: {
        // A return: the scope's variables go, every other keeps its place.
        const int32_t scope = static_cast<int32_t>(rng() % 4);
        std::vector<TParamCollectionItem*> kept;
        for (TParamCollectionItem* item : items) {
          if (item->ScopeId() != scope) kept.push_back(item);
        }
        vars.DeleteScope(scope);
        // DeleteScope must keep the survivors in their old relative order.
        ASSERT_EQ(scriptItems(), kept) << "step " << step;
        break;
      }
      case 8:
        // Reset clears every script variable, so it runs on only one of twenty such draws, letting
        // chains grow.
        if (rng() % 20 == 0) vars.Reset();
        break;
      default: break;
    }
    // Entries of freed items are dropped before comparing, so the model never sorts by a pointer
    // that is no longer in the collection.
    prune();
    for (const char* name : names) {
      std::vector<TParamCollectionItem*> chain;
      for (TParamCollectionItem* item : scriptItems()) {
        if (SameText(item->Name(), name)) chain.push_back(item);
      }
      // Sorting by newest link first rebuilds the chain order. If "a" is made global and "A" auto
      // after it, the chain is [A, a].
      std::sort(chain.begin(), chain.end(), [&](auto* x, auto* y) { return linked[x] > linked[y]; });
      TParamCollectionItem* expectFind = nullptr;
      TParamCollectionItem* expectLocal = nullptr;
      TParamCollectionItem* expectGlobal = nullptr;
      for (TParamCollectionItem* item : chain) {
        const bool visibleLocal = item->IsLocal() && item->ScopeId() == vars.CurrentScope();
        if (visibleLocal && !expectLocal) expectLocal = item;
        if (!item->IsLocal() && !expectGlobal) expectGlobal = item;
        // This keeps overwriting, so it ends on the oldest non-local. In [A, a], FindVariable
        // expects "a", while FindForCreate(false) expects "A", the first non-local in the chain.
        if (!item->IsLocal()) expectFind = item;
      }
      if (expectLocal) expectFind = expectLocal;
      ASSERT_EQ(vars.FindVariable(name), expectFind) << "step " << step << " name " << name;
      ASSERT_EQ(vars.FindForCreate(name, true), expectLocal) << "step " << step;
      ASSERT_EQ(vars.FindForCreate(name, false), expectGlobal) << "step " << step;
      // IndexOfName ignores scopes and gives the chain head's index, or -1 when no item has the
      // name.
      ASSERT_EQ(vars.IndexOfName(name), chain.empty() ? -1 : chain.front()->Index()) << "step " << step;
    }
  }
}

TEST(ParamCollection, GenerationChangesWhenALookupCouldChange) {
  TParamCollection vars;
  uint64_t g = vars.Generation();
  auto changed = [&] {
    bool c = vars.Generation() != g;
    g = vars.Generation();
    return c;
  };
  TParamCollectionItem* x = vars.CreateVariable("x", PT_INT, SCOPE_GLOBAL);
  EXPECT_TRUE(changed());
  x->Value().SetInt(4);  // values change in place
  EXPECT_FALSE(changed());
  vars.SetCurrentScope(1);  // no local anywhere: nothing to find differently
  EXPECT_FALSE(changed());
  vars.CreateVariable("x", PT_INT, SCOPE_LOCAL);
  EXPECT_TRUE(changed());
  vars.SetCurrentScope(2);
  // The scope-1 local of "x" was visible and now is not, so a lookup result changes and the
  // generation moves.
  EXPECT_TRUE(changed());
  x->SetName("y");
  EXPECT_TRUE(changed());
  vars.DeleteScope(1);
  EXPECT_TRUE(changed());
  // Another collection never shows a generation this one has shown.
  TParamCollection other;
  // A cache keyed by generation therefore cannot mistake one collection for another.
  EXPECT_NE(other.Generation(), g);
}

TEST(ParamCollection, ReferenceToAFreedVariableDoesNotDangle) {
  TParamCollection vars;
  auto* a = vars.CreateVariable("a", PT_INT, SCOPE_AUTO);
  a->Value().SetDims({3});
  TParamVar ref("a");
  // The reference points at element 2 of "a".
  ref.Bind(a, 2);
  ref.SetInt(7);
  EXPECT_EQ(a->Value().GetIntAt(2), 7);
  // The auto variable belongs to the scope that was current when it was made. Deleting that scope
  // frees it, and the reference must notice this and unbind.
  vars.DeleteScope(a->ScopeId());
  EXPECT_FALSE(ref.Bound());
  EXPECT_EQ(ref.GetType(), PT_NONE);
  EXPECT_THROW(ref.GetInt(), EVornError);
  EXPECT_THROW(ref.SetInt(1), EVornError);
}

TEST(VariableStack, PushPopRestoresValuesAndTypes) {
  TParamCollection vars;
  auto* a = vars.CreateVariable("a", PT_INT, SCOPE_GLOBAL);
  a->Value().SetInt(1);
  auto* b = vars.CreateVariable("b", PT_STR, SCOPE_GLOBAL);
  b->Value().SetDims({2});
  b->Value().SetStrAt(1, "keep");
  // The unknown name "missing" is skipped without an error.
  vars.PushVariables({"a", "b", "missing"});
  a->Value().SetInt(99);
  vars.DeleteVariable(b);
  // The original "b" is deleted and a float of the same name takes its place. Pop must bring back
  // the string array with its contents.
  vars.CreateVariable("b", PT_FLOAT, SCOPE_GLOBAL);  // same name, other type: replaced
  vars.PopVariables();
  EXPECT_EQ(vars.FindVariable("a")->Value().GetInt(), 1);
  TParamCollectionItem* nb = vars.FindVariable("b");
  ASSERT_NE(nb, nullptr);
  EXPECT_EQ(nb->GetType(), PT_STR);
  EXPECT_EQ(nb->Value().GetStrAt(1), "keep");
  EXPECT_TRUE(vars.VariableStack().empty());
  int before = vars.Count();
  vars.PopVariables();  // empty stack: nothing
  EXPECT_EQ(vars.Count(), before);
}

// Unlike the fuzz fixture, this one pushes no frames and sets TextDelay and SelIndex, which the
// game section test checks.
void FillGame(TParamCollection& vars) {
  vars.CreateVariable("g1", PT_INT, SCOPE_GLOBAL)->Value().SetInt(11);
  auto* arr = vars.CreateVariable("arr", PT_FLOAT, SCOPE_GLOBAL);
  arr->Value().SetDims({2, 2});
  arr->Value().SetFloatAt(3, 0.25L);
  vars.SetCurrentScope(2);
  vars.CreateVariable("loc", PT_STR, SCOPE_LOCAL)->Value().SetStr("\x82\xa0");
  vars.SetCurrentScope(0);
  vars.CreateVariable("st", PT_BOOL, SCOPE_STATUS)->Value().SetBool(true);
  vars.TextDelay = 30;
  vars.Cursor = "hand.cur";
  vars.SelStr = "choice";
  vars.SelIndex = 4;
  vars.TempName = "g1";
}

TEST(GameSection, WrittenAndReadBackWithTwoStackFrames) {
  TParamCollection src;
  FillGame(src);
  src.PushVariables({"g1"});
  src.PushVariables({"arr", "loc"});
  MemoryStream s;
  BinaryWriter w(s);
  src.WriteGameSection(w);
  w.U32(0xDEADBEEF);  // whatever follows in the saved game

  TParamCollection dst;
  // The section replaces all non-status variables: "old" is removed, "st0" is kept, and src's
  // status "st" is not brought over.
  dst.CreateVariable("old", PT_INT, SCOPE_GLOBAL);
  dst.CreateVariable("st0", PT_INT, SCOPE_STATUS);
  s.Seek(0);
  BinaryReader r(s, "save");
  // At version 140 there is no legacy history field to return.
  TGameSectionExtras extras = dst.ReadGameSection(r, 140);
  EXPECT_FALSE(extras.legacyHistoryFormat);
  EXPECT_EQ(r.U32("marker"), 0xDEADBEEFu);  // the reading position is right behind the section
  EXPECT_EQ(dst.FindVariable("old"), nullptr);
  EXPECT_NE(dst.FindVariable("st0"), nullptr);  // status variables are not part of it
  EXPECT_EQ(dst.FindVariable("st"), nullptr);
  EXPECT_EQ(dst.FindVariable("g1")->Value().GetInt(), 11);
  EXPECT_EQ(dst.FindVariable("arr")->Value().GetFloatAt(3), 0.25L);
  EXPECT_EQ(dst.FindVariable("loc"), nullptr);  // a local of scope 2
  dst.SetCurrentScope(2);
  ASSERT_NE(dst.FindVariable("loc"), nullptr);
  EXPECT_EQ(dst.FindVariable("loc")->Value().GetStr(), "\x82\xa0");
  EXPECT_EQ(dst.TextDelay, 30);
  EXPECT_EQ(dst.Cursor, "hand.cur");
  EXPECT_EQ(dst.SelStr, "choice");
  EXPECT_EQ(dst.SelIndex, 4);
  EXPECT_EQ(dst.TempName, "g1");
  ASSERT_EQ(dst.VariableStack().size(), 2u);
  // The frames are read back in push order, so the stacks compare equal.
  EXPECT_EQ(dst.VariableStack(), src.VariableStack());
  dst.FindVariable("g1")->Value().SetInt(0);
  // The first pop restores the arr/loc frame and the second restores g1. Getting back 11 shows
  // that the frames were read back in order.
  dst.PopVariables();
  dst.PopVariables();
  EXPECT_EQ(dst.FindVariable("g1")->Value().GetInt(), 11);
}

TEST(GameSection, ReadAtEveryVersionThreshold) {
  // Most gates appear as a pair: the last version without a field and the first version with it.
  for (int version : {107, 112, 113, 120, 121, 134, 135, 138, 139, 140}) {
    TParamCollection src;
    FillGame(src);
    src.PushVariables({"g1"});
    MemoryStream s;
    BinaryWriter w(s);
    testing::WriteGameSectionAt(src, w, version, {1, 2, 3, 4, 5, 6});
    w.U8(0x5A);
    TParamCollection dst;
    // These preset values stay only if the version's layout has no such field.
    dst.SelStr = "before";
    dst.TempName = "before";
    s.Seek(0);
    BinaryReader r(s, "save");
    TGameSectionExtras extras = dst.ReadGameSection(r, version);
    // The marker is found only if the read consumed exactly the bytes written at that version.
    EXPECT_EQ(r.U8("marker"), 0x5A) << version;
    EXPECT_EQ(dst.FindVariable("g1")->Value().GetInt(), 11) << version;
    EXPECT_EQ(dst.SelStr, version >= 103 ? "choice" : "before");
    EXPECT_EQ(dst.TempName, version >= 121 ? "g1" : "before") << version;
    EXPECT_EQ(extras.legacyHistoryFormat.has_value(), version >= 113 && version <= 134) << version;
    if (extras.legacyHistoryFormat) { EXPECT_EQ((*extras.legacyHistoryFormat)[5], 6); }
    EXPECT_EQ(dst.VariableStack().size(), version >= 139 ? 1u : 0u) << version;
  }
}

TEST(GameSection, DamagedSectionChangesNothing) {
  TParamCollection src;
  FillGame(src);
  MemoryStream s;
  BinaryWriter w(s);
  src.WriteGameSection(w);
  std::vector<uint8_t> bytes = s.Data();
  // The section is cut just after the start, in the middle, and one byte short of the end.
  for (size_t cut : {size_t{2}, bytes.size() / 2, bytes.size() - 1}) {
    TParamCollection dst;
    dst.CreateVariable("keep", PT_INT, SCOPE_GLOBAL)->Value().SetInt(3);
    MemoryStream t(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut)));
    BinaryReader r(t, "save");
    EXPECT_THROW(dst.ReadGameSection(r, 140), EFormatError) << cut;
    // A failed read leaves the collection as it was, so nothing is replaced before the whole
    // section has been read.
    ASSERT_NE(dst.FindVariable("keep"), nullptr);
    EXPECT_EQ(dst.FindVariable("keep")->Value().GetInt(), 3);
  }
  // An unknown type code in a record.
  std::vector<uint8_t> bad = {1, 0, 0, 0, 9, 1, 0, 0, 0, 'x'};
  MemoryStream t(bad);
  BinaryReader r(t, "save");
  TParamCollection dst;
  EXPECT_THROW(dst.ReadGameSection(r, 140), EFormatError);
}

// The status section is added to what the collection already holds and replaces nothing.
TEST(StatusSection, HoldsOnlyStatusVariablesAndAppends) {
  TParamCollection src;
  FillGame(src);
  MemoryStream s;
  BinaryWriter w(s);
  src.WriteStatusSection(w);
  TParamCollection dst;
  dst.CreateVariable("other", PT_INT, SCOPE_GLOBAL);
  s.Seek(0);
  BinaryReader r(s, "status");
  dst.ReadStatusSection(r, 103);
  // The read consumes the whole section with nothing left over.
  EXPECT_TRUE(r.AtEnd());
  EXPECT_NE(dst.FindVariable("other"), nullptr);
  ASSERT_NE(dst.FindVariable("st"), nullptr);
  EXPECT_TRUE(dst.FindVariable("st")->Value().GetBool());
  // A variable read back from the status section has its Status set to 1.
  EXPECT_EQ(dst.FindVariable("st")->Status, 1);
  EXPECT_EQ(dst.FindVariable("g1"), nullptr);
}

TEST(DumpVariables, OneLinePerScriptVariable) {
  TParamCollection vars;
  vars.CreateVariable("n", PT_INT, SCOPE_GLOBAL)->Value().SetInt(-3);
  auto* arr = vars.CreateVariable("arr", PT_FLOAT, SCOPE_GLOBAL);
  arr->Value().SetDims({3});
  arr->Value().SetFloatAt(1, 1.5L);
  vars.CreateVariable("f", PT_BOOL, SCOPE_GLOBAL)->Value().SetBool(true);
  // The output shows this string's bytes differently: tab, CR and LF become backslash escapes.
  vars.CreateVariable("s", PT_STR, SCOPE_GLOBAL)->Value().SetStr("\x82\xa0\tb\r\n");
  // A variable whose name starts with a control byte does not appear in the dump.
  vars.AddVariable(PT_INT)->SetName("\x01internal");
  EXPECT_EQ(DumpVariables(vars),
            "n\tint\t-3\n"
            "arr\treal\t0,1.5,0\n"
            "f\tflag\tTRUE\n"
            "s\tstring\t\xe3\x81\x82\\tb\\r\\n\n");
}

}  // namespace
}  // namespace vorn
