// The glyph cache on the installed IPA faces: coverage tables and levels, the 256-glyph
// most-recently-used order, face-name fallback, blanks, styles and hostile sizes.
#include "text/font_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/font_source.h"
#include "text/glyph.h"
#include "text/text_test_util.h"

namespace vorn {
namespace {

using testing::Sj;

FontSource& Fonts() {
  static std::unique_ptr<FontSource> fonts = CreateFontSource();
  return *fonts;
}

// The CP932 code of one character given in UTF-8.
uint16_t Code(const std::string& utf8) {
  const std::string s = Sj(utf8);
  return s.size() == 1 ? static_cast<uint8_t>(s[0])
                       : static_cast<uint16_t>(static_cast<uint8_t>(s[0]) << 8 | static_cast<uint8_t>(s[1]));
}

const std::string kGothic = kGothicFaceName;

TEST(CoverageTables, LevelsHaveTheirGreyCountsAndEveryGreyStaysInTheTable) {
  struct Case {
    int level;
    size_t entries;
  };
  for (const Case c : {Case{0, 2}, Case{1, 5}, Case{2, 17}, Case{3, 65}}) {
    SCOPED_TRACE(c.level);
    const std::vector<uint8_t>& table = CoverageTable(c.level);
    ASSERT_EQ(table.size(), c.entries);
    EXPECT_EQ(table.front(), 0);
    EXPECT_EQ(table.back(), 255);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
    const std::set<uint8_t> allowed(table.begin(), table.end());
    for (int grey = 0; grey < 256; ++grey)
      EXPECT_TRUE(allowed.count(LevelCoverage(c.level, static_cast<uint8_t>(grey)))) << grey;
    EXPECT_EQ(LevelCoverage(c.level, 0), 0);
    EXPECT_EQ(LevelCoverage(c.level, 255), 255);
  }
  // The documented steps of the 65-grey table: 19 after the 7th, 23rd and 39th entry.
  const std::vector<uint8_t>& t3 = CoverageTable(3);
  EXPECT_EQ(t3[7], 36);
  EXPECT_EQ(t3[8], 55);
  EXPECT_EQ(t3[24], 119);
  EXPECT_EQ(t3[40], 183);
  // Levels outside 0..3 read as level 0 instead of indexing past a table.
  EXPECT_EQ(LevelCoverage(7, 200), 255);
  EXPECT_EQ(LevelCoverage(-1, 10), 0);
}

TEST(FontPixels, LevelZeroIsBinaryAndLevelThreeHasGreys) {
  TFontPixelManager fonts(&Fonts());
  fonts.SetAntialiasLevel(0);
  auto mono = fonts.GetGlyph(Code("あ"), kGothic, 0, 24);
  ASSERT_TRUE(mono->HasBitmap());
  for (uint8_t v : mono->coverage) EXPECT_TRUE(v == 0 || v == 255) << int(v);

  fonts.SetAntialiasLevel(3);
  auto grey = fonts.GetGlyph(Code("あ"), kGothic, 0, 24);
  ASSERT_NE(grey, mono);  // the level is part of the key
  const std::set<uint8_t> allowed(CoverageTable(3).begin(), CoverageTable(3).end());
  bool between = false;
  for (uint8_t v : grey->coverage) {
    EXPECT_TRUE(allowed.count(v)) << int(v);
    between |= v != 0 && v != 255;
  }
  EXPECT_TRUE(between);
  EXPECT_EQ(grey->Advance(), 24);  // a full-width character fills its cell
}

TEST(FontPixels, EvictsTheLeastRecentlyUsedAfter256AndHeldGlyphsStayValid) {
  TFontPixelManager fonts(&Fonts());
  const uint16_t first = Code("亜");
  auto held = fonts.GetGlyph(first, kGothic, 0, 12);
  const uint16_t kept = 'A';
  fonts.GetGlyph(kept, kGothic, 0, 12);
  // 254 more distinct glyphs fill the cache; touching `kept` makes `first` the oldest.
  for (int i = 0; i < 254; ++i) fonts.GetGlyph(static_cast<uint16_t>(0x9040 + i), kGothic, 0, 12);
  EXPECT_EQ(fonts.Count(), 256u);
  fonts.GetGlyph(kept, kGothic, 0, 12);
  const uint64_t before = fonts.Rasterised();
  fonts.GetGlyph(kept, kGothic, 0, 12);
  EXPECT_EQ(fonts.Rasterised(), before);  // a hit

  fonts.GetGlyph(static_cast<uint16_t>(0x9240), kGothic, 0, 12);  // the 257th
  EXPECT_EQ(fonts.Count(), 256u);
  // The evicted glyph is still whole for the one holding it.
  EXPECT_EQ(held->code, first);
  EXPECT_TRUE(held->HasBitmap());
  EXPECT_EQ(held->coverage.size(), static_cast<size_t>(held->width) * held->rows);

  fonts.GetGlyph(kept, kGothic, 0, 12);
  EXPECT_EQ(fonts.Rasterised(), before + 1);  // `kept` survived
  auto again = fonts.GetGlyph(first, kGothic, 0, 12);
  EXPECT_EQ(fonts.Rasterised(), before + 2);  // `first` was rasterised anew
  EXPECT_NE(again, held);
  EXPECT_EQ(again->coverage, held->coverage);
}

TEST(FontPixels, UnknownFaceDrawsJapaneseInTheGothicWithOneWarning) {
  std::vector<std::string> warnings;
  TFontPixelManager fonts(&Fonts(), [&](const std::string& w) { warnings.push_back(w); });
  const std::string missing = Sj("存在しない書体");
  auto g = fonts.GetGlyph(Code("漢"), missing, 0, 24);
  fonts.GetGlyph(Code("字"), missing, 0, 24);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("存在しない書体"), std::string::npos);
  auto gothic = fonts.GetGlyph(Code("漢"), kGothic, 0, 24);
  ASSERT_TRUE(g->HasBitmap());
  EXPECT_EQ(g->coverage, gothic->coverage);
  EXPECT_EQ(warnings.size(), 1u);  // the Gothic itself is installed

