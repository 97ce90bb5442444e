// The message window on the component model: pages turned only by the script, the start
// event holding the reveal, playing/complete events, read marks, link clicks, text events,
// and the text it paints onto the composed screen.
#include "components/vorn_mes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "components/component_factory.h"
#include "components/component_host.h"
#include "components/vorn_base_list.h"
#include "components/vorn_read_list.h"
#include "platform/font_source.h"
#include "resources/array_string.h"
#include "resources/binary_reader.h"
#include "resources/error.h"
#include "resources/stream.h"
#include "resources/cp932.h"
#include "text/font_pixels.h"

namespace vorn {
namespace {

std::string Sj(const std::string& utf8) { return Utf8ToCp932(utf8); }

FontSource& Fonts() {
  static std::unique_ptr<FontSource> fonts = CreateFontSource();
  return *fonts;
}

class TextHost : public ComponentHost {
 public:
  TFontPixelManager glyphs{&Fonts()};
  TVornReadList reads;
  TextServices Text() override {
    TextServices s;
    s.glyphs = &glyphs;
    s.reads = &reads;
    s.picture = [](const std::string& file) -> std::shared_ptr<const TextPicture> {
      if (file != "pic.bmp") return nullptr;
      auto p = std::make_shared<TextPicture>();
      p->pixels.SetSize(12, 10, 32);
      p->pixels.Fill(static_cast<uint32_t>(p->pixels.ColorToPixel(0x0000FF)));
      return p;
    };
    return s;
  }
};

class MesTest : public ::testing::Test {
 protected:
  MesTest() {
    list.SetSize(320, 240);
    state.FrameDelta = 15;
  }
  TVornMes* Window(const std::string& name, int32_t left, int32_t top, int32_t width, int32_t height) {
    auto* mes = static_cast<TVornMes*>(CreateByType(list, LT_MES));
    mes->SetName(name);
    mes->SetParent(&list.CurrentBase());
    mes->SetPropInt(PR_LEFT, left);
    mes->SetPropInt(PR_TOP, top);
    mes->SetPropInt(PR_WIDTH, width);
    mes->SetPropInt(PR_HEIGHT, height);
    mes->SetPropInt(PR_FONTHEIGHT, 16);
    mes->SetPropInt(PR_FONTCOLOR, 0xFFFFFF);
    mes->SetPropInt(PR_TEXTDELAY, 256);  // 50 ms a character
    return mes;
  }
  // The queued events as "id handler args...", then an empty queue.
  std::vector<std::string> Drain() {
    std::vector<std::string> out;
    for (int i = 0; i < list.Events().Count(); ++i) {
      const TTimerData& e = list.Events()[i];
      std::string line = std::to_string(e.EventId) + " " + e.Handler;
      for (const std::string& a : e.Args.Items()) line += " " + Cp932ToUtf8(a);
      out.push_back(line);
    }
    list.Events().Clear();
    return out;
  }
  // Ticks until nothing more is queued by the window for `n` ticks, collecting the events.
  std::vector<std::string> Run(int ticks) {
    std::vector<std::string> all;
    for (int i = 0; i < ticks; ++i) {
      list.UpdateComponents();
      for (std::string& e : Drain()) all.push_back(std::move(e));
    }
    return all;
  }
  int Count(const std::vector<std::string>& events, const std::string& prefix) {
    int n = 0;
    for (const std::string& e : events) n += e.rfind(prefix, 0) == 0;
    return n;
  }

