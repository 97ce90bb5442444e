// A laid-out page rasterised into its surfaces and drawn from them: ruby over its group,
// colours and opacities per glyph, outlined text through the coverage, clipping to the text
// area, and the opacity rule of pictures in text.
#include "text/page_render.h"

#include <gtest/gtest.h>

#include "platform/font_source.h"
#include "text_test_util.h"

namespace vorn {
namespace {

using testing::LayOut;

// Each byte of two 32-bit pixels within 2: the fill through coverage reaches 254/255 of the
// colour at full coverage.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -2 || d > 2) return false;
  }
  return true;
}

FontSource& Fonts() {
  static std::unique_ptr<FontSource> fonts = CreateFontSource();
  return *fonts;
}

struct Rendered {
  TViZaze z;
  TWdPages pages;
  TFontPixelManager fonts{&Fonts()};
  TPageCanvas canvas;
  TDIBX target;

  explicit Rendered(const std::string& markup, int32_t size = 24) {
    z.width = 300;
    z.height = 100;
    z.fontSize = size;
    z.color = 0xFFFFFF;
    z.originX = 10;
    z.originY = 20;
    pages = LayOut(z, markup);
    canvas.Render(pages.at(0), z, fonts, 32, false);
    target.SetSize(400, 200, 32);
    target.Fill(0);
  }
  TWdPage& page() { return pages[0]; }
  const TWdCell& cell(size_t i) { return page().rows.at(0).cells.at(i); }
  void Draw() { canvas.Draw(page(), z, target, TTextMetrics()); }
  // Pixels of the target inside r that are not black.
  int Lit(const TRect& r) const {
    int n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) n += target.GetPixel(x, y) != 0;
    return n;
  }
};

TEST(PageRender, RubyIsDrawnOnceAboveItsGroupAndTheBaseBelowTheBand) {
  Rendered r("<RUBY VALUE=かんじ>漢字</RUBY>の");
  const int32_t band = 12;  // half the size
  const TWdCell& first = r.cell(0);
  const TWdCell& second = r.cell(1);
  const TWdCell& plain = r.cell(2);
  const int32_t rowTop = r.page().rows[0].y;
  // The group's first character inks the ruby band; the second draws only its base.
  EXPECT_LT(first.inked.top, rowTop + first.y + band);
  EXPECT_GE(second.inked.top, rowTop + second.y + band);
  // Ruby characters spread over the group: the band has ink over both characters.
  int bandInkFirst = 0, bandInkSecond = 0;
  const TDIBX& cov = r.canvas.Coverage();
  for (int32_t y = rowTop + first.y; y < rowTop + first.y + band; ++y) {
    for (int32_t x = first.x; x < first.x + first.width; ++x) bandInkFirst += cov.GetPixel(x, y) != 0;
    for (int32_t x = second.x; x < second.x + second.width; ++x) bandInkSecond += cov.GetPixel(x, y) != 0;
  }
  EXPECT_GT(bandInkFirst, 0);
  EXPECT_GT(bandInkSecond, 0);
  // The character without ruby shares the row's bottom line and has no band.
  EXPECT_FALSE(plain.inked.Empty());
  EXPECT_GE(plain.inked.top, rowTop + plain.y);
}

TEST(PageRender, GlyphsShowInTheirColoursAtTheirOpacities) {
  Rendered r("白<FONT COLOR=#FF0000>赤</FONT>白");
  ASSERT_EQ(r.page().rows[0].cells.size(), 3u);
  r.page().At({0, 2}).opacity = 0;
  r.Draw();
  auto moved = [&](const TRect& i) { return TRect{i.left + 10, i.top + 20, i.right + 10, i.bottom + 20}; };
  const TRect white = moved(r.cell(0).inked), red = moved(r.cell(1).inked), hidden = moved(r.cell(2).inked);
  EXPECT_GT(r.Lit(white), 20);
  EXPECT_EQ(r.Lit(hidden), 0);
  // Fully covered pixels carry the glyph's colour.
  const uint32_t redPixel = static_cast<uint32_t>(r.target.ColorToPixel(0x0000FF));
  const uint32_t whitePixel = static_cast<uint32_t>(r.target.ColorToPixel(0xFFFFFF));
  int redFull = 0, whiteFull = 0;
  for (int32_t y = red.top; y < red.bottom; ++y)
    for (int32_t x = red.left; x < red.right; ++x) redFull += Near(r.target.GetPixel(x, y), redPixel);
  for (int32_t y = white.top; y < white.bottom; ++y)
    for (int32_t x = white.left; x < white.right; ++x) whiteFull += Near(r.target.GetPixel(x, y), whitePixel);
  EXPECT_GT(redFull, 10);
  EXPECT_GT(whiteFull, 10);

  // Half opacity: nothing comes near full white.
  r.target.Fill(0);
  r.page().At({0, 0}).opacity = 128;
  r.Draw();
  int full = 0;
  for (int32_t y = white.top; y < white.bottom; ++y)
    for (int32_t x = white.left; x < white.right; ++x) full += Near(r.target.GetPixel(x, y), whitePixel);
  EXPECT_EQ(full, 0);
  EXPECT_GT(r.Lit(white), 20);
}

