// Helpers of the text-engine tests: markup written in UTF-8 and turned into CP932, pages
// described as row texts, and glyph summaries.
#pragma once

#include <string>
#include <vector>

#include "resources/cp932.h"
#include "text/vizaze.h"

namespace vorn::testing {

inline std::string Sj(const std::string& utf8) { return Utf8ToCp932(utf8); }

// Parses UTF-8 markup with a character wait of 50.
inline void ParseUtf8(TViZaze& z, const std::string& utf8, int32_t wait = 50) { z.Parse(Sj(utf8), wait); }

// The characters of a row (UTF-8), indent spaces as "_".
inline std::string RowText(const TWdRow& r) {
  std::string s;
  for (const TWdCell& c : r.cells) {
    if (const TWdChar* ch = GlyphAs<TWdChar>(c.glyph.get())) s += Cp932ToUtf8(ch->Text());
    else if (c.glyph->Kind() == wkImg) s += "*";
    else if (c.glyph->Kind() == wkSpace) s += "_";
  }
  return s;
}

// Rows joined with "|", pages with " # ".
inline std::string Describe(const TWdPages& pages) {
  std::string s;
  for (size_t p = 0; p < pages.size(); ++p) {
    if (p) s += " # ";
    for (size_t r = 0; r < pages[p].rows.size(); ++r) {
      if (r) s += "|";
      s += RowText(pages[p].rows[r]);
    }
  }
  return s;
}

// Parses and lays out UTF-8 markup with the engine's current settings.
inline TWdPages LayOut(TViZaze& z, const std::string& utf8, const TTextMetrics& metrics = TTextMetrics()) {
  ParseUtf8(z, utf8);
  TWdPages pages;
  z.Layout(pages, 0, -1, metrics);
  return pages;
}

// The characters (UTF-8) of the glyph list; other stored glyphs as "<kind>".
inline std::string GlyphText(const TViZaze& z) {
  std::string s;
  for (int i = 0; i < z.GlyphCount(); ++i) {
    const TWdGlyph& g = z.Glyph(i);
    if (const TWdChar* c = GlyphAs<TWdChar>(&g)) s += Cp932ToUtf8(c->Text());
    else s += "<" + std::to_string(g.Kind()) + ">";
  }
  return s;
}

}  // namespace vorn::testing
