// Japanese line breaking: where a row may end. Glyphs are taken in unbreakable runs — words
// of single-byte letters, a blank with the word before it, NOBR stretches, ruby groups, a
// character that may not start a row with what precedes it, one that may not end a row
// with what follows it.
#pragma once

#include <cstdint>
#include <span>

#include "text/glyph.h"
#include "text/markup.h"

namespace vorn {

// Characters that may not start a row: 。、｣」』)）､｡!?！？】
bool IsNoStartChar(uint16_t code);
// Characters that may not end a row: ｢「『（([<【
bool IsNoEndChar(uint16_t code);

// Whether a row may break before g, whose previous glyph is prev (null at the start).
bool BreakAllowedBefore(const TWdGlyph* prev, const TWdGlyph& g);

// The end (exclusive) of the unbreakable run that starts at glyph `first`, not past `end`.
// A line break ends its run and belongs to it; alignment and indent switches are never part
// of a run.
size_t RunEnd(std::span<const std::shared_ptr<TWdGlyph>> glyphs, size_t first, size_t end);

// Alignment and indent switches: layout applies them between runs.
bool IsLayoutSwitch(const TWdGlyph& g);

}  // namespace vorn