TEST(PageRender, OutlinedTextIsCopiedThroughItsCoverage) {
  Rendered r("<FONT BCOLOR=#00FF00 BORDER=2>縁</FONT>");
  r.Draw();
  const TRect i = r.cell(0).inked;
  const uint32_t green = static_cast<uint32_t>(r.target.ColorToPixel(0x00FF00));
  const uint32_t white = static_cast<uint32_t>(r.target.ColorToPixel(0xFFFFFF));
  int borders = 0, texts = 0;
  for (int32_t y = i.top; y < i.bottom; ++y)
    for (int32_t x = i.left; x < i.right; ++x) {
      borders += r.target.GetPixel(x + 10, y + 20) == green;
      texts += r.target.GetPixel(x + 10, y + 20) == white;
    }
  EXPECT_GT(borders, 20);
  EXPECT_GT(texts, 10);
}

TEST(PageRender, ARunDrawnAtOnceEqualsItsGlyphsDrawnOneByOne) {
  // Characters drawn alike go out in one call over their union; ink of a hidden character or
  // one drawn otherwise stays out of it.
  Rendered r("あいう<FONT COLOR=#00FF00>えお</FONT>かき<RUBY VALUE=るびるびるびるび>く</RUBY>け");
  r.page().At({0, 5}).opacity = 0;
  r.page().At({0, 6}).opacity = 100;
  r.Draw();
  TDIBX expected;
  expected.SetSize(400, 200, 32);
  expected.Fill(0);
  for (const TWdCell& c : r.page().rows[0].cells) {
    if (c.opacity <= 0 || c.inked.Empty()) continue;
    const TGlyphInk ink = CharacterInk(*GlyphAs<TWdChar>(c.glyph.get()), false, r.z);
    expected.FillMask(c.inked.left + 10, c.inked.top + 20, c.opacity,
                      static_cast<uint32_t>(expected.ColorToPixel(ink.textColor)), false, false, c.inked,
                      r.canvas.Coverage());
  }
  int differ = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 400; ++x) differ += expected.GetPixel(x, y) != r.target.GetPixel(x, y);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(r.Lit(r.target.Bounds()), 200);
}

TEST(PageRender, DrawingStaysInsideTheTextAreaAndTheTargetClip) {
  Rendered r("あいうえおかきくけこ");
  r.z.width = 50;  // narrower than the text: the rest is cut off
  r.Draw();
  EXPECT_GT(r.Lit({10, 20, 60, 120}), 0);
  EXPECT_EQ(r.Lit({60, 0, 400, 200}), 0);
  // An origin far outside the target draws nothing and touches nothing.
  r.target.Fill(0);
  r.z.originX = INT32_MAX - 5;
  r.z.originY = INT32_MIN + 5;
  r.Draw();
  EXPECT_EQ(r.Lit(r.target.Bounds()), 0);
}

TEST(PageRender, AHiddenRenderStartsEveryGlyphAtZeroAndReleaseFreesTheSurfaces) {
  Rendered r("あい");
  r.canvas.Render(r.page(), r.z, r.fonts, 32, true);
  for (const TWdCell& c : r.page().rows[0].cells) EXPECT_EQ(c.opacity, 0);
  r.Draw();
  EXPECT_EQ(r.Lit(r.target.Bounds()), 0);
  r.canvas.Release();
  EXPECT_EQ(r.canvas.Colour().Width(), 0);
  r.Draw();  // drawing a released canvas is harmless
}

TEST(PictureOpacity, GlyphOpacityCombinesWithTextAlpha) {
  struct Case {
    int32_t o, t, result;
  };
  for (const Case c : {Case{255, 255, 255}, Case{128, 255, 128}, Case{255, 128, 127}, Case{200, 0, 0},
                       Case{255, 256, 256}, Case{255, 511, 510}, Case{0, 300, 256}}) {
    EXPECT_EQ(PictureOpacity(c.o, c.t), c.result) << c.o << " " << c.t;
  }
}

}  // namespace
}  // namespace vorn