  EngineState state;
  TextHost host;
  TVornBaseList list{state, &host};
};

TEST_F(MesTest, PagesTurnOnlyWhenTheScriptSetsTheIndex) {
  TVornMes* mes = Window("mes", 10, 10, 200, 20);  // one 16-pixel row a page
  mes->SetPropStr(PR_ONPLAYSTART, "start");
  mes->SetPropStr(PR_ONPLAYEND, "end");
  mes->SetPropStr(PR_TEXT, Sj("あいう<BR>かきく<BR>さしす"));
  EXPECT_EQ(mes->PropInt(PR_COUNT), 3);
  EXPECT_EQ(mes->PropInt(PR_INDEX), 0);
  EXPECT_EQ(Drain(), std::vector<std::string>{"101 start 0"});

  const std::vector<std::string> events = Run(200);
  EXPECT_EQ(Count(events, "43 end"), 1);
  // Completed, but never turned: still page 0, and playing because more pages follow.
  EXPECT_EQ(mes->PropInt(PR_INDEX), 0);
  EXPECT_TRUE(mes->PropBool(PR_PLAYING));
  EXPECT_EQ(Cp932ToUtf8(mes->PropStr(PR_TEXT)), "あいう\r\n");

  // The same index again neither restarts the page nor raises its start.
  mes->SetPropInt(PR_INDEX, 0);
  mes->SetPropInt(PR_INDEX, 7);   // outside the pages
  mes->SetPropInt(PR_INDEX, -1);
  EXPECT_TRUE(Drain().empty());
  EXPECT_TRUE(Run(5).empty());

  // The click handler's assignment shows the next page.
  mes->SetPropInt(PR_INDEX, 2);
  EXPECT_EQ(Drain(), std::vector<std::string>{"101 start 0"});
  EXPECT_EQ(Cp932ToUtf8(mes->PropStr(PR_TEXT)), "さしす");
  EXPECT_TRUE(mes->PropBool(PR_PLAYING));  // the last page, still revealing
  Run(200);
  EXPECT_FALSE(mes->PropBool(PR_PLAYING));
  EXPECT_EQ(mes->PropInt(PR_INDEX), 2);
}

TEST_F(MesTest, TheStartEventHoldsTheRevealUntilHandled) {
  TVornMes* mes = Window("mes", 0, 0, 200, 100);
  mes->SetPropStr(PR_ONPLAYSTART, "start");
  mes->SetPropStr(PR_ONPLAYING, "playing");
  mes->SetPropStr(PR_TEXT, Sj("あい"));
  for (int i = 0; i < 10; ++i) list.UpdateComponents();
  // Only the start is queued while it waits to be handled.
  ASSERT_EQ(list.Events().Count(), 1);
  Drain();
  list.UpdateComponents();
  EXPECT_EQ(Drain(), std::vector<std::string>{"32 playing あ"});
  Run(3);
  list.UpdateComponents();
  EXPECT_EQ(Drain(), std::vector<std::string>{"32 playing い"});
}

TEST_F(MesTest, PropertiesForwardToTheTextEngine) {
  TVornMes* mes = Window("mes", 0, 0, 100, 50);
  mes->SetPropInt(PR_DELAY, -5);
  EXPECT_EQ(mes->PropInt(PR_DELAY), 0);
  mes->SetPropBool(PR_ANTIALIAS, false);
  EXPECT_FALSE(mes->PropBool(PR_ANTIALIAS));
  EXPECT_EQ(mes->Engine().antialias, 0);
  mes->SetPropBool(PR_ANTIALIAS, true);
  EXPECT_EQ(mes->Engine().antialias, 3);
  EXPECT_EQ(mes->Engine().width, 100);
  EXPECT_EQ(mes->Engine().height, 50);
  mes->SetPropBool(PR_TEXTPAUSED, true);
  EXPECT_TRUE(mes->Engine().paused);
  mes->SetPropBool(PR_TEXTPAUSED, false);
  EXPECT_FALSE(mes->Engine().paused);
  mes->SetPropStr(PR_ONNOTIFY, "n");
  EXPECT_TRUE(mes->Engine().eventsEnabled);
  // An empty window has no page to show or play.
  EXPECT_EQ(mes->PropInt(PR_COUNT), 0);
  EXPECT_FALSE(mes->PropBool(PR_PLAYING));
  EXPECT_EQ(mes->PropStr(PR_TEXT), "");
}

TEST_F(MesTest, ReadMarksAreRecordedByTheWindowThatShowedThePage) {
  TVornMes* mes = Window("mes", 0, 0, 200, 20);
  TVornMes* other = Window("other", 0, 100, 200, 20);
  mes->SetPropStr(PR_ONPLAYSTART, "start");
  mes->SetReadSource(true, "main.vsb", 4);
  mes->SetPropStr(PR_TEXT, Sj("一<BR>二"));
  Drain();
  mes->SetPropInt(PR_INDEX, 1);
  EXPECT_EQ(Drain(), std::vector<std::string>{"101 start 0"});
  // Another window completing its page confirms nothing of this one (paused meanwhile).
  mes->SetPropBool(PR_PAUSED, true);
  other->SetPropStr(PR_ONPLAYEND, "other_end");
  other->SetPropStr(PR_TEXT, Sj("他"));
  EXPECT_EQ(Count(Run(100), "43 other_end"), 1);
  EXPECT_FALSE(host.reads.IsRead("main.vsb", 4, 1));
  mes->SetPropBool(PR_PAUSED, false);
  Run(100);
  EXPECT_TRUE(host.reads.IsRead("main.vsb", 4, 1));
  EXPECT_FALSE(host.reads.IsRead("main.vsb", 4, 0));
  // Shown again, the page says it was read.
  mes->SetPropInt(PR_INDEX, 0);
  Drain();
  mes->SetPropInt(PR_INDEX, 1);
  EXPECT_EQ(Drain(), std::vector<std::string>{"101 start 1"});
}

TEST_F(MesTest, AClickOnALinkRaisesOnLinkAndTakesThePress) {
  TVornMes* mes = Window("mes", 20, 20, 200, 100);
  mes->SetPropInt(PR_TEXTDELAY, 0);
  mes->SetPropInt(PR_DELAY, 0);
  mes->SetPropStr(PR_ONLINK, "link");
  mes->SetHandler(HandlerSlot::LButtonDown, "down");
  mes->SetPropStr(PR_TEXT, Sj("前<A HREF=\"行先\">リンク</A>後"));
  Run(5);
  // Over the link (the second character of 16 pixels): it lights up and the click is its.
  list.SetMousePosition(20 + 16 + 4, 20 + 8);
  list.UpdateInput();
  Drain();
  list.MouseButtonDown(true);
  list.UpdateInput();
  EXPECT_EQ(Drain(), std::vector<std::string>{"46 link リンク 行先"});
  list.MouseButtonUp();
  list.UpdateInput();
  Drain();
  // Over plain text the press is the window's ordinary one.
  list.SetMousePosition(20 + 4, 20 + 8);
  list.UpdateInput();
  Drain();
  list.MouseButtonDown(true);
  list.UpdateInput();
  EXPECT_EQ(Drain(), std::vector<std::string>{"36 down 4 8"});
  list.MouseButtonUp();
  list.UpdateInput();

  // With capture link on, only link text catches the mouse.
  mes->SetPropBool(PR_CAPTURELINK, true);
  EXPECT_EQ(mes->HitTest(20 + 4, 20 + 8, kHitLeftPress), nullptr);
  EXPECT_EQ(mes->HitTest(20 + 16 + 4, 20 + 8, kHitLeftPress), mes);
}

TEST_F(MesTest, TextEventsReachTheNotifyHandlerAsLines) {
  TVornMes* mes = Window("mes", 0, 0, 200, 100);
  mes->SetPropStr(PR_ONNOTIFY, "note");
  mes->SetPropStr(PR_TEXT, Sj("あ<EVENT VALUE=\"一行目&#13;&#10;二行目\">い"));
  const std::vector<std::string> events = Run(100);
  EXPECT_EQ(Count(events, "33 note"), 1);
}

TEST_F(MesTest, TheRevealedTextIsPaintedOntoTheScreenEvenInAMissingFont) {
  TVornMes* mes = Window("mes", 40, 30, 200, 100);
  mes->SetPropStr(PR_FONTNAME, Sj("どこにもない書体"));
  mes->SetPropInt(PR_FONTHEIGHT, 24);
  mes->SetPropStr(PR_TEXT, Sj("日本語"));
  auto lit = [&](const TRect& r) {
    int n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) n += (list.Composed().GetPixel(x, y) & 0xFFFFFF) != 0;
    return n;
  };
  list.Compose();
  list.ClearDirty();
  EXPECT_EQ(lit({0, 0, 320, 240}), 0);  // the page starts hidden
  // Three ticks in (the first waits for the page's start): the first character only.
  for (int i = 0; i < 3; ++i) list.UpdateComponents();
  list.Compose();
  list.ClearDirty();
  EXPECT_GT(lit({40, 30, 64, 54}), 30);
  EXPECT_EQ(lit({64, 30, 320, 240}), 0);
  Run(100);
  list.Compose();
  EXPECT_GT(lit({64, 30, 112, 54}), 60);
  EXPECT_EQ(lit({0, 0, 40, 240}), 0);  // nothing outside the window
}

TEST_F(MesTest, PicturesInTextTakeTheirSizeAndShow) {
  TVornMes* mes = Window("mes", 30, 20, 200, 100);
  mes->SetPropInt(PR_TEXTDELAY, 0);
  mes->SetPropStr(PR_TEXT, Sj("<IMG SRC=\"pic.bmp\">あ<IMG SRC=\"none.bmp\">い"));
  const TWdRow& row = mes->ShownPage()->rows.at(0);
  ASSERT_EQ(row.cells.size(), 4u);
  EXPECT_EQ(row.cells[0].width, 12);
  EXPECT_EQ(row.cells[2].width, 0);  // a picture that cannot be read takes no room
  Run(10);
  list.Compose();
  const uint32_t red = static_cast<uint32_t>(list.Composed().ColorToPixel(0x0000FF));
  const int32_t top = 20 + row.y + row.cells[0].y;
  EXPECT_EQ(list.Composed().GetPixel(30 + 5, top + 5), red);
}

std::vector<uint8_t> SaveList(TVornBaseList& list, int version = kGameSaveVersion) {
  MemoryStream s;
  BinaryWriter w(s);
  list.SaveToStream(w, version);
  return s.Take();
}

void LoadList(TVornBaseList& list, const std::vector<uint8_t>& bytes, int version = kGameSaveVersion) {
  MemoryView v(bytes);
  BinaryReader r(v, "saved game");
  list.LoadFromStream(r, version);
  EXPECT_TRUE(r.AtEnd()) << r.Remaining() << " bytes left";
}

TVornMes* FindMes(TVornBaseList& list, const std::string& name) {
  return dynamic_cast<TVornMes*>(list.FindObject(name));
}

TEST_F(MesTest, ASavedWindowComesBackOnItsPageWithItsRevealState) {
  TVornMes* mes = Window("mes", 10, 10, 200, 20);
  mes->SetPropStr(PR_ONPLAYEND, "end");
  mes->SetPropBool(PR_CAPTURELINK, true);
  mes->SetReadSource(true, "main.vsb", 2);
  mes->SetPropStr(PR_TEXT, Sj("あいう<BR>かきくけこ<BR>さしす"));
  mes->SetPropInt(PR_INDEX, 1);
  Run(6);  // part of page 1 shown
  const std::vector<uint8_t> bytes = SaveList(list);

  for (int version : {kGameSaveVersion, 119, 112, 103}) {
    SCOPED_TRACE(version);
    EngineState otherState;
    TextHost otherHost;
    TVornBaseList back(otherState, &otherHost);
    back.SetSize(320, 240);
    LoadList(back, version == kGameSaveVersion ? bytes : SaveList(list, version), version);
    TVornMes* loaded = FindMes(back, "mes");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->PropInt(PR_INDEX), 1);
    EXPECT_EQ(loaded->PropInt(PR_COUNT), 3);
    EXPECT_EQ(Cp932ToUtf8(loaded->PropStr(PR_TEXT)), "かきくけこ\r\n");
    EXPECT_EQ(loaded->PropStr(PR_ONPLAYEND), "end");
    EXPECT_TRUE(loaded->ReadMode());
    EXPECT_EQ(loaded->PropBool(PR_CAPTURELINK), version >= 120);
    // The same glyphs are shown as before the save.
    const TWdPage& a = *mes->ShownPage();
    const TWdPage& b = *loaded->ShownPage();
    for (size_t c = 0; c < a.rows[0].cells.size(); ++c) EXPECT_EQ(a.rows[0].cells[c].opacity, b.rows[0].cells[c].opacity) << c;
    if (version == kGameSaveVersion) {
      EXPECT_EQ(SaveList(back), bytes);
    }
  }
}

