// The reveal of a page tick by tick: waits scaled by the rate, fades, events held until what
// came before them has faded in, pausing and resuming, the visible area of an unpaged text,
// the caret, completion, the page's save record, hit testing and link hover.
#include <gtest/gtest.h>

#include "resources/stream.h"
#include "text_test_util.h"

namespace vorn {
namespace {

using testing::LayOut;

class Reveal {
 public:
  TViZaze z;
  TWdPages pages;
  std::vector<std::pair<int, std::string>> events;  // (tick, value)
  int tick = 0;

  explicit Reveal(int32_t rate = 256, int32_t fadeTime = 0) {
    z.width = 200;
    z.height = 200;
    z.waitRate = rate;
    z.fadeTime = fadeTime;
    z.onEvent = [this](const std::string& v) { events.emplace_back(tick, v); };
  }
  void Load(const std::string& markup) {
    pages = LayOut(z, markup);
    ASSERT_FALSE(pages.empty());
    page().Reset();
    page().SetOpacity(true);
  }
  TWdPage& page() { return pages[0]; }
  TWdPage::StepResult Step(uint32_t ms) {
    ++tick;
    return page().Step(z, ms);
  }
  // The tick in which each character was revealed, stepping `ms` at a time.
  std::vector<int> CharTicks(uint32_t ms, int maxTicks = 500) {
    std::vector<int> ticks;
    for (int i = 0; i < maxTicks && !page().Completed(); ++i)
      for (char c : Step(ms).revealed) {
        (void)c;
        ticks.push_back(tick);
      }
    return ticks;
  }
};

TEST(Reveal, WaitsScaledByTheRate) {
  struct {
    const char* markup;
    int32_t rate;
    std::vector<int> ticks;  // 5 ms each; the first tick counts no time
  } cases[] = {
      {"abcd", 256, {1, 11, 21, 31}},                         // 50 ms a character
      {"abcd", 128, {1, 6, 11, 16}},                          // 25 ms
      {"abcd", 512, {1, 21, 41, 61}},                         // 100 ms
      {"<WAIT VALUE=-100>abcd", 0, {1, 21, 41, 61}},          // a negative wait is fixed time
      {"<WAIT VALUE=-100>abcd", 512, {1, 21, 41, 61}},
      {"<WAIT VALUE=-100>abcd", -1, {1, 1, 1, 1}},
      {"abcd", 0, {1, 1, 1, 1}},                              // rate 0: the whole page at once
      {"abcd", -256, {1, 1, 1, 1}},
      {"a<WAIT VALUE=0>b</WAIT>cd", 256, {1, 11, 11, 21}},    // a wait of 0 costs nothing
  };
  for (const auto& c : cases) {
    Reveal r(c.rate);
    r.Load(c.markup);
    EXPECT_EQ(r.CharTicks(5), c.ticks) << c.markup << " at rate " << c.rate;
  }
}

TEST(Reveal, FadeInAndCompletionReportedOnce) {
  Reveal r(0, 128);
  r.Load("ab");
  std::vector<int32_t> opacity;
  int completions = 0;
  for (int i = 0; i < 20; ++i) {
    completions += r.Step(10).completed ? 1 : 0;
    opacity.push_back(r.page().rows[0].cells[0].opacity);
  }
  // 10 ms of a 128 ms fade: 20 more each tick; the first tick counts no time.
  EXPECT_EQ(std::vector<int32_t>(opacity.begin(), opacity.begin() + 4), (std::vector<int32_t>{0, 20, 40, 60}));
  EXPECT_EQ(opacity[12], 240);
  EXPECT_EQ(opacity[13], 255);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(r.page().Completed());
  EXPECT_FALSE(r.page().Busy(r.z));
  EXPECT_FALSE(r.page().TakeChanged().empty());  // every fade step repaints its glyphs
}

TEST(Reveal, EndEventsFireInSeparateTicks) {
  Reveal r(0);
  r.z.eventsEnabled = true;
  r.Load("a<EVENT VALUE=x END><EVENT VALUE=y END>b");
  std::string shown;
  for (int i = 0; i < 5; ++i) shown += r.Step(10).revealed;
  EXPECT_EQ(shown, "ab");
  ASSERT_EQ(r.events.size(), 2u);
  EXPECT_EQ(r.events[0], std::make_pair(1, std::string("x")));
  EXPECT_EQ(r.events[1], std::make_pair(2, std::string("y")));
}

TEST(Reveal, PlainEventsInARowFireTogetherOnceTheTextHasFadedIn) {
  Reveal r(0, 128);
  r.z.eventsEnabled = true;
  r.Load("a<EVENT VALUE=x><EVENT VALUE=y>b");
  std::string shown;
  for (int i = 0; i < 30; ++i) shown += r.Step(10).revealed;
  ASSERT_EQ(r.events.size(), 2u);
  EXPECT_EQ(r.events[0].first, r.events[1].first);
  EXPECT_EQ(r.events[0].first, 14);  // "a" reaches 255 in tick 14
  EXPECT_EQ(shown, "ab");
}

TEST(Reveal, TheRevealWaitsWhileEventsAreOutstanding) {
  Reveal r(0, 0);
  r.z.eventsEnabled = true;
  r.Load("a<EVENT VALUE=x>b");
  EXPECT_EQ(r.Step(10).revealed, "a");
  EXPECT_EQ(r.events.size(), 1u);
  EXPECT_EQ(r.Step(10).revealed, "b");
  // Without event reporting the events are passed over.
  Reveal off(0, 0);
  off.Load("a<EVENT VALUE=x END>b");
  EXPECT_EQ(off.Step(10).revealed, "ab");
  EXPECT_TRUE(off.events.empty());
}

TEST(Reveal, PauseAndResume) {
  Reveal r(256, 10);
  r.Load("abc");
  r.Step(10);
  r.z.paused = true;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(r.Step(10).revealed, "");
  EXPECT_FALSE(r.page().Busy(r.z));  // nothing fades while paused
  r.z.paused = false;
  r.page().Resume(r.z);
  EXPECT_EQ(r.Step(100).revealed, "");  // a fade time skips the next tick
  EXPECT_EQ(r.Step(10).revealed, "b");  // the budget started again at 0
  EXPECT_TRUE(r.page().Busy(r.z));
}

TEST(Reveal, UnpagedTextStopsAtTheVisibleAreaUntilScrolled) {
  Reveal r(0, 0);
  r.z.paging = false;
  r.z.height = 24;
  r.Load("a<BR>b<BR>c<BR>d");
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_EQ(r.Step(10).revealed, "ab");
  EXPECT_EQ(r.Step(10).revealed, "");
  EXPECT_FALSE(r.page().Busy(r.z));
  r.page().scroll = 12;
  r.page().Resume(r.z);
  EXPECT_TRUE(r.page().Busy(r.z));
  EXPECT_EQ(r.Step(10).revealed, "c");
  r.page().scroll = 24;
  EXPECT_EQ(r.Step(10).revealed, "d");
}

TEST(Reveal, CaretFollowsTheNextGlyph) {
  Reveal r(256, 0);
  r.Load("ab<BR>c");
  r.Step(10);
  EXPECT_EQ(std::make_tuple(r.z.caretX, r.z.caretY, r.z.caretHeight), std::make_tuple(12, 0, 12));
  for (int i = 0; i < 30; ++i) r.Step(10);
  EXPECT_EQ(std::make_tuple(r.z.caretX, r.z.caretY, r.z.caretHeight), std::make_tuple(12, 12, 12));
}

TEST(Reveal, PicturesCountAsStarsAndRunTheirFrameClock) {
  class Pictures : public TTextMetrics {
   public:
    std::optional<TPictureInfo> Picture(const std::string&) const override { return TPictureInfo{10, 10, true}; }
  };
  Reveal r(0, 0);
  r.pages.clear();
  testing::ParseUtf8(r.z, "a<IMG SRC=anim>");
  r.z.Layout(r.pages, 0, -1, Pictures());
  r.page().Reset();
  r.page().SetOpacity(true);
  EXPECT_EQ(r.Step(10).revealed, "a*");
  r.Step(10);
  r.Step(15);
  EXPECT_EQ(r.page().rows[0].cells[1].frameClock, 25u);
}

TEST(Reveal, SaveRecordContinuesWhereThePageStood) {
  Reveal r(256, 30);
  r.z.eventsEnabled = true;
  r.Load("abc<EVENT VALUE=e>d");
  r.CharTicks(5, 11);  // a and b shown, b still fading
  MemoryStream m;
  BinaryWriter w(m);
  r.page().SaveState(w);

  Reveal back(256, 30);
  back.z.eventsEnabled = true;
  back.Load("abc<EVENT VALUE=e>d");
  back.page().SetOpacity(false);
  MemoryView v(m.Data());
  BinaryReader rd(v, "page");
  back.page().LoadState(rd, back.z);
  const auto& cells = back.page().rows[0].cells;
  EXPECT_EQ(cells[1].opacity, 255);  // still fading when saved: saved as shown
  EXPECT_EQ(cells[2].opacity, 0);
  std::string shown;
  for (int i = 0; i < 200 && !back.page().Completed(); ++i) shown += back.Step(5).revealed;
  EXPECT_EQ(shown, "cd");
  ASSERT_EQ(back.events.size(), 1u);

  // A completed page stays completed and is not reported again; waiting events survive.
  Reveal done(0, 0);
  done.Load("ab");
  done.Step(10);
  MemoryStream m2;
  BinaryWriter w2(m2);
  done.page().SaveState(w2);
  Reveal again(0, 0);
  again.Load("ab");
  MemoryView v2(m2.Data());
  BinaryReader rd2(v2, "page");
  again.page().LoadState(rd2, again.z);
  EXPECT_FALSE(again.Step(10).completed);
  EXPECT_EQ(again.page().rows[0].cells[1].opacity, 255);
}

TEST(Reveal, ASaveRecordWithFewerGlyphsKeepsTheRest) {
  Reveal r(0, 0);
  r.Load("abc");
  MemoryStream m;
  BinaryWriter w(m);
  w.I32(0);
  w.I32(0);
  w.I32(0);
  w.Bool(false);
  w.CountedString("x\ty");
  w.I32(7);
  w.I32(999);  // opacities are clamped
  MemoryView v(m.Data());
  BinaryReader rd(v, "page");
  r.z.eventsEnabled = true;
  r.page().LoadState(rd, r.z);
  const auto& cells = r.page().rows[0].cells;
  EXPECT_EQ(cells[0].opacity, 7);
  EXPECT_EQ(cells[1].opacity, 255);
  EXPECT_EQ(cells[2].opacity, 0);
  r.Step(10);
  ASSERT_EQ(r.events.size(), 2u);  // the saved events fire once nothing fades
  EXPECT_EQ(r.events[1].second, "y");
}

TEST(HitTest, OnlyFullyShownGlyphsInsideTheArea) {
  Reveal r;
  r.Load("ab<BR>cd");
  r.page().SetOpacity(false);
  r.z.originX = 100;
  r.z.originY = 50;
  using P = TWdPage::CellPos;
  EXPECT_EQ(r.page().HitTest(r.z, 113, 55), (P{0, 1}));
  EXPECT_EQ(r.page().HitTest(r.z, 100, 62), (P{1, 0}));
  EXPECT_FALSE(r.page().HitTest(r.z, 99, 55).Valid());
  EXPECT_FALSE(r.page().HitTest(r.z, 140, 55).Valid());  // right of the row, inside the area
  EXPECT_FALSE(r.page().HitTest(r.z, 300, 55).Valid());  // past the area
  EXPECT_FALSE(r.page().HitTest(r.z, 100, 250).Valid());
  r.page().scroll = 12;
  EXPECT_EQ(r.page().HitTest(r.z, 100, 50), (P{1, 0}));
  r.page().rows[1].cells[0].opacity = 254;
  EXPECT_FALSE(r.page().HitTest(r.z, 100, 50).Valid());
  EXPECT_EQ(r.page().Text(), "ab\r\ncd");
}

TEST(HitTest, LinkHoverCoversTheRunOfTheSameTarget) {
  Reveal r;
  r.Load("x<A HREF=one>ab<BR>cd</A><A HREF=two>ef</A>");
  r.page().SetOpacity(false);
  TWdPage& p = r.page();
  EXPECT_TRUE(p.HoverLink(r.z, 1, 13));  // over "c": its run starts after the line break
  EXPECT_EQ(p.HoveredLink(), (TWdPage::CellPos{1, 0}));
  EXPECT_EQ(p.LinkText(p.HoveredLink()), "cd");
  EXPECT_TRUE(p.rows[1].cells[1].hover);
  EXPECT_FALSE(p.rows[1].cells[2].hover);  // another target
  EXPECT_FALSE(p.TakeChanged().empty());
  EXPECT_FALSE(p.HoverLink(r.z, 13, 13));  // still the same run
  EXPECT_TRUE(p.HoverLink(r.z, 25, 1));    // over "b"
  EXPECT_EQ(p.LinkText(p.HoveredLink()), "ab");
  EXPECT_FALSE(p.rows[1].cells[0].hover);
  EXPECT_TRUE(p.HoverLink(r.z, -1, -1));
  EXPECT_FALSE(p.HoveredLink().Valid());
  EXPECT_FALSE(p.rows[0].cells[1].hover);
  EXPECT_FALSE(p.HoverLink(r.z, 1, 1));  // "x" has no link
}

}  // namespace
}  // namespace vorn
