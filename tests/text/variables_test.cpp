// Variables in message text: expansion from the variables or from captured values, history
// characters, collapsing, capturing, text positions, and the compiled expressions of old
// texts.
#include <gtest/gtest.h>

#include "params/build_vorn_parser.h"
#include "params/param_collection.h"
#include "resources/stream.h"
#include "text_test_util.h"

namespace vorn {
namespace {

using testing::GlyphText;
using testing::ParseUtf8;
using testing::Sj;

class Variables : public ::testing::Test {
 protected:
  Variables() {
    vars.CreateVariable("name", PT_STR, SCOPE_GLOBAL)->Value().SetStr(Sj("太郎"));
    vars.CreateVariable("n", PT_INT, SCOPE_GLOBAL)->Value().SetInt(7);
    vars.CreateVariable("lines", PT_STR, SCOPE_GLOBAL)->Value().SetStr("a\r\nb\tc");
  }
  TParamCollection vars;
};

TEST_F(Variables, ExpandInsertsTheValueWithTheVariablesStyle) {
  TViZaze z;
  ParseUtf8(z, "<A HREF=l><WAIT VALUE=9><B>[<VAR NAME=name>]<VAR NAME=\"n * 2\"><VAR NAME=lines><VAR NAME=missing>");
  const int last = z.ExpandVariables(0, -1, false, &vars);
  EXPECT_EQ(GlyphText(z), "[<7>太郎]<7>14<7>a<130>bc<7>");
  EXPECT_EQ(last, z.GlyphCount() - 1);
  const TWdChar& taro = *GlyphAs<TWdChar>(&z.Glyph(2));
  EXPECT_EQ(taro.Kind(), wkVarChar);
  EXPECT_EQ(taro.Style().style, kStyleBold);
  EXPECT_EQ(taro.link, "l");
  EXPECT_EQ(taro.wait, 9);
  EXPECT_EQ(GlyphAs<TWdOpeVar>(&z.Glyph(1))->value, Sj("太郎"));
  // Text positions count stored glyphs only.
  EXPECT_EQ(z.TextPosition(4), 2);  // "]", after "[" and the variable
  EXPECT_EQ(z.TextPosition(3), 2);  // a generated glyph: the position of the next stored one
  EXPECT_EQ(z.GlyphAtTextPosition(2), 4);
  EXPECT_EQ(z.GlyphAtTextPosition(99), z.GlyphCount());
  // Expanding again replaces the generated glyphs; collapsing removes them.
  vars.FindVariable("name")->Value().SetStr("x");
  z.ExpandVariables(0, -1, false, &vars);
  EXPECT_EQ(GlyphText(z), "[<7>x]<7>14<7>a<130>bc<7>");
  EXPECT_EQ(z.CollapseVariables(0, -1), 5);
  EXPECT_EQ(GlyphText(z), "[<7>]<7><7><7>");
}

TEST_F(Variables, ARangeExpandsOnlyItsOwnVariables) {
  TViZaze z;
  ParseUtf8(z, "<VAR NAME=n>|<VAR NAME=n>");
  EXPECT_EQ(z.ExpandVariables(2, 2, false, &vars), 3);
  EXPECT_EQ(GlyphText(z), "<7>|<7>7");
  EXPECT_EQ(z.CollapseVariables(2, 3), 2);
  EXPECT_EQ(GlyphText(z), "<7>|<7>");
}

TEST_F(Variables, CapturedValuesWinAndSurviveAsText) {
  TViZaze z;
  ParseUtf8(z, "<VAR NAME=name><VAR NAME=lines><VAR NAME=n>");
  z.ExpandVariables(0, -1, false, &vars);
  z.CaptureVariables(0, -1);
  // CR is kept as code 1; a line feed, which shows nothing, is left out.
  EXPECT_EQ(z.CapturedText(), "name=" + Sj("太郎") + "\r\nlines=a\x01" "b\tc\r\nn=7");

  TViZaze later;
  ParseUtf8(later, "<VAR NAME=NAME><VAR NAME=lines><VAR NAME=n>");
  later.SetCapturedText(z.CapturedText());
  vars.FindVariable("name")->Value().SetStr("changed");
  later.ExpandVariables(0, -1, false, &vars);
  EXPECT_EQ(GlyphText(later), "<7>太郎<7>a<130>bc<7>7");  // names compare case-insensitively
  EXPECT_EQ(later.CapturedValue("lines") ? *later.CapturedValue("lines") : "", "a\rb\tc");
}

TEST_F(Variables, HistoryCharactersShowOnlyWhenAsked) {
  TViZaze z;
  ParseUtf8(z, "a<HISTCHAR VALUE=name>b");
  z.ExpandVariables(0, -1, false, &vars);
  EXPECT_EQ(GlyphText(z), "a<10>b");
  z.ExpandVariables(0, -1, true, &vars);
  EXPECT_EQ(GlyphText(z), "a<10>太郎b");
}

TEST_F(Variables, FailuresShowNothing) {
  TViZaze z;
  ParseUtf8(z, "<VAR NAME=\"(\"><VAR NAME=\"1 / 0\"><VAR NAME=n>");
  z.ExpandVariables(0, -1, false, nullptr);  // no variables at all
  EXPECT_EQ(GlyphText(z), "<7><7><7>");
  z.ExpandVariables(0, -1, false, &vars);
  EXPECT_EQ(GlyphText(z), "<7><7><7>7");
}

TEST_F(Variables, OldTextsCarryCompiledExpressions) {
  TViZaze z;
  ParseUtf8(z, "<VAR NAME=\"n + 1\">");
  TViZaze old;
  old.LoadStream(z.SaveStream(100));
  old.ExpandVariables(0, -1, false, &vars);
  EXPECT_EQ(GlyphText(old), "<7>8");
  old.CaptureVariables(0, -1);
  EXPECT_EQ(old.CapturedText(), "");  // no expression text to key a captured value by
}

TEST_F(Variables, CopiedGlyphsLeaveGeneratedOnesBehind) {
  TViZaze source;
  ParseUtf8(source, "<B>a</B><VAR NAME=n>b");
  source.ExpandVariables(0, -1, false, &vars);
  TViZaze dest;
  ParseUtf8(dest, "<B>x</B>");
  dest.CopyGlyphs(source, 0, -1);
  EXPECT_EQ(GlyphText(dest), "xa<7>b");
  EXPECT_EQ(dest.Styles().Count(), 2);  // the bold style is shared with dest's own
  EXPECT_EQ(GlyphAs<TWdChar>(&dest.Glyph(0))->decorate, GlyphAs<TWdChar>(&dest.Glyph(1))->decorate);
  dest.CopyGlyphs(source, 3, 3);
  EXPECT_EQ(GlyphText(dest), "xa<7>bb");
}

}  // namespace
}  // namespace vorn