  // The Windows names of the other Japanese faces find their IPA faces: Mincho ink differs.
  auto mincho = fonts.GetGlyph(Code("漢"), Sj("ＭＳ 明朝"), 0, 24);
  ASSERT_TRUE(mincho->HasBitmap());
  EXPECT_NE(mincho->coverage, gothic->coverage);
  EXPECT_EQ(warnings.size(), 1u);
}

TEST(FontPixels, BlanksAdvanceWithoutInk) {
  TFontPixelManager fonts(&Fonts());
  auto space = fonts.GetGlyph(' ', kGothic, 0, 24);
  EXPECT_FALSE(space->HasBitmap());
  EXPECT_GT(space->Advance(), 0);
  auto wide = fonts.GetGlyph(Code("　"), kGothic, 0, 24);
  EXPECT_FALSE(wide->HasBitmap());
  EXPECT_EQ(wide->Advance(), 24);
  // A code that is no character at all is a blank too.
  auto none = fonts.GetGlyph(0xFFFF, kGothic, 0, 24);
  EXPECT_FALSE(none->HasBitmap());
}

TEST(FontPixels, StylesAreSynthesisedAndBarsMeasured) {
  TFontPixelManager fonts(&Fonts());
  auto plain = fonts.GetGlyph(Code("国"), kGothic, 0, 32);
  auto bold = fonts.GetGlyph(Code("国"), kGothic, kStyleBold, 32);
  auto italic = fonts.GetGlyph(Code("国"), kGothic, kStyleItalic, 32);
  auto ink = [](const TFontPixel& g) {
    int64_t sum = 0;
    for (uint8_t v : g.coverage) sum += v;
    return sum;
  };
  EXPECT_GT(ink(*bold), ink(*plain) * 11 / 10);  // emboldened: more ink
  EXPECT_GT(italic->width, plain->width);        // slanted: a wider box
  EXPECT_EQ(plain->underlineThickness, 0);
  EXPECT_EQ(plain->strikeOutThickness, 0);

  auto lined = fonts.GetGlyph(Code("国"), kGothic, kStyleUnderline | kStyleStrikeOut, 32);
  EXPECT_GE(lined->underlineThickness, 1);
  EXPECT_GE(lined->strikeOutThickness, 1);
  EXPECT_GT(lined->strikeOutPosition, 0);
  EXPECT_LT(lined->strikeOutPosition, 32);
  EXPECT_EQ(lined->coverage, plain->coverage);  // bars are drawn, not rasterised
}

TEST(FontPixels, TinyNegativeAndHostileHeightsRender) {
  TFontPixelManager fonts(&Fonts());
  // A height of 1 still makes a glyph (ink or an advance) instead of failing.
  auto one = fonts.GetGlyph(Code("あ"), kGothic, 0, 1);
  EXPECT_TRUE(one->HasBitmap() || one->Advance() > 0);
  // A negative height is a character height, as in the system's logical fonts.
  auto negative = fonts.GetGlyph(Code("あ"), kGothic, 0, -24);
  auto positive = fonts.GetGlyph(Code("あ"), kGothic, 0, 24);
  EXPECT_EQ(negative->coverage, positive->coverage);
  for (int32_t h : {0, INT32_MIN, INT32_MAX}) {
    auto g = fonts.GetGlyph(Code("あ"), kGothic, 0, h);
    EXPECT_LE(g->rows, 2 * TFontPixelManager::kMaxRasterHeight);
    EXPECT_LE(g->width, 2 * TFontPixelManager::kMaxRasterHeight);
  }
}

TEST(FontPixels, WithoutFontsEveryGlyphIsABlank) {
  TFontPixelManager fonts(nullptr);
  auto g = fonts.GetGlyph(Code("あ"), kGothic, 0, 24);
  EXPECT_FALSE(g->HasBitmap());
  EXPECT_EQ(fonts.Count(), 1u);
}

}  // namespace
}  // namespace vorn
