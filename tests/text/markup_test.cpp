// The tag interpreter: every tag's effect on the glyphs and their styles, attribute and
// colour values, shared styles, and the A-without-HREF error.
#include <gtest/gtest.h>

#include "resources/error.h"
#include "text/markup.h"
#include "text/tag_val_list.h"
#include "text_test_util.h"

namespace vorn {
namespace {

using testing::GlyphText;
using testing::ParseUtf8;
using testing::Sj;

const TWdChar& CharAt(const TViZaze& z, int i) {
  const TWdChar* c = GlyphAs<TWdChar>(&z.Glyph(i));
  if (!c) throw std::runtime_error("glyph " + std::to_string(i) + " is not a character");
  return *c;
}

TEST(MarkupColor, ValuesAndTheFormsThatKeepTheCurrentColour) {
  struct {
    const char* value;
    std::optional<int32_t> expected;
  } cases[] = {
      {"#FF0000", 0x0000FF},   // red lands in the low byte
      {"#00ff80", 0x80FF00},
      {"#1234567", 0x563412},  // digits after the sixth are not read
      {"red", std::nullopt},
      {"FF0000", std::nullopt},
      {"#F00", std::nullopt},    // fewer than six digits: nothing is read past the value
      {"#12345", std::nullopt},
      {"#", std::nullopt},
      {"#GG0000", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMarkupColor(c.value), c.expected) << c.value;
}

TEST(MarkupColor, AShortValueAtTheEndOfTheTextReadsNothingPastIt) {
  // The value's bytes are the last of a buffer of their own; a read past them is caught by
  // the sanitizers.
  const std::string raw = "#ABC";
  auto heap = std::make_unique<char[]>(raw.size());
  std::copy(raw.begin(), raw.end(), heap.get());
  EXPECT_EQ(ParseMarkupColor(std::string_view(heap.get(), raw.size())), std::nullopt);
}

TEST(TagAttributes, QuotesBareNamesAndFirstMatch) {
  const TagAttributes a("<IMG SRC=\"a b.png\" ALT='x y' END width = 5 src=second>");
  EXPECT_EQ(a.Value("src"), "a b.png");  // names compare case-insensitively; the first wins
  EXPECT_EQ(a.Value("ALT"), "x y");
  ASSERT_TRUE(a.Has("END"));
  EXPECT_FALSE(a.Find("END")->has_value());
  EXPECT_EQ(a.Value("WIDTH"), "5");
  EXPECT_FALSE(a.Has("HEIGHT"));
  EXPECT_EQ(TagAttributes("<A HREF=\"open").Value("HREF"), "open");  // an unclosed quote runs to the end
}

TEST(Markup, FontPushesEveryStackAndCloseTagPopsThem) {
  TViZaze z;
  ParseUtf8(z,
            "a<FONT SIZE=20 COLOR=#FF0000 BCOLOR=#00FF00 SCOLOR=#0000FF NAME=\"ＭＳ 明朝\" BORDER SHADOW=-3>b"
            "<FONT COLOR=red SIZE=x>c</FONT>d</FONT>e</FONT>f");
  const TDecorate& a = CharAt(z, 0).Style();
  const TDecorate& b = CharAt(z, 1).Style();
  const TDecorate& c = CharAt(z, 2).Style();
  EXPECT_EQ(a, TDecorate());
  EXPECT_EQ(b.size, 20);
  EXPECT_EQ(b.color, 0x0000FF);
  EXPECT_EQ(b.borderColor, 0x00FF00);
  EXPECT_EQ(b.shadowColor, 0xFF0000);
  EXPECT_EQ(b.fontName, Sj("ＭＳ 明朝"));
  EXPECT_EQ(b.borderWidth, 1);   // bare BORDER
  EXPECT_EQ(b.shadowOffset, 0);  // negative becomes 0
  // A colour word and a size that is no number keep the current values.
  EXPECT_EQ(c, b);
  EXPECT_EQ(CharAt(z, 3).Style(), b);
  EXPECT_EQ(CharAt(z, 4).Style(), a);
  EXPECT_EQ(CharAt(z, 5).Style(), a);  // a closing tag too many pops nothing

  // Equal styles are one object.
  EXPECT_EQ(CharAt(z, 0).decorate, CharAt(z, 5).decorate);
  EXPECT_EQ(CharAt(z, 1).decorate, CharAt(z, 3).decorate);
  EXPECT_EQ(z.Styles().Count(), 2);
  // A bare NAME keeps the current face; an empty one stands for the window's.
  TViZaze y;
  ParseUtf8(y, "<FONT NAME=a><FONT NAME>b<FONT NAME=\"\">c");
  EXPECT_EQ(CharAt(y, 0).Style().fontName, "a");
  EXPECT_EQ(CharAt(y, 1).Style().fontName, "");
}

TEST(Markup, BorderAndShadowValues) {
  struct {
    const char* attrs;
    int32_t border;
  } cases[] = {{"", -1}, {" BORDER", 1}, {" BORDER=3", 3}, {" BORDER=-3", 0}, {" BORDER=x", 1}, {" BORDER=$10", 16}};
  for (const auto& c : cases) {
    TViZaze z;
    ParseUtf8(z, std::string("<FONT") + c.attrs + ">a");
    EXPECT_EQ(CharAt(z, 0).Style().borderWidth, c.border) << c.attrs;
  }
}

TEST(Markup, StyleFlagsNoBreakRubyLinkAndWait) {
  TViZaze z;
  ParseUtf8(z,
            "<B>a<I>b<U>c<S>d</B></I></U></S>e<NOBR><RUBY VALUE=かな>漢</RUBY></NOBR>"
            "<A HREF=go\\nthere>f</A><WAIT VALUE=120>g<WAIT VALUE=-100>h</WAIT></WAIT>i<WAIT VALUE=zz>j",
            30);
  EXPECT_EQ(CharAt(z, 0).Style().style, kStyleBold);
  EXPECT_EQ(CharAt(z, 3).Style().style, kStyleBold | kStyleItalic | kStyleUnderline | kStyleStrikeOut);
  EXPECT_EQ(CharAt(z, 4).Style().style, 0);
  const TWdChar& kanji = CharAt(z, 5);
  EXPECT_EQ(kanji.code, 0x8ABF);  // 漢
  EXPECT_EQ(kanji.Style().noBreak, 1);
  EXPECT_EQ(kanji.Style().ruby, Sj("かな"));
  EXPECT_EQ(CharAt(z, 6).link, "go\r\nthere");  // HREF is unescaped
  EXPECT_EQ(CharAt(z, 6).Style().ruby, "");
  EXPECT_EQ(CharAt(z, 7).link, "");
  EXPECT_EQ(CharAt(z, 6).wait, 30);  // outside WAIT: the default given to Parse
  EXPECT_EQ(CharAt(z, 7).wait, 120);
  EXPECT_EQ(CharAt(z, 8).wait, -100);
  EXPECT_EQ(CharAt(z, 9).wait, 30);
  EXPECT_EQ(CharAt(z, 10).wait, 30);  // a WAIT value that is no number keeps the current wait
}

TEST(Markup, ControlGlyphs) {
  TViZaze z;
  ParseUtf8(z,
            "<DIV ALIGN=center>a<DIV ALIGN=TOP>b</DIV></DIV></DIV><INDENT><UNDENT><BR><BR CLEAR><CLEAR>"
            "<EVENT VALUE=\"say hi\"><EVENT VALUE=x\\\\y END><EVENT><BLINK><VAR NAME=score><VAR>"
            "<HISTCHAR VALUE=who><HISTCHAR>");
  EXPECT_EQ(GlyphText(z), "<2>a<2>b<2><2><2><4><5><3><3><3><6><6><6><7><10>");
  auto align = [&](int i) { return GlyphAs<TWdOpeAlign>(&z.Glyph(i))->align; };
  EXPECT_EQ(align(0), kAlignCenter);
  EXPECT_EQ(align(2), kAlignLeft);  // TOP is no DIV alignment
  EXPECT_EQ(align(4), kAlignCenter);
  EXPECT_EQ(align(5), kAlignLeft);
  EXPECT_EQ(align(6), kAlignLeft);  // popping the empty stack leaves its default
  auto clear = [&](int i) { return GlyphAs<TWdOpeReturn>(&z.Glyph(i))->clear; };
  EXPECT_FALSE(clear(9));
  EXPECT_TRUE(clear(10));
  EXPECT_TRUE(clear(11));
  auto event = [&](int i) { return *GlyphAs<TWdOpeEvent>(&z.Glyph(i)); };
  EXPECT_EQ(event(12).value, "say hi");
  EXPECT_FALSE(event(12).end);
  EXPECT_EQ(event(13).value, "x\\y");
  EXPECT_TRUE(event(13).end);
  EXPECT_EQ(event(14).value, "");
  EXPECT_EQ(GlyphAs<TWdOpeVar>(&z.Glyph(15))->expression, "score");
  EXPECT_EQ(z.Glyph(16).Kind(), wkHistChar);
  EXPECT_EQ(GlyphAs<TWdOpeVar>(&z.Glyph(16))->expression, "who");
}

TEST(Markup, Pictures) {
  TViZaze z;
  ParseUtf8(z,
            "<IMG SRC=a.png><IMG SRC=b.png ALIGN=LEFT><IMG SRC=c.png ALIGN=top>"
            "<NOBR><RUBY VALUE=r><A HREF=h><WAIT VALUE=7><IMG SRC=d.png ALIGN=Center><IMG>");
  ASSERT_EQ(z.GlyphCount(), 4);
  auto img = [&](int i) { return *GlyphAs<TWdImg>(&z.Glyph(i)); };
  EXPECT_EQ(img(0).file, "a.png");
  EXPECT_EQ(img(0).align, kAlignBottom);
  EXPECT_EQ(img(1).align, kAlignBottom);  // LEFT is no picture alignment
  EXPECT_EQ(img(2).align, kAlignTop);
  EXPECT_EQ(img(3).align, kAlignCenter);
  EXPECT_TRUE(img(3).noBreak);
  EXPECT_EQ(img(3).ruby, "r");
  EXPECT_EQ(img(3).link, "h");
  EXPECT_EQ(img(3).wait, 7);
}

TEST(Markup, AnchorWithoutHrefFailsAndKeepsWhatCameBefore) {
  TViZaze z;
  try {
    ParseUtf8(z, "ab<A>c");
    FAIL() << "no error";
  } catch (const EVornError& e) {
    EXPECT_EQ(std::string(e.what()), kTextNoHref);
    EXPECT_EQ(Cp932ToUtf8(e.what()), "<A>タグにHREF値がありません");
  }
  EXPECT_EQ(GlyphText(z), "ab");
  // A bare HREF is an empty link, not an error.
  ParseUtf8(z, "<A HREF>c</A>");
  EXPECT_EQ(CharAt(z, 0).link, "");
}

TEST(Markup, TextIsCharactersInShiftJisAndIgnoredBlocksGiveNothing) {
  TViZaze z;
  ParseUtf8(z, "日本 a<!-- x --><SCRIPT>y</SCRIPT><STYLE>z</STYLE>\\<b");
  EXPECT_EQ(GlyphText(z), "日本 a<b");
  EXPECT_EQ(CharAt(z, 0).code, 0x93FA);
  EXPECT_EQ(CharAt(z, 2).code, ' ');
  // A lead byte at the very end stands alone.
  z.Parse("a\x82", 50);
  EXPECT_EQ(CharAt(z, 1).code, 0x82);
}

TEST(Markup, ParseStartsAfresh) {
  TViZaze z;
  ParseUtf8(z, "<B>a");
  z.SetCapturedText("x=1");
  ParseUtf8(z, "b");
  EXPECT_EQ(GlyphText(z), "b");
  EXPECT_EQ(z.Styles().Count(), 1);
  EXPECT_EQ(z.CapturedText(), "");
}

TEST(TagValList, EmptyStacksGiveTheirDefaults) {
  TTagValList v(77);
  v.wait.Pop();
  v.align.Pop();
  EXPECT_EQ(v.wait.Top(), 77);
  EXPECT_EQ(v.align.Top(), kAlignLeft);
  v.size.Push(9);
  v.size.Push(10);
  v.size.Pop();
  EXPECT_EQ(v.Decorate().size, 9);
  EXPECT_EQ(v.Decorate().color, -1);
}

TEST(DecorateList, ChangeMovesSharesOrEditsInPlace) {
  TViZaze z;
  ParseUtf8(z, "ab<B>c</B>");
  // a and b share one style: changing a makes a new one and leaves b alone.
  z.ChangeStyle(0, [](TDecorate& d) { d.color = 5; });
  EXPECT_EQ(CharAt(z, 0).Style().color, 5);
  EXPECT_EQ(CharAt(z, 1).Style().color, -1);
  EXPECT_EQ(z.Styles().Count(), 3);
  // a is the only user of its style now: changed in place, no new style.
  z.ChangeStyle(0, [](TDecorate& d) { d.color = 6; });
  EXPECT_EQ(z.Styles().Count(), 3);

  // Changing b into c's style moves it to c's object.
  z.ChangeStyle(1, [](TDecorate& d) { d.style = kStyleBold; });
  EXPECT_EQ(CharAt(z, 1).decorate, CharAt(z, 2).decorate);
  EXPECT_EQ(TDecorateList::Users(CharAt(z, 2).decorate), 2);
}

TEST(DecorateList, AStyleChangedInPlaceIsFoundUnderItsNewValueOnly) {
  TDecorateList list;
  const TDecorate plain;
  TDecorateList::Ref ref = list.Intern(plain);
  list.Change(ref, [](TDecorate& d) { d.color = 6; });  // its only user: changed in place
  EXPECT_EQ(list.Count(), 1);
  TDecorate six;
  six.color = 6;
  EXPECT_EQ(list.Intern(six), ref);
  EXPECT_NE(list.Intern(plain), ref);
  EXPECT_EQ(list.Count(), 2);
}

}  // namespace
}  // namespace vorn
