// TextIns text in page sources is markup, compiled by the text engine itself: what vornc
// stores is what the player's parser makes of the same text.
#include <gtest/gtest.h>

#include "script/commands_text.h"
#include "script/page_compiler.h"
#include "text/vizaze_stream.h"
#include "text_test_util.h"

namespace vorn {
namespace {

using testing::GlyphText;

const TComTextIns& FirstTextIns(const TPage& page) { return dynamic_cast<const TComTextIns&>(page.Commands()[0]); }

TEST(MessageText, TextInsStoresTheCompiledMarkup) {
  const std::string markup = "<FONT COLOR=#FF0000>赤</FONT><BR>x <RUBY VALUE=かん>漢</RUBY><VAR NAME=score>";
  auto page = CompilePageSource("TextIns \"" + markup + "\"; window: \"mes\"\n");
  const std::vector<uint8_t>& stored = FirstTextIns(*page).text;
  ASSERT_GE(stored.size(), 9u);
  EXPECT_EQ(std::string(stored.begin(), stored.begin() + 9), "ViZaze102");
  TViZaze fromPage, parsed;
  fromPage.LoadStream(stored);
  testing::ParseUtf8(parsed, markup, kResetTextDelay);
  EXPECT_EQ(GlyphText(fromPage), GlyphText(parsed));
  EXPECT_EQ(fromPage.SaveStream(), parsed.SaveStream());
  EXPECT_EQ(GlyphAs<TWdChar>(&fromPage.Glyph(0))->wait, 50);  // @TextDelay after a reset
}

TEST(MessageText, MarkupThePlayerWouldRefuseIsACompileError) {
  try {
    CompilePageSource("Calc 1\nTextIns \"ab<A>c</A>\"\n");
    FAIL() << "no error";
  } catch (const ECompileError& e) {
    const std::string msg = e.what();
    EXPECT_EQ(msg.rfind("main.vps:2: ", 0), 0u) << msg;
    EXPECT_NE(msg.find("<A>タグにHREF値がありません"), std::string::npos) << msg;
  }
}

TEST(MessageText, AnEmptyTextIsAnEmptyCompiledText) {
  auto page = CompilePageSource("TextIns \"\"\n");
  TViZaze z;
  z.LoadStream(FirstTextIns(*page).text);
  EXPECT_EQ(z.GlyphCount(), 0);
}

}  // namespace
}  // namespace vorn
