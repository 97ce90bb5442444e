// Writing glyphs into a colour and a coverage surface: centring by ink, outline squares,
// shadows, bars, and writes that stay inside the surfaces.
#include "text/glyph_draw.h"

#include <gtest/gtest.h>

#include "platform/font_source.h"
#include "text/glyph.h"

namespace vorn {
namespace {

constexpr int32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

struct Surfaces {
  TDIBX colour, coverage;
  Surfaces(int32_t w, int32_t h) {
    colour.SetSize(w, h, 32);
    coverage.SetSize(w, h, 8);
    colour.Fill(0);
    coverage.Fill(0);
  }
  uint8_t Cov(int32_t x, int32_t y) const { return static_cast<uint8_t>(coverage.GetPixel(x, y)); }
  uint32_t Px(int32_t x, int32_t y) const { return colour.GetPixel(x, y); }
  uint32_t Of(int32_t colourValue) const { return static_cast<uint32_t>(colour.ColorToPixel(colourValue)); }
};

bool Inside(const TRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A glyph of `w` x `h` fully covered pixels in a 24-pixel font, advancing by 24.
TFontPixel Block(int32_t w, int32_t h, int32_t left = 0, int32_t top = 0) {
  TFontPixel g;
  g.height = 24;
  g.width = w;
  g.rows = h;
  g.coverage.assign(static_cast<size_t>(w) * h, 255);
  g.leftOffset = left;
  g.topOffset = top;
  g.extraAdvance = std::max(0, 24 - w - left);
  g.abcA = left;
  g.abcB = w;
  g.abcC = 24 - w - left;
  return g;
}

TEST(GlyphCentre, NarrowGlyphsAreCentredByInkAndDegenerateWidthsDivideByNothing) {
  struct Case {
    const char* what;
    int32_t a, b, c, left, cell;
    int32_t shift;
  };
  const Case cases[] = {
      // (A + B/2) x slack / (A + B + C) - left: (1 + 2) x 20 / 12 = 5
      {"half-width ink", 1, 4, 7, 1, 24, 4},
      {"full-width ink fills the cell", 0, 24, 0, 0, 24, 0},
      {"A + C = 0 takes half the slack", 2, 4, -2, 0, 24, 10},
      {"A + B + C = 0 takes half the slack, no division", 3, 2, -5, 0, 24, 11},
      {"the cell narrower than the font bounds the slack", 0, 2, 2, 0, 10, 2},
      {"an advance reaching past a narrow cell is not shifted", 1, 4, 7, 1, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFontPixel g = Block(c.b, 2, c.left);
    g.abcA = c.a;
    g.abcB = c.b;
    g.abcC = c.c;
    g.extraAdvance = std::max(0, c.a + c.b + c.c - c.b - c.left);
    EXPECT_EQ(GlyphCentreShift(g, c.cell), c.shift);
  }
}

TEST(GlyphCentre, RealNarrowLettersAreCentredByTheirInk) {
  // A letter's ink lands where it sits within its own advance, scaled to the cell: letters
  // with even side bearings land in the middle, a letter leaning right stays right of it.
  auto fonts = CreateFontSource();
  TFontPixelManager manager(fonts.get());
  for (uint16_t code : {uint16_t{'i'}, uint16_t{'1'}, uint16_t{'W'}, uint16_t{'l'}}) {
    SCOPED_TRACE(static_cast<char>(code));
    auto g = manager.GetGlyph(code, kGothicFaceName, 0, 24);
    ASSERT_TRUE(g->HasBitmap());
    ASSERT_LT(g->Advance(), 24);
    Surfaces s(24, 24);
    const TRect ink = DrawGlyph(*g, s.colour, s.coverage, {0, 0, 24, 24}, {});
    int32_t lo = 24, hi = -1;
    for (int32_t y = 0; y < 24; ++y)
      for (int32_t x = 0; x < 24; ++x)
        if (s.Cov(x, y)) lo = std::min(lo, x), hi = std::max(hi, x);
    ASSERT_GE(hi, lo);
    const double place = (g->abcA + g->abcB / 2.0) / (g->abcA + g->abcB + g->abcC);
    EXPECT_NEAR((lo + hi + 1) / 2.0, 24 * place, 1.01);
    if (code != 'l') {
      EXPECT_NEAR((lo + hi + 1) / 2.0, 12.0, 1.01);
    }
    EXPECT_LE(ink.left, lo);
    EXPECT_GE(ink.right, hi + 1);
  }
}

TEST(DrawGlyph, BorderOfWidthTwoCoversEveryInkPixelsFiveByFiveSquare) {
  // A single pixel and a real glyph at level 0: every inked pixel's 5 x 5 square is covered.
  auto fonts = CreateFontSource();
  TFontPixelManager manager(fonts.get());
  manager.SetAntialiasLevel(0);
  const TFontPixel dot = Block(1, 1, 10, 10);
  auto real = manager.GetGlyph(0x82A0 /* あ */, kGothicFaceName, 0, 24);
  for (const TFontPixel* g : {&dot, real.get()}) {
    Surfaces s(40, 40);
    TGlyphInk ink;
    ink.textColor = kRed;
    ink.borderColor = kBlue;
    ink.border = 2;
    const TRect inked = DrawGlyph(*g, s.colour, s.coverage, {4, 4, 34, 34}, ink);
    const int32_t ox = 4 + 2 + g->leftOffset + GlyphCentreShift(*g, 30), oy = 4 + 2 + g->topOffset;
    for (int32_t y = 0; y < g->rows; ++y)
      for (int32_t x = 0; x < g->width; ++x) {
        if (g->At(x, y) != 255) continue;
        EXPECT_EQ(s.Px(ox + x, oy + y), s.Of(kRed));
        for (int32_t dy = -2; dy <= 2; ++dy)
          for (int32_t dx = -2; dx <= 2; ++dx) {
            ASSERT_EQ(s.Cov(ox + x + dx, oy + y + dy), 255) << x << "," << y << " " << dx << "," << dy;
            EXPECT_TRUE(Inside(inked, ox + x + dx, oy + y + dy));
          }
      }
  }
  // The dot: its ring is border-coloured and nothing lies outside the 5 x 5 square.
  Surfaces s(40, 40);
  TGlyphInk ink;
  ink.textColor = kRed;
  ink.borderColor = kBlue;
  ink.border = 2;
  DrawGlyph(dot, s.colour, s.coverage, {4, 4, 34, 34}, ink);
  const int32_t cx = 4 + 2 + 10 + GlyphCentreShift(dot, 30), cy = 4 + 2 + 10;
  int covered = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 40; ++x) covered += s.Cov(x, y) != 0;
  EXPECT_EQ(covered, 25);
  EXPECT_EQ(s.Px(cx - 2, cy + 2), s.Of(kBlue));
  EXPECT_EQ(s.Px(cx, cy), s.Of(kRed));
}

TEST(DrawGlyph, PartialOutlineCoverageGrowsTowardsFull) {
  TFontPixel g = Block(1, 1, 5, 5);
  g.coverage[0] = 128;
  Surfaces s(20, 20);
  TGlyphInk ink;
  ink.border = 1;
  ink.borderColor = kBlue;
  DrawGlyph(g, s.colour, s.coverage, {0, 0, 20, 20}, ink);
  const int32_t cx = 1 + 5 + GlyphCentreShift(g, 20), cy = 1 + 5;
  // One stamp of 128 on empty: 128; the centre gets the glyph itself on top of nothing.
  EXPECT_EQ(s.Cov(cx - 1, cy - 1), 128);
  EXPECT_EQ(s.Px(cx - 1, cy - 1), s.Of(kBlue));
  EXPECT_EQ(s.Cov(cx, cy), 128);
}

TEST(DrawGlyph, ShadowLiesBehindAtItsOffsetAndTextOnTop) {
  const TFontPixel g = Block(4, 4, 2, 2);
  Surfaces s(30, 30);
  TGlyphInk ink;
  ink.textColor = kRed;
  ink.shadowColor = kGreen;
  ink.shadow = 3;
  const TRect inked = DrawGlyph(g, s.colour, s.coverage, {0, 0, 24, 24}, ink);
  const int32_t x = 2 + GlyphCentreShift(g, 24), y = 2;
  EXPECT_EQ(s.Px(x, y), s.Of(kRed));
  EXPECT_EQ(s.Px(x + 3 + 3, y + 3 + 3), s.Of(kGreen));  // shadow only
  EXPECT_EQ(s.Px(x + 3, y + 3), s.Of(kRed));            // text over shadow
  EXPECT_EQ(inked, (TRect{x, y, x + 4 + 3, y + 4 + 3}));
}

TEST(DrawGlyph, UnderlineAndStrikeOutAreBarsAcrossTheCell) {
  TFontPixel g = Block(4, 4, 10, 8);
  g.underlineThickness = 2;
  g.strikeOutPosition = 12;
  g.strikeOutThickness = 1;
  Surfaces s(30, 30);
  TGlyphInk ink;
  ink.textColor = kRed;
  DrawGlyph(g, s.colour, s.coverage, {0, 0, 24, 24}, ink);
  for (int32_t x = 0; x < 24; ++x) {
    EXPECT_EQ(s.Cov(x, 22), 255) << x;
    EXPECT_EQ(s.Cov(x, 23), 255) << x;
    EXPECT_EQ(s.Cov(x, 12), 255) << x;
    EXPECT_EQ(s.Px(x, 23), s.Of(kRed));
  }
  EXPECT_EQ(s.Cov(24, 23), 0);
  EXPECT_EQ(s.Cov(0, 21), 0);
}

TEST(DrawGlyph, WritesStayInsideTheSurfacesAndBlanksInkNothing) {
  const TFontPixel g = Block(6, 6);
  TGlyphInk ink;
  ink.border = 1000000;  // held to the largest frame
  ink.shadow = INT32_MAX;
  ink.textColor = kRed;
  for (const TRect cell : {TRect{-30, -30, -6, -6}, TRect{-3, -3, 21, 21}, TRect{8, 8, 32, 32},
                           TRect{INT32_MAX - 10, 0, INT32_MAX, 24}, TRect{INT32_MIN, INT32_MIN, INT32_MIN + 24, 0}}) {
    Surfaces s(12, 12);
    const TRect inked = DrawGlyph(g, s.colour, s.coverage, cell, ink);
    EXPECT_TRUE(inked.Empty() || Intersect(inked, s.colour.Bounds()) == inked);
  }
  TFontPixel blank;
  blank.extraAdvance = 12;
  Surfaces s(12, 12);
  EXPECT_TRUE(DrawGlyph(blank, s.colour, s.coverage, {0, 0, 12, 12}, ink).Empty());
  // A coverage surface that is not 8 bits is not written at all.
  TDIBX colour, wrong;
  colour.SetSize(12, 12, 32);
  wrong.SetSize(12, 12, 32);
  EXPECT_TRUE(DrawGlyph(g, colour, wrong, {0, 0, 12, 12}, {}).Empty());
}

}  // namespace
}  // namespace vorn
