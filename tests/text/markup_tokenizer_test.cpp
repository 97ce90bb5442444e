// The markup tokeniser against a table of texts: blanks and line ends, PRE and TEXTAREA
// modes, double-quote mode, backslash escapes (never taken from a Shift-JIS trail byte),
// comments and SCRIPT/STYLE blocks, nested and unterminated tags.
#include <gtest/gtest.h>

#include "text/markup_tokenizer.h"

namespace vorn {
namespace {

// Text tokens as [text], tags as written, ignored blocks as {block}; separated by blanks.
std::string Describe(const std::vector<MarkupToken>& tokens) {
  std::string s;
  for (const MarkupToken& t : tokens) {
    if (!s.empty()) s += ' ';
    switch (t.kind) {
      case MarkupTokenKind::Text: s += "[" + t.text + "]"; break;
      case MarkupTokenKind::Tag: s += t.text; break;
      case MarkupTokenKind::Ignored: s += "{" + t.text + "}"; break;
    }
  }
  return s;
}

struct Case {
  const char* what;
  std::string input;
  std::string expected;
};

TEST(MarkupTokenizer, Table) {
  const Case cases[] = {
      {"escaped less-than is a character and ends its token", "a\\<b", "[a<] [b]"},
      {"escaped greater-than too", "a\\>b", "[a>] [b]"},
      {"the other escapes", "\\%\\{\\}\\\\\\\"", "[%{}\\\"]"},
      {"backslash n is no escape in text", "a\\nb", "[a\\nb]"},
      {"tags cut text", "a<B>b</B>c", "[a] <B> [b] </B> [c]"},
      {"two blanks become one", "a  b", "[a b]"},
      {"a leading blank stays", " a", "[ a]"},
      {"a line end becomes a blank", "a\rb", "[a b]"},
      {"a line end after a blank is dropped", "a \rb", "[a b]"},
      {"two line ends give one blank", "a\r\rb", "[a b]"},
      {"a line end at a token's start is dropped", "\ra", "[a]"},
      {"a tab outside a mode is dropped", "a\tb", "[ab]"},
      {"code 20 is a blank, dropped after a blank", "a\x14\x14" "b", "[a b]"},
      {"PRE: line ends are BR, a tab eight blanks", "<PRE>a\rb\tc</PRE>", "<PRE> [a] <BR> [b        c] </PRE>"},
      {"PRE: the line end right after the tag is skipped", "<PRE>\ra\r</PRE>", "<PRE> [a] <BR> </PRE>"},
      {"PRE: blanks still collapse", "<pre>a  b</pre>", "<pre> [a b] </pre>"},
      {"TEXTAREA: line ends cut tokens without BR", "<TEXTAREA>a\rb</TEXTAREA>c\rd", "<TEXTAREA> [a] [b] </TEXTAREA> [c d]"},
      {"quotes keep blanks and brackets", "\"a  <b>\"", "[\"a  <b>\"]"},
      {"quotes drop line ends and tabs", "\"a\r\tb\"", "[\"ab\"]"},
      {"an escaped quote starts no quote mode", "\\\"a  b", "[\"a b]"},
      {"a quoted attribute value protects blanks and >", "<A HREF=\"x > y\">z</A>", "<A HREF=\"x > y\"> [z] </A>"},
      {"nested tags", "<A HREF=<x>>t", "<A HREF=<x>> [t]"},
      {"a line end inside a tag is a blank", "<FONT\rSIZE=3>", "<FONT SIZE=3>"},
      {"comments are one ignored token", "a<!-- <B> -->b", "[a] {<!-- <B> -->} [b]"},
      {"an unclosed comment runs to the end", "a<!-- b", "[a] {<!-- b}"},
      {"SCRIPT blocks, any case", "<script>x<y</SCRIPT>z", "{<script>x<y</SCRIPT>} [z]"},
      {"STYLE blocks", "<STYLE>p{}</style>z", "{<STYLE>p{}</style>} [z]"},
      {"an unterminated tag is text", "a<B", "[a] [<B]"},
      {"two characters are no tag", "<>", "[<>]"},
      // "ソ" and "表" end in the byte of a backslash: it escapes nothing.
      {"a trail byte is no backslash", "\x83\x5c<B>x", "[\x83\x5c] <B> [x]"},
      {"nor before a quote", "\x95\x5c\"a  b\"", "[\x95\x5c\"a  b\"]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(TokenizeMarkup(c.input)), c.expected) << c.what;
}

TEST(MarkupTokenizer, LinesAreJoinedWithCR) {
  EXPECT_EQ(JoinMarkupLines("a\r\nb\nc\rd"), "a\rb\rc\rd");
  EXPECT_EQ(JoinMarkupLines("a\r\n"), "a");  // a final line break opens no empty line
  EXPECT_EQ(TagName("<FONT SIZE=3>"), "FONT");
  EXPECT_EQ(TagName("</A>"), "/A");
}

}  // namespace
}  // namespace vorn
