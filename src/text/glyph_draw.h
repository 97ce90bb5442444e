// Writing one cached glyph into a pair of text surfaces: a colour surface in the screen's
// depth and an 8-bit coverage surface of the same size. A glyph is placed in its cell (narrow
// glyphs centred by their ink), optionally outlined, shadowed, underlined and struck out; every
// pixel is laid "over" what is there, so the colour surface drawn through the coverage surface
// shows the text as written.
#pragma once

#include <cstdint>

#include "graphics/dibx.h"
#include "graphics/rect.h"
#include "text/font_pixels.h"

namespace vorn {

struct TGlyphInk {
  int32_t textColor = 0;  // colour integers, 0x00BBGGRR
  int32_t borderColor = 0;
  int32_t shadowColor = 0;
  int32_t border = 0;  // outline width in pixels
  int32_t shadow = 0;  // shadow offset in pixels, right and down
  // The neighbouring glyph differs in outline or shadow (or there is none): the bars of
  // underline and strike-out end at this glyph.
  bool prevDiffers = true;
  bool nextDiffers = true;
};

// Outlines and shadows wider than this are drawn this wide: the outline stamps every ink
// pixel over a (2b + 1)-square, and a hostile width must not make one glyph cost minutes.
inline constexpr int32_t kMaxGlyphFrame = 32;

// The horizontal shift that centres a glyph narrower than its cell by its ink (0 for glyphs
// that fill the cell).
int32_t GlyphCentreShift(const TFontPixel& glyph, int32_t cellWidth);

// Writes the glyph into `colour` and `coverage` (8 bits) within `cell`; only pixels inside
// both surfaces are touched. Returns the union of everything written (empty for a blank).
TRect DrawGlyph(const TFontPixel& glyph, TCustomDIBX& colour, TCustomDIBX& coverage, const TRect& cell,
                const TGlyphInk& ink);

}  // namespace vorn
