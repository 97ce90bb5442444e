// The page surfaces of a text engine: the shown page's characters (with their ruby, outline
// and shadow) are rasterised into a colour surface and a coverage surface once, and every
// frame copies from them only the inked rectangles of the glyphs that show, each at its own
// opacity. Pictures in the text are drawn from the picture source every frame.
#pragma once

#include <cstdint>

#include "graphics/dibx.h"
#include "text/font_pixels.h"
#include "text/glyph_draw.h"
#include "text/page.h"
#include "text/text_metrics.h"
#include "text/text_settings.h"

namespace vorn {

// The colours, outline and shadow a character is drawn with: its style's values, or the
// engine's defaults where the style says "default"; link colours for linked characters.
TGlyphInk CharacterInk(const TWdChar& c, bool hovered, const TTextSettings& s);

// The opacity a picture in text is drawn at: the glyph's opacity o combined with the text
// alpha t (255 plain, below 256 a share, 256 + a additive).
int32_t PictureOpacity(int32_t o, int32_t t);

class TPageCanvas {
 public:
  // The surfaces hold at most this many rows and columns; a longer unpaged text shows what
  // fits.
  static constexpr int32_t kMaxExtent = 8192;

  // Sizes the surfaces to the text area (as tall as the page when it scrolls), clears them
  // and rasterises every character of the page at the engine's antialias level; the colour
  // surface has `bits` per pixel. With `hidden` every glyph starts at opacity 0.
  void Render(TWdPage& page, const TTextSettings& s, TFontPixelManager& fonts, int bits, bool hidden);
  // Draws the page's visible glyphs onto `target` at the engine's origin, within the text
  // area and the target's clip rectangle.
  void Draw(const TWdPage& page, const TTextSettings& s, TCustomDIBX& target, const TTextMetrics& pictures) const;
  // Frees the surfaces (a page that is no longer shown).
  void Release();

  const TDIBX& Colour() const { return colour_; }
  const TDIBX& Coverage() const { return coverage_; }

 private:
  TRect RenderChar(TWdRow& row, size_t index, const TTextSettings& s, TFontPixelManager& fonts);
  // A picture's current frame at its cell; (dx, dy) moves page coordinates onto the target.
  void DrawPicture(const TWdRow& row, const TWdCell& cell, const TWdImg& img, int32_t textAlpha, int64_t dx,
                   int64_t dy, TCustomDIBX& target, const TRect& area, const TTextMetrics& pictures) const;

  TDIBX colour_;
  TDIBX coverage_;
};

// The text area of a page on the target: the engine's width and height, or the laid-out ones
// where the engine leaves them automatic.
TRect TextArea(const TWdPage& page, const TTextSettings& s);

}  // namespace vorn
