// The break rules between two glyphs, and runs built from them.
#include "text/line_break.h"

#include <algorithm>
#include <array>

namespace vorn {

namespace {

// CP932 codes, sorted.
constexpr std::array<uint16_t, 14> kNoStart = {
    0x21,    // !
    0x29,    // )
    0x3F,    // ?
    0xA1,    // ｡
    0xA3,    // ｣
    0xA4,    // ､
    0x8141,  // 、
    0x8142,  // 。
    0x8148,  // ？
    0x8149,  // ！
    0x816A,  // ）
    0x8176,  // 」
    0x8178,  // 』
    0x817A,  // 】
};
// Kept sorted like kNoStart, since IsNoEndChar searches it with std::binary_search.
constexpr std::array<uint16_t, 8> kNoEnd = {
    0x28,    // (
    0x3C,    // <
    0x5B,    // [
    0xA2,    // ｢
    0x8169,  // （
    0x8175,  // 「
    0x8177,  // 『
    0x8179,  // 【
};

const TWdChar* Char(const TWdGlyph* g) { return GlyphAs<TWdChar>(g); }

// Pictures carry their own flag; other glyphs use their style, and a glyph without a style never
// joins this way.
bool NoBreak(const TWdGlyph& g) {
  if (const TWdImg* img = GlyphAs<TWdImg>(&g)) return img->noBreak;
  const TDecorate* s = GlyphStyle(g);
  return s && s->noBreak != 0;
}

const std::string* Ruby(const TWdGlyph& g) {
  if (const TWdImg* img = GlyphAs<TWdImg>(&g)) return &img->ruby;
  const TDecorate* s = GlyphStyle(g);
  return s ? &s->ruby : nullptr;
}

// Codes 33 to 255, so a space is not a letter and a run of single-byte letters forms one word.
bool SingleByteLetter(const TWdGlyph& g) {
  const TWdChar* c = Char(&g);
  return c && c->code >= 33 && c->code <= 255;
}

bool Blank(const TWdGlyph& g) {
  const TWdChar* c = Char(&g);
  return c && c->code == ' ';
}

}  // namespace

bool IsNoStartChar(uint16_t code) { return std::binary_search(kNoStart.begin(), kNoStart.end(), code); }
bool IsNoEndChar(uint16_t code) { return std::binary_search(kNoEnd.begin(), kNoEnd.end(), code); }

bool IsLayoutSwitch(const TWdGlyph& g) {
  const uint8_t k = g.Kind();
  return k == wkAlign || k == wkIndent || k == wkUndent;
}

// With no previous glyph only the no-start rule applies. A non-empty ruby equal to the previous
// glyph's keeps a ruby group whole, and a blank always stays with the non-blank glyph before it.
bool BreakAllowedBefore(const TWdGlyph* prev, const TWdGlyph& g) {
  if (prev && NoBreak(*prev) && NoBreak(g)) return false;
  if (prev) {
    const std::string* ruby = Ruby(g);
    const std::string* prevRuby = Ruby(*prev);
    if (ruby && !ruby->empty() && prevRuby && *prevRuby == *ruby) return false;
  }
  if (prev && SingleByteLetter(*prev) && SingleByteLetter(g)) return false;
  if (prev && !Blank(*prev) && Blank(g)) return false;
  const TWdChar* c = Char(&g);
  return !(c && IsNoStartChar(c->code));
}

size_t RunEnd(std::span<const std::shared_ptr<TWdGlyph>> glyphs, size_t first, size_t end) {
  auto joins = [&](size_t j) {
    return j < end && !glyphs[j - 1]->IsReturn() && !IsLayoutSwitch(*glyphs[j]) &&
           !BreakAllowedBefore(glyphs[j - 1].get(), *glyphs[j]);
  };
  size_t k = first;
  while (true) {
    size_t j = k + 1;
    while (joins(j)) ++j;
    // A lone character that may not end a row takes the next glyph with it, and the run goes
    // on from there by the same rules.
    const TWdChar* c = Char(glyphs[k].get());
    // For example a lone 「 followed by あい: k moves to あ and the run goes on from there, so 「 never
    // ends a row; a line break or a switch after it stops this.
    if (j - k == 1 && c && IsNoEndChar(c->code) && j < end && !glyphs[j]->IsReturn() && !IsLayoutSwitch(*glyphs[j])) {
      k = j;
      continue;
    }
    return j;
  }
}

}  // namespace vorn
