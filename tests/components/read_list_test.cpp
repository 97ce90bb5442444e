// Read marks: candidates confirmed only by their own window, marks kept once, the saved form
// read back, and damaged saved lists refused without touching the list.
#include "components/vorn_read_list.h"

#include <gtest/gtest.h>

#include "resources/binary_reader.h"
#include "resources/error.h"
#include "resources/stream.h"

namespace vorn {
namespace {

std::vector<uint8_t> Saved(const TVornReadList& list) {
  MemoryStream m;
  BinaryWriter w(m);
  list.Save(w);
  return m.Data();
}

void LoadInto(TVornReadList& list, std::vector<uint8_t> bytes) {
  MemoryStream m(std::move(bytes));
  BinaryReader r(m, "read list");
  list.Load(r);
}

TEST(ReadList, OnlyTheCandidatesOwnWindowConfirmsIt) {
  TVornReadList list;
  list.SetCandidate("mes1", "main.vsb", 2, 5);
  list.Confirm("mes2");  // another window completing its page
  EXPECT_FALSE(list.IsRead("main.vsb", 5, 2));
  list.Confirm("mes1");
  EXPECT_TRUE(list.IsRead("MAIN.VSB", 5, 2));  // page files compare as file names do
  EXPECT_FALSE(list.IsRead("main.vsb", 2, 5));
  EXPECT_FALSE(list.HasCandidate());
  list.Confirm("mes1");  // nothing pending: nothing happens

  // A newer candidate replaces an older one; confirming twice keeps one mark.
  list.SetCandidate("mes1", "main.vsb", 0, 1);
  list.SetCandidate("mes1", "main.vsb", 2, 5);
  list.Confirm("mes1");
  EXPECT_FALSE(list.IsRead("main.vsb", 1, 0));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Item(0)->commands.size(), 1u);

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.IsRead("main.vsb", 5, 2));
}

TEST(ReadList, SavedListsReadBackWithTheirCandidate) {
  TVornReadList list;
  for (int page = 0; page < 3; ++page) {
    list.SetCandidate("mes", "a.vsb", page, 4);
    list.Confirm("mes");
  }
  list.SetCandidate("mes", "b.vsb", 0, 1);
  list.Confirm("mes");
  list.SetCandidate("mes", "b.vsb", 7, 1);
  const std::vector<uint8_t> bytes = Saved(list);

  TVornReadList back;
  LoadInto(back, bytes);
  EXPECT_EQ(Saved(back), bytes);
  EXPECT_TRUE(back.IsRead("a.vsb", 4, 2));
  EXPECT_TRUE(back.IsRead("b.vsb", 1, 0));
  back.Confirm("mes");  // the saved candidate is still pending
  EXPECT_TRUE(back.IsRead("b.vsb", 1, 7));
}

TEST(ReadList, DamagedDataIsRefusedAndLeavesTheListAsItWas) {
  TVornReadList good;
  good.SetCandidate("mes", "a.vsb", 1, 2);
  good.Confirm("mes");
  const std::vector<uint8_t> bytes = Saved(good);

  auto withInt = [&](size_t at, int32_t v) {
    std::vector<uint8_t> b = bytes;
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    return b;
  };
  const size_t markCount = 4 + 4 + 5;  // file count, name count, "a.vsb"
  const std::vector<std::vector<uint8_t>> damaged = {
      withInt(0, -1),                  // negative file count
      withInt(0, 0x7FFFFFFF),          // more files than bytes
      withInt(markCount, -3),          // negative mark count
      withInt(markCount, 100000000),   // marks the data cannot hold
      withInt(4, 0x40000000),          // a name longer than the data
      {bytes.begin(), bytes.end() - 1},  // truncated in the candidate
      {},
  };
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    TVornReadList list;
    list.SetCandidate("w", "kept.vsb", 3, 4);
    list.Confirm("w");
    const std::vector<uint8_t> before = Saved(list);
    EXPECT_THROW(LoadInto(list, damaged[i]), EFormatError);
    EXPECT_EQ(Saved(list), before);
  }
}

}  // namespace
}  // namespace vorn
