// Control faces and text masks.
#include "platform/ui_paint.h"

#include <algorithm>

#include "resources/cp932.h"

namespace vorn {

namespace {

// Draws bevelled control edges and text for the player's own controls. Text is decoded from UTF-8
// to code points, rendered once by RenderTextMask into an 8-bit coverage mask, with glyphs laid
// out along a pen by their advances. DrawTextMask then mixes a colour into a FrameBuffer through
// that mask, using Blend to weight each pixel by its coverage.
uint32_t Blend(uint32_t back, uint32_t fore, uint8_t alpha) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t b = (back >> shift) & 0xFF, f = (fore >> shift) & 0xFF;
    // Rounded per-channel mix over the three low bytes, so the top byte stays zero; for example
    // back 255, fore 0, alpha 128 gives (32385 + 127) / 255 = 127.
    out |= ((b * (255 - alpha) + f * alpha + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

void DrawBevel(FrameBuffer& target, int x, int y, int w, int h, bool sunken) {
  const uint32_t light = sunken ? kUiShadow : kUiHighlight;
  const uint32_t dark = sunken ? kUiHighlight : kUiShadow;
  target.FillRect(x, y, w, 1, light);
  target.FillRect(x, y, 1, h, light);
  target.FillRect(x, y + h - 1, w, 1, dark);
  target.FillRect(x + w - 1, y, 1, h, dark);
}

std::u32string DecodeUtf8Text(std::string_view utf8) {
  std::u32string out;
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t cp = 0;
    // Each call must move pos forward, or this loop never ends.
    DecodeUtf8Char(utf8, pos, cp);
    out.push_back(cp);
  }
  return out;
}

int TextAdvance(FontFace& face, std::u32string_view text) {
  int width = 0;
  for (char32_t c : text) width += face.Render(c).advance;
  return width;
}

TextMask RenderTextMask(FontFace& face, std::u32string_view text) {
  const int ascent = face.Ascent();
  std::vector<GlyphBitmap> glyphs;
  TextMask mask;
  for (char32_t c : text) {
    glyphs.push_back(face.Render(c));
    mask.width += glyphs.back().advance;
  }
  // The mask's width is the sum of advances and its height ascent plus descent, so glyph pixels
  // outside that box are dropped by the checks below.
  mask.height = ascent + face.Descent();
  mask.coverage.assign(static_cast<size_t>(mask.width) * mask.height, 0);
  int pen = 0;
  for (const GlyphBitmap& g : glyphs) {
    for (int y = 0; y < g.height; ++y) {
      // A glyph's top is measured up from the baseline at row ascent; ascent 10 and top 8 put its
      // first row at row 2.
      const int ty = ascent - g.top + y;
      if (ty < 0 || ty >= mask.height) continue;
      for (int x = 0; x < g.width; ++x) {
        const int tx = pen + g.left + x;
        if (tx < 0 || tx >= mask.width) continue;
        uint8_t& m = mask.coverage[static_cast<size_t>(ty) * mask.width + tx];
        // Taking the maximum keeps overlapping glyphs from summing past 255.
        m = std::max(m, g.coverage[static_cast<size_t>(y) * g.width + x]);
      }
    }
    pen += g.advance;
  }
  return mask;
}

void DrawTextMask(FrameBuffer& target, const TextMask& mask, int x, int y, uint32_t colour) {
  for (int my = 0; my < mask.height; ++my) {
    const int ty = y + my;
    if (ty < 0 || ty >= target.Height()) continue;
    for (int mx = 0; mx < mask.width; ++mx) {
      const int tx = x + mx;
      const uint8_t a = mask.coverage[static_cast<size_t>(my) * mask.width + mx];
      // Zero coverage leaves the target pixel untouched.
      if (a == 0 || tx < 0 || tx >= target.Width()) continue;
      target.SetPixel(tx, ty, Blend(target.Pixel(tx, ty), colour, a));
    }
  }
}

}  // namespace vorn
