// Names and lookups: default names, the clash rules between visual and non-visual components,
// the stem_n renaming, relative and absolute base names, marked objects and name listings.
#include <gtest/gtest.h>

#include "components/vorn_base_list.h"
#include "support/test_components.h"

namespace vorn {
namespace {

using test::TestBox;
using test::TestPicture;
using test::TestTimer;

class NamingTest : public ::testing::Test {
 protected:
  NamingTest() { test::UseTestKinds(list); }
  template <class T>
  T* Named(const std::string& name) {
    T* o = list.Create<T>();
    o->SetName(name);
    if (TVornControl* c = o->AsControl()) c->SetParent(&list.CurrentBase());
    return o;
  }
  EngineState state;
  TVornBaseList list{state};
};

TEST_F(NamingTest, NewObjectsGetTheFirstFreeDefaultName) {
  TestBox* a = list.Create<TestBox>();
  TestTimer* b = list.Create<TestTimer>();
  EXPECT_EQ(a->Name(), "object0");
  EXPECT_EQ(b->Name(), "object1");
  a->SetName("pic");
  EXPECT_EQ(list.Create<TestBox>()->Name(), "object0");  // free again
  EXPECT_EQ(list.Create<TestBox>()->Name(), "object2");
  EXPECT_EQ(list.UniqueName("object"), "object3");
  EXPECT_EQ(list.UniqueName("\001BASE"), "\001BASE2");  // the base names are taken
}

TEST_F(NamingTest, ANonVisualComponentTakesTheNameAndTheOtherIsDeleted) {
  TestTimer* first = Named<TestTimer>("t");
  const ObjectRef<TVornObject> firstRef(first);
  TestTimer* second = Named<TestTimer>("t");
  EXPECT_TRUE(first->IsMarkedForDeletion());
  EXPECT_EQ(first->Name(), "");
  EXPECT_EQ(list.FindObject("t"), second);
  const int before = list.ObjectCount();
  list.UpdateComponents();
  EXPECT_EQ(list.ObjectCount(), before - 1);
  EXPECT_EQ(firstRef.Get(), nullptr);

  // Against a control: a timer deletes the control, a control renames the timer.
  TestBox* box = Named<TestBox>("x");
  Named<TestTimer>("x");
  EXPECT_TRUE(box->IsMarkedForDeletion());
  TestTimer* timer = Named<TestTimer>("y");
  TestBox* other = Named<TestBox>("y");
  EXPECT_FALSE(timer->IsMarkedForDeletion());
  EXPECT_EQ(timer->Name(), "y_2");
  EXPECT_EQ(list.FindObject("y"), other);
}

TEST_F(NamingTest, AControlTakesTheNameAndRenamesTheOther) {
  TestPicture* first = Named<TestPicture>("pic");
  TestPicture* second = Named<TestPicture>("pic");
  EXPECT_EQ(first->Name(), "pic_2");
  TestPicture* third = Named<TestPicture>("pic");
  EXPECT_EQ(second->Name(), "pic_3");
  EXPECT_EQ(first->Name(), "pic_2");
  EXPECT_EQ(list.FindObject("pic"), third);
  EXPECT_FALSE(first->IsMarkedForDeletion() || second->IsMarkedForDeletion());
}

TEST_F(NamingTest, TheRenamedControlCountsUpFromItsOwnNumber) {
  struct Case {
    std::vector<std::string> existing;  // names already in the list; the first clashes
    std::string expected;               // the new name of the first
  };
  const Case cases[] = {
      {{"pic_2"}, "pic_3"},              // the clashing name itself is in use
      {{"pic_2", "pic_3", "pic_4"}, "pic_5"},
      {{"a_1"}, "a_1_2"},                // _1 is not a number above 1: kept in the stem
      {{"a_0"}, "a_0_2"},
      {{"pic_07"}, "pic_7"},  // counts from the number itself
      {{"pic_"}, "pic__2"},
      {{"p_-3"}, "p_-3_2"},
      {{"p_99999999999999999999"}, "p_99999999999999999999_2"},  // no number that fits
      {{"\x83\x5f" "5"}, "\x83\x5f" "5_2"},  // 0x5F is the second byte of a character here
      {{"\x82\xa0_3", "\x82\xa0_4"}, "\x82\xa0_5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.existing.front());
    TVornBaseList l(state);
    std::vector<TVornObject*> made;
    for (const std::string& n : c.existing) {
      TestBox* b = l.Create<TestBox>();
      b->SetName(n);
      made.push_back(b);
    }
    TestBox* newcomer = l.Create<TestBox>();
    newcomer->SetName(c.existing.front());
    EXPECT_EQ(made.front()->Name(), c.expected);
    EXPECT_EQ(newcomer->Name(), c.existing.front());
  }
}

TEST_F(NamingTest, BaseNamesAreRelativeForObjectsAndAbsoluteForParents) {
  list.Flip(1, 0, {}, false);  // base 1 is shown now, no transition
  ASSERT_EQ(list.CurrentIndex(), 1);
  EXPECT_EQ(list.FindObject(""), &list.Base(1));
  EXPECT_EQ(list.FindObject("\001BASE0"), &list.Base(1));
  EXPECT_EQ(list.FindObject("\001"), &list.Base(0));
  EXPECT_EQ(list.FindObject("\001BASE1"), &list.Base(0));
  EXPECT_EQ(list.FindParent(""), &list.Base(1));
  EXPECT_EQ(list.FindParent("\001"), &list.Base(0));
  EXPECT_EQ(list.FindParent("\001BASE0"), &list.Base(0));
  EXPECT_EQ(list.FindParent("\001BASE1"), &list.Base(1));
  TestBox* box = list.Create<TestBox>();
  box->SetPropStr(PR_PARENT, "\001BASE0");
  EXPECT_EQ(box->Parent(), &list.Base(0));
}

TEST_F(NamingTest, MarkedObjectsAreNotFoundButStayListedUntilTheUpdatePass) {
  TestBox* a = Named<TestBox>("a");
  TestTimer* t = Named<TestTimer>("t");
  Named<TestBox>("b");
  a->MarkForDeletion();  // marked, name kept
  EXPECT_EQ(list.FindObject("a"), nullptr);
  EXPECT_EQ(list.FindParent("a"), nullptr);
  EXPECT_EQ(list.IndexOfName("a"), 0);
  EXPECT_EQ(list.FindParent("t"), nullptr);  // not a control
  EXPECT_EQ(list.FindObject("t"), t);
  std::vector<std::string> names;
  EXPECT_EQ(list.ListNames(names, 0, &list), 2);  // t and b; a is marked
  EXPECT_EQ(names, (std::vector<std::string>{"t", "b"}));
  names.clear();
  EXPECT_EQ(list.ListNames(names, LT_BOX, &list.CurrentBase()), 1);
  EXPECT_EQ(names, std::vector<std::string>{"b"});
  list.UpdateComponents();
  EXPECT_EQ(list.IndexOfName("a"), -1);
  EXPECT_EQ(list.IndexOfName("b"), 1);
}

}  // namespace
}  // namespace vorn
