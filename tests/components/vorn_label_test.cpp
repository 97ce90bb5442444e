// The caption: lines, its measured size (glyph advances, zoom), alignment, painting at its
// size, zoomed and hidden, and its saved record.
#include "components/vorn_label.h"

#include <gtest/gtest.h>

#include "components/component_factory.h"
#include "components/component_host.h"
#include "components/save_record.h"
#include "components/vorn_base_list.h"
#include "platform/font_source.h"
#include "resources/binary_reader.h"
#include "resources/cp932.h"
#include "resources/stream.h"
#include "text/font_pixels.h"

namespace vorn {
namespace {

FontSource& Fonts() {
  // The font source is made once, on first use, and shared by every test in this file.
  static std::unique_ptr<FontSource> fonts = CreateFontSource();
  return *fonts;
}

class GlyphHost : public ComponentHost {
 public:
  // Glyph pixels are produced through the shared font source.
  TFontPixelManager glyphs{&Fonts()};
  TextServices Text() override {
    TextServices s;
    s.glyphs = &glyphs;
    return s;
  }
};

class LabelTest : public ::testing::Test {
 protected:
  LabelTest() { list.SetSize(320, 240); }
  TVornLabel* Label(const std::string& utf8) {
    auto* label = static_cast<TVornLabel*>(CreateByType(list, LT_LABEL));
    label->SetName("cap");
    label->SetParent(&list.CurrentBase());
    label->SetPropInt(PR_LEFT, 20);
    label->SetPropInt(PR_TOP, 10);
    label->SetPropStr(PR_FONTNAME, Utf8ToCp932("ＭＳ ゴシック"));
    label->SetPropInt(PR_FONTHEIGHT, 16);
    label->SetPropInt(PR_FONTCOLOR, 0x00FFFF);
    label->SetPropStr(PR_TEXT, Utf8ToCp932(utf8));
    return label;
  }
  // Counts pixels in r whose colour bits are not zero, after a full repaint; the top byte is
  // masked off.
  int Lit(const TRect& r) {
    list.Base(0).MarkAllDirty();
    list.Compose();
    list.ClearDirty();
    int n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) n += (list.Composed().GetPixel(x, y) & 0xFFFFFF) != 0;
    return n;
  }
  EngineState state;
  GlyphHost host;
  TVornBaseList list{state, &host};
};

TEST_F(LabelTest, TextSplitsIntoLinesWithoutAFinalEmptyOne) {
  struct Case {
    const char* text;
    size_t lines;
  };
  // A final CRLF adds no line, a lone CR or LF each break a line, empty text has no lines, and a
  // lone CRLF makes one empty line.
  for (const Case c : {Case{"ab\r\n", 1}, Case{"ab", 1}, Case{"a\r\n\r\nb", 3}, Case{"a\rb\nc", 3}, Case{"", 0},
                       Case{"\r\n", 1}}) {
    TVornLabel* label = Label(c.text);
    EXPECT_EQ(label->Lines().size(), c.lines) << c.text;
    // Freeing each label keeps the name "cap" free for the next case.
    list.FreeObject(label);
  }
}

TEST_F(LabelTest, SizeIsTheWidestLineByTheLineStepTimesZoom) {
  TVornLabel* label = Label("あいう\r\nあ");
  EXPECT_EQ(label->TextWidth(), 48);  // three full-width advances of 16
  // Two lines of 16 make 32; a line space of 4 is added to every line step, so 2 × (16 + 4) = 40.
  EXPECT_EQ(label->TextHeight(), 32);
  EXPECT_EQ(label->Width(), 48);
  label->SetPropInt(PR_LINESPACE, 4);
  EXPECT_EQ(label->TextHeight(), 40);
  label->SetPropInt(PR_ZOOMX, 512);
  label->SetPropInt(PR_ZOOMY, 128);
  // Zoom 256 is one to one: 512 doubles the width from 48 to 96, and 128 halves the height from 40
  // to 20.
  EXPECT_EQ(label->Width(), 96);
  EXPECT_EQ(label->Height(), 20);
  // Hostile heights measure within bounds.
  label->SetPropInt(PR_FONTHEIGHT, INT32_MIN);
  EXPECT_LE(label->TextHeight(), 8192);
  EXPECT_LE(label->TextWidth(), 8192);
}

TEST_F(LabelTest, PaintsItsLinesWhereTheyAreAligned) {
  TVornLabel* label = Label("あいう\r\nあ");
  // The first line fills from (20, 10) over its 48 by 16 size, to x 68.
  EXPECT_GT(Lit({20, 10, 68, 26}), 60);
  EXPECT_GT(Lit({20, 26, 36, 42}), 20);   // the short line starts at the left
  EXPECT_EQ(Lit({36, 26, 68, 42}), 0);
  // Right alignment moves the short 16-wide line to x 52..68.
  label->SetPropInt(PR_HALIGN, 2);        // right: the short line moves to the end
  EXPECT_EQ(Lit({20, 26, 52, 42}), 0);
  EXPECT_GT(Lit({52, 26, 68, 42}), 20);
  EXPECT_EQ(Lit({0, 0, 20, 240}), 0);
  label->SetPropInt(PR_ALPHA, 0);
  // Alpha 0 paints nothing anywhere.
  EXPECT_EQ(Lit({0, 0, 320, 240}), 0);
  label->SetPropInt(PR_ALPHA, 255);
  label->SetPropInt(PR_ZOOMX, 512);       // stretched into its doubled width
  // At zoom 512 the lines stretch from x 20 to x 116.
  EXPECT_GT(Lit({68, 10, 116, 42}), 40);
}

TEST_F(LabelTest, TheSavedRecordReadsBack) {
  TVornLabel* label = Label("見出し\r\n二行目");
  label->SetPropInt(PR_FONTSTYLE, 1 | 4);
  label->SetPropInt(PR_HALIGN, 1);
  label->SetPropInt(PR_ZOOMY, 300);
  MemoryStream m;
  BinaryWriter w(m);
  list.SaveToStream(w, kGameSaveVersion);
  const std::vector<uint8_t> bytes = m.Take();
  EngineState otherState;
  TVornBaseList back(otherState, &host);
  back.SetSize(320, 240);
  MemoryView v(bytes);
  BinaryReader r(v, "saved game");
  back.LoadFromStream(r, kGameSaveVersion);
  auto* loaded = dynamic_cast<TVornLabel*>(back.FindObject("cap"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Cp932ToUtf8(loaded->PropStr(PR_TEXT)), "見出し\r\n二行目");
  EXPECT_EQ(loaded->PropInt(PR_FONTSTYLE), 1 | 4);
  EXPECT_EQ(loaded->PropInt(PR_HALIGN), 1);
  // The loaded label is measured again from its restored font and text, and must match the
  // original.
  EXPECT_EQ(loaded->Height(), label->Height());
  EXPECT_EQ(loaded->Width(), label->Width());
  MemoryStream again;
  BinaryWriter w2(again);
  back.SaveToStream(w2, kGameSaveVersion);
  // The re-save must match the first save byte for byte.
  EXPECT_EQ(again.Data(), bytes);
}

}  // namespace
}  // namespace vorn
