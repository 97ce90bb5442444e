// Layout with fixed cells (every character a square of its size): line breaks around the
// characters that may not start or end a row, words, NOBR and ruby runs, overflowing runs,
// pages, alignment, indents, pictures and their room in the row.
#include <gtest/gtest.h>

#include <map>

#include "text/line_break.h"
#include "text_test_util.h"

namespace vorn {
namespace {

using testing::Describe;
using testing::LayOut;
using testing::Sj;

// Pictures of fixed sizes by file name; other names do not exist.
class PictureMetrics : public TTextMetrics {
 public:
  std::map<std::string, TPictureInfo> pictures;
  std::optional<TPictureInfo> Picture(const std::string& file) const override {
    auto it = pictures.find(file);
    if (it == pictures.end()) return std::nullopt;
    return it->second;
  }
};

TViZaze Engine(int32_t width, int32_t height = 1000, int32_t size = 12) {
  TViZaze z;
  z.width = width;
  z.height = height;
  z.fontSize = size;
  return z;
}

struct BreakCase {
  const char* what;
  int32_t width;
  std::string markup;
  std::string rows;
};

TEST(Layout, LineBreaks) {
  const BreakCase cases[] = {
      {"a word and its blank stay together", 80, "Hello world", "Hello |world"},
      {"words of single-byte letters are not split", 36, "ab cd", "ab |cd"},
      {"a closing bracket never starts a row", 60, "あいうえお」", "あいうえ|お」"},
      {"nor a full stop", 48, "あいうえ。", "あいう|え。"},
      {"an opening bracket at a row's end goes on with the next character", 60, "あいうえ「お", "あいうえ|「お"},
      {"two opening brackets stay with what follows", 60, "あいう「『お", "あいう|「『お"},
      {"an opening bracket before a line break stays", 60, "あいうえ「<BR>お", "あいうえ「|お"},
      {"NOBR keeps its stretch on one row", 48, "かき<NOBR>あいう</NOBR>", "かき|あいう"},
      {"without NOBR the same text breaks anywhere", 48, "かきあいう", "かきあい|う"},
      {"a ruby group is not split", 24, "あ<RUBY VALUE=かんじ>漢字</RUBY>", "あ|漢字"},
      {"a run wider than the area overflows on a row of its own", 36, "あabcdefghij", "あ|abcdefghij"},
      {"a line break ends the row", 200, "ab<BR>cd", "ab|cd"},
      {"an empty row for each extra line break", 200, "a<BR><BR>b", "a||b"},
      {"width 0 never breaks", 0, "あいうえおかきくけこ", "あいうえおかきくけこ"},
  };
  for (const BreakCase& c : cases) {
    TViZaze z = Engine(c.width);
    std::string got = Describe(LayOut(z, c.markup));
    // Rows that hold only a line break show as empty rows.
    EXPECT_EQ(got, c.rows) << c.what;
  }
}

TEST(Layout, BreakRulesBetweenTwoGlyphs) {
  TViZaze z;
  testing::ParseUtf8(z, "ab 。「<NOBR>xy</NOBR>");
  auto g = [&](int i) { return &z.Glyph(i); };
  EXPECT_FALSE(BreakAllowedBefore(g(0), *g(1)));  // letters
  EXPECT_FALSE(BreakAllowedBefore(g(1), *g(2)));  // a blank after a word
  EXPECT_TRUE(BreakAllowedBefore(g(2), *g(4)));
  EXPECT_FALSE(BreakAllowedBefore(g(2), *g(3)));  // 。
  EXPECT_TRUE(BreakAllowedBefore(nullptr, *g(4)));
  EXPECT_TRUE(IsNoEndChar(0x8175));   // 「
  EXPECT_TRUE(IsNoStartChar(0xA1));   // ｡
  EXPECT_FALSE(IsNoStartChar(0x8175));
}

TEST(Layout, RowsPlacesAndTheirYs) {
  TViZaze z = Engine(80);
  const TWdPages pages = LayOut(z, "Hello world");
  ASSERT_EQ(pages.size(), 1u);
  const TWdPage& p = pages[0];
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(p.rows[0].width, 72);  // "Hello " fills the first row
  EXPECT_EQ(p.rows[1].y, 12);
  EXPECT_EQ(p.rows[1].cells[0].x, 0);
  EXPECT_EQ(p.rows[0].cells[4].x, 48);
  EXPECT_EQ(p.height, 24);
}

TEST(Layout, PagesFillToTheHeight) {
  TViZaze z = Engine(200, 30);
  z.lineSpace = 4;
  const TWdPages pages = LayOut(z, "a<BR>b<BR>c<BR>d");
  EXPECT_EQ(Describe(pages), "a|b # c|d");
  EXPECT_EQ(pages[0].rows[0].y, 0);
  EXPECT_EQ(pages[0].rows[1].y, 16);
  EXPECT_EQ(pages[1].rows[0].y, 0);
  EXPECT_EQ(pages[1].rows[1].y, 16);
  // One row taller than the area stays on its page instead of moving for ever.
  TViZaze small = Engine(200, 5);
  EXPECT_EQ(Describe(LayOut(small, "a<BR>b")), "a # b");
}

TEST(Layout, ARowThatDoesNotFitMovesWithTheIndentAndAlignmentItStartedWith) {
  // The second row takes an indent and a right alignment after its first glyph; a taller
  // glyph then pushes it off the page. Laid out again on the next page it starts as it did.
  TViZaze z = Engine(200, 24);
  const TWdPages pages = LayOut(z, "あ<BR>い<INDENT><DIV ALIGN=RIGHT>う<FONT SIZE=20>え");
  EXPECT_EQ(Describe(pages), "あ # いうえ");
  const TWdRow& moved = pages[1].rows[0];
  EXPECT_EQ(moved.align, kAlignLeft);
  EXPECT_EQ(moved.cells[0].x, 0);
  // A row that starts indented and aligned keeps both when it moves.
  TViZaze w = Engine(36, 24);
  const TWdPages wrapped = LayOut(w, "あいう<BR>あ<INDENT>い<DIV ALIGN=CENTER>う<BR>えお");
  EXPECT_EQ(Describe(wrapped), "あいう|あいう # _えお");
  EXPECT_EQ(wrapped[1].rows[0].align, kAlignCenter);
}

TEST(Layout, ClearStartsANewPage) {
  TViZaze z = Engine(200, 1000);
  EXPECT_EQ(Describe(LayOut(z, "a<CLEAR>b<BR CLEAR>c<BR>d")), "a # b # c|d");
}

TEST(Layout, Alignment) {
  struct {
    const char* markup;
    int32_t x;
  } cases[] = {
      {"<FONT SIZE=10>abcd", 0},
      {"<DIV ALIGN=CENTER><FONT SIZE=10>abcd", 30},  // (101 - 40) / 2
      {"<DIV ALIGN=RIGHT><FONT SIZE=10>abcd", 61},
      {"<FONT SIZE=10>abcd<DIV ALIGN=RIGHT>", 0},  // too late for a row with glyphs
  };
  for (const auto& c : cases) {
    TViZaze z = Engine(101);
    const TWdPages pages = LayOut(z, c.markup);
    EXPECT_EQ(pages[0].rows[0].cells[0].x, c.x) << c.markup;
    EXPECT_EQ(pages[0].rows[0].width, c.x + 40) << c.markup;
  }
}

TEST(Layout, AutoWidthTakesTheWidestRowWithoutChangingTheSetting) {
  TViZaze z = Engine(0);
  const TWdPages pages = LayOut(z, "<DIV ALIGN=CENTER>ab<BR>abcd");
  EXPECT_EQ(z.LaidOutWidth(), 48);
  EXPECT_EQ(z.width, 0);
  EXPECT_EQ(pages[0].width, 48);
  EXPECT_EQ(pages[0].rows[0].cells[0].x, 12);  // centred in the widest row
}

TEST(Layout, IndentHangsFromTheCurrentXUntilUndent) {
  TViZaze z = Engine(60);
  const TWdPages pages = LayOut(z, "ab<INDENT>あいうえおかき<UNDENT>くけこさしすせそ");
  EXPECT_EQ(Describe(pages), "abあいう|_えおか|_きくけ|こさしすせ|そ");
  EXPECT_EQ(pages[0].rows[1].cells[1].x, 24);
}

TEST(Layout, CellSizesFollowTheStyle) {
  TViZaze z = Engine(1000);
  z.borderWidth = 2;
  z.shadowOffset = 1;
  const TWdPages pages =
      LayOut(z, "a<I>b</I><RUBY VALUE=るび>c</RUBY><FONT SIZE=20 BORDER=0 SHADOW=0>d</FONT><FONT SHADOW=3>e");
  const auto& cells = pages[0].rows[0].cells;
  auto size = [&](size_t i) { return std::make_pair(cells[i].width, cells[i].height); };
  EXPECT_EQ(size(0), std::make_pair(17, 17));  // 12 + 2 * 2 + 1
  EXPECT_EQ(size(1), std::make_pair(19, 17));  // italic: + 12 / 5
  EXPECT_EQ(size(2), std::make_pair(17, 23));  // ruby: + 12 / 2 in height
  EXPECT_EQ(size(3), std::make_pair(20, 20));
  EXPECT_EQ(size(4), std::make_pair(19, 19));  // the window's border, the tag's shadow
  // Characters of different sizes share their bottom line.
  EXPECT_EQ(pages[0].rows[0].height, 23);
  EXPECT_EQ(cells[3].y, 3);
  EXPECT_EQ(cells[2].y, 0);
}

TEST(Layout, RubyWiderThanItsBaseTakesOnlyTheBasesWidth) {
  TViZaze z = Engine(36);
  // Seven ruby characters over one base: the base cell keeps its width (the ruby is drawn
  // over it and its neighbours) and gains the ruby band in height; the group stays whole.
  const TWdPages pages = LayOut(z, "あい<RUBY VALUE=ながいながいるび>漢字</RUBY>う");
  EXPECT_EQ(Describe(pages), "あい|漢字う");
  const auto& group = pages[0].rows[1].cells;
  EXPECT_EQ(group[0].width, 12);
  EXPECT_EQ(group[0].height, 18);
  EXPECT_EQ(group[2].y, 6);  // the plain character shares the bottom line
  EXPECT_EQ(pages[0].rows[1].height, 18);
}

TEST(Layout, PicturesAndTheRoomTheyTake) {
  PictureMetrics m;
  m.pictures["big"] = {40, 30};
  m.pictures["small"] = {8, 8};
  m.pictures["odd"] = {10, 31};
  struct {
    const char* markup;
    int32_t rowHeight;
    int32_t charY;
    int32_t pictureY;
  } cases[] = {
      {"a<IMG SRC=big>", 30, 18, 0},                 // bottom-aligned: room above
      {"a<IMG SRC=big ALIGN=TOP>", 30, 0, 0},        // top-aligned: room below
      {"a<IMG SRC=big ALIGN=CENTER>", 30, 9, 0},     // (30 - 12 + 1) / 2 = 9 above and below
      {"a<IMG SRC=odd ALIGN=CENTER>", 32, 10, 1},    // 10 above and below
      {"a<IMG SRC=small ALIGN=CENTER>", 12, 0, 2},   // shorter than the row: the row keeps its height
      {"a<IMG SRC=small ALIGN=TOP>", 12, 0, 0},
      {"a<IMG SRC=small>", 12, 0, 4},
      {"a<IMG SRC=missing>", 12, 0, 0},              // 0 x 0
  };
  for (const auto& c : cases) {
    TViZaze z = Engine(200);
    const TWdPages pages = LayOut(z, c.markup, m);
    const TWdRow& row = pages[0].rows[0];
    EXPECT_EQ(row.height, c.rowHeight) << c.markup;
    EXPECT_EQ(row.cells[0].y, c.charY) << c.markup;
    EXPECT_EQ(row.cells[1].y, c.pictureY) << c.markup;
  }
}

TEST(Layout, ACentredPictureShorterThanTheRowKeepsTheNextRowInPlace) {
  PictureMetrics m;
  m.pictures["dot"] = {2, 2};
  TViZaze z = Engine(200);
  const TWdPages pages = LayOut(z, "<FONT SIZE=24>a<IMG SRC=dot ALIGN=CENTER><BR>b", m);
  EXPECT_EQ(pages[0].rows[0].height, 24);
  EXPECT_EQ(pages[0].rows[1].y, 24);
}

TEST(Layout, HostileSizesStayBoundedAndFinish) {
  TViZaze z = Engine(100, 100);
  z.lineSpace = INT32_MAX;
  const TWdPages pages = LayOut(z, "<FONT SIZE=2147483647 BORDER=2147483647 SHADOW=2147483647>ab<BR>c<BR>d");
  ASSERT_FALSE(pages.empty());
  for (const TWdPage& p : pages)
    for (const TWdRow& r : p.rows)
      for (const TWdCell& c : r.cells) {
        EXPECT_LE(c.width, TTextMetrics::kMaxExtent);
        EXPECT_GE(c.width, 0);
      }
  TViZaze neg = Engine(100, 100);
  const TWdPages negPages = LayOut(neg, "<FONT SIZE=-50>abc");
  EXPECT_EQ(negPages[0].rows[0].cells[0].width, 0);
}

TEST(Layout, ARangeOfTheListAndAppendedPages) {
  TViZaze z = Engine(200);
  testing::ParseUtf8(z, "ab<BR>cd<BR>ef");
  TWdPages pages;
  z.Layout(pages, 3, 4, TTextMetrics());  // "cd"
  z.Layout(pages, 6, -1, TTextMetrics());
  EXPECT_EQ(Describe(pages), "cd # ef");
  EXPECT_EQ(pages[0].rows[0].cells[0].index, 3);
  z.Layout(pages, 9, 20, TTextMetrics());  // past the end: nothing
  EXPECT_EQ(pages.size(), 2u);
}

}  // namespace
}  // namespace vorn
