// Layout of a glyph list into pages of rows: runs are placed on rows and never split, a row
// that would pass the text width ends before the run, a row that would pass the text height
// moves to a new page, and every page is arranged at the end (alignment, the shared bottom
// line of characters, room for aligned pictures).
#pragma once

#include "text/markup.h"
#include "text/page.h"
#include "text/text_metrics.h"
#include "text/text_settings.h"

namespace vorn {

// Measures and lays out glyphs first..last (inclusive) and appends the pages to `pages`.
// Returns the width used: the text area's, or the widest row when the area's width is 0.
int32_t LayoutGlyphs(const TGlyphList& glyphs, size_t first, size_t last, const TTextSettings& s,
                     const TTextMetrics& metrics, TWdPages& pages);

// The cell of a character in the engine's settings (its style's defaults resolved).
TCellSize MeasureChar(const TWdChar& c, const TTextSettings& s, const TTextMetrics& metrics);

}  // namespace vorn