TEST_F(MesTest, ASavedPageIndexIsHeldToThePagesTheTextHasNow) {
  TVornMes* mes = Window("mes", 10, 10, 200, 20);
  mes->SetPropStr(PR_TEXT, "a<BR>b<BR>c");
  mes->SetPropInt(PR_INDEX, 2);
  std::vector<uint8_t> bytes = SaveList(list);
  // The same text without its line breaks lays out into one page.
  const std::string from = "a<BR>b<BR>c", to = "abcdefghijk";
  auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  ASSERT_NE(at, bytes.end());
  std::copy(to.begin(), to.end(), at);
  EngineState otherState;
  TVornBaseList back(otherState, &host);
  back.SetSize(320, 240);
  LoadList(back, bytes);
  TVornMes* loaded = FindMes(back, "mes");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->PropInt(PR_COUNT), 1);
  EXPECT_EQ(loaded->PropInt(PR_INDEX), 0);
  EXPECT_EQ(loaded->PropStr(PR_TEXT), "abcdefghijk");
}

TEST_F(MesTest, DamagedWindowRecordsAreRefused) {
  TVornMes* mes = Window("mes", 10, 10, 200, 20);
  mes->SetPropStr(PR_TEXT, Sj("あいう"));
  const std::vector<uint8_t> bytes = SaveList(list);
  // Every truncation fails cleanly, the page-state block's size included.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    EngineState otherState;
    TVornBaseList back(otherState, &host);
    MemoryView v(std::span<const uint8_t>(bytes.data(), cut));
    BinaryReader r(v, "saved game");
    EXPECT_THROW(back.LoadFromStream(r, kGameSaveVersion), EVornError) << cut;
  }
}

}  // namespace
}  // namespace vorn
