// The compiled form of message text ("ViZaze" stream) that TextIns records carry: an
// optional "ViZazeNNN" signature with the version, the styles, then the glyphs. Read at any
// version (0 when the signature is missing), written at any version from 0 to 999.
#pragma once

#include "resources/binary_reader.h"
#include "text/markup.h"

namespace vorn {

// The version vornc writes.
inline constexpr int kViZazeVersion = 102;

// Reads one compiled text and appends its glyphs to `glyphs`, their styles interned into
// `styles`. All or nothing: bad data raises EFormatError naming the field and appends
// nothing. A glyph kind the stream does not know ends the glyphs; those before it are kept.
// Style reference counts are not read from the data (the list counts its users itself).
void ReadViZaze(BinaryReader& r, TGlyphList& glyphs, TDecorateList& styles);

// Writes the stored glyphs (generated ones are left out) and every style of `styles` (plus
// any a glyph holds that the list lacks), each with the number of written glyphs using it.
// Variables written below version 102 store their compiled expression (an expression that
// does not compile is stored empty); from 102 on their text, which a variable read from an
// older stream does not have: writing it raises EVornError.
void WriteViZaze(BinaryWriter& w, const TGlyphList& glyphs, const TDecorateList& styles, int version = kViZazeVersion);

}  // namespace vorn
