// One glyph into the text surfaces: placement, outline, shadow and the bars of underline and
// strike-out, each pixel laid over the surfaces' content by its coverage.
#include "text/glyph_draw.h"

#include <algorithm>

#include "resources/numeric.h"

namespace vorn {

namespace {

// The colour and coverage surfaces as one target of "over" writes.
class InkTarget {
 public:
  InkTarget(TCustomDIBX& colour, TCustomDIBX& coverage)
      : colour_(colour),
        coverage_(coverage),
        area_(Intersect(colour.Bounds(), coverage.Bounds())),
        masks_{colour.RedMask(), colour.GreenMask(), colour.BlueMask()} {
    if (coverage.BitCount() != 8) area_ = TRect{};
  }

  uint32_t Pixel(int32_t colour) const { return static_cast<uint32_t>(colour_.ColorToPixel(colour & 0xFFFFFF)); }

  // Coverage k of a source of colour `pixel` over the pixel at (x, y): the coverage grows by
  // k x (255 - c) / 255 and the colour moves towards the source by the source's share of the
  // new coverage (all of it where the surfaces were empty or k is full).
  void Stamp(int64_t x, int64_t y, uint8_t k, uint32_t pixel) {
    if (k == 0 || x < area_.left || y < area_.top || x >= area_.right || y >= area_.bottom) return;
    const auto px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
    const uint32_t c = coverage_.GetPixel(px, py) & 0xFF;
    const uint32_t grown = c + (k * (255 - c) + 127) / 255;
    coverage_.SetPixel(px, py, grown);
    if (k == 255 || c == 0) {
      colour_.SetPixel(px, py, pixel);
      return;
    }
    const uint32_t dst = colour_.GetPixel(px, py);
    uint32_t out = 0;
    for (uint32_t m : masks_) {
      const int64_t d = dst & m, s = pixel & m;
      out |= static_cast<uint32_t>(d + (s - d) * k / static_cast<int64_t>(grown)) & m;
    }
    colour_.SetPixel(px, py, out);
  }

  void Bar(const TRect& r, uint32_t pixel) {
    if (r.Empty()) return;
    const TRect clipped = Intersect(r, area_);
    for (int32_t y = clipped.top; y < clipped.bottom; ++y)
      for (int32_t x = clipped.left; x < clipped.right; ++x) Stamp(x, y, 255, pixel);
    Note(r);
  }

  // The glyph's coverage at (x, y), in one colour.
  void Glyph(const TFontPixel& g, int64_t x, int64_t y, uint32_t pixel) {
    for (int32_t gy = 0; gy < g.rows; ++gy)
      for (int32_t gx = 0; gx < g.width; ++gx) Stamp(x + gx, y + gy, g.At(gx, gy), pixel);
    Note(Box(x, y, g.width, g.rows));
  }

  // Every covered pixel of the glyph stamped at each offset of the (2b + 1)-square around it,
  // the centre left out.
  void Outline(const TFontPixel& g, int64_t x, int64_t y, int32_t b, uint32_t pixel) {
    for (int32_t gy = 0; gy < g.rows; ++gy)
      for (int32_t gx = 0; gx < g.width; ++gx) {
        const uint8_t k = g.At(gx, gy);
        if (k == 0) continue;
        for (int32_t dy = -b; dy <= b; ++dy)
          for (int32_t dx = -b; dx <= b; ++dx)
            if (dx != 0 || dy != 0) Stamp(x + gx + dx, y + gy + dy, k, pixel);
      }
    Note(Box(x - b, y - b, g.width + 2 * b, g.rows + 2 * b));
  }

  static TRect Box(int64_t x, int64_t y, int64_t w, int64_t h) {
    return {Sat32(x), Sat32(y), Sat32(x + w), Sat32(y + h)};
  }

  // The union of what was written, within the surfaces.
  TRect Inked() const { return inked_; }
  // Where writes land: both surfaces, and nothing when the coverage surface is not 8 bits.
  const TRect& Area() const { return area_; }

 private:
  void Note(const TRect& r) { inked_ = Union(inked_, Intersect(r, area_)); }

  TCustomDIBX& colour_;
  TCustomDIBX& coverage_;
  TRect area_;
  uint32_t masks_[3];
  TRect inked_;
};

TRect Offset(const TRect& r, int32_t dx, int32_t dy) {
  return {SatAdd(r.left, dx), SatAdd(r.top, dy), SatAdd(r.right, dx), SatAdd(r.bottom, dy)};
}

// A bar with border-coloured bars of thickness b above and below it.
TRect Framed(const TRect& bar, int32_t b) { return {bar.left, SatAdd(bar.top, -b), bar.right, SatAdd(bar.bottom, b)}; }

}  // namespace

int32_t GlyphCentreShift(const TFontPixel& g, int32_t cellWidth) {
  const int64_t span = std::min<int64_t>(cellWidth, g.height < 0 ? -int64_t{g.height} : g.height);
  const int64_t slack = span - g.width;
  if (int64_t{g.leftOffset} + g.extraAdvance >= slack) return 0;
  const int64_t a = g.abcA, b = g.abcB, c = g.abcC;
  int64_t shift;
  // The ink's centre goes where it lies within the character's advance; the division is
  // taken only by a non-zero advance.
  if (a + c != 0 && a + b + c != 0)
    shift = RoundHalfEven((static_cast<long double>(a) + static_cast<long double>(b) / 2) * slack /
                          static_cast<long double>(a + b + c));
  else
    shift = slack / 2;
  return static_cast<int32_t>(std::clamp<int64_t>(shift - g.leftOffset, 0, INT32_MAX));
}

TRect DrawGlyph(const TFontPixel& g, TCustomDIBX& colour, TCustomDIBX& coverage, const TRect& cell,
                const TGlyphInk& ink) {
  if (!g.HasBitmap()) return {};
  InkTarget out(colour, coverage);
  const int32_t b = std::clamp(ink.border, 0, kMaxGlyphFrame);
  const int32_t d = std::clamp(ink.shadow, 0, kMaxGlyphFrame);
  const uint32_t text = out.Pixel(ink.textColor);
  const uint32_t border = out.Pixel(ink.borderColor);
  const uint32_t shadow = out.Pixel(ink.shadowColor);

  const int32_t shift = GlyphCentreShift(g, cell.Width());
  const int64_t gx = int64_t{cell.left} + b + g.leftOffset + shift;
  const int64_t gy = int64_t{cell.top} + b + g.topOffset;

  // The bars lie inside the outline's margin and end short of the shadow at a style change.
  const int32_t barRight = SatAdd(cell.right, ink.nextDiffers ? -d : 0);
  TRect underline, strike;
  if (g.underlineThickness > 0) {
    const int32_t bottom = SatAdd(cell.bottom, -int64_t{b} - d);
    underline = {cell.left, SatAdd(bottom, -g.underlineThickness), barRight, bottom};
  }
  if (g.strikeOutThickness > 0) {
    const int32_t top = SatAdd(cell.top, int64_t{b} + g.strikeOutPosition);
    strike = {cell.left, top, barRight, SatAdd(top, g.strikeOutThickness)};
  }
  auto shadowBar = [&](const TRect& bar) {
    if (bar.Empty()) return;
    TRect s = Offset(Framed(bar, b), d, d);
    s.left = ink.prevDiffers ? SatAdd(cell.left, d) : cell.left;
    s.right = cell.right;
    out.Bar(s, shadow);
  };

  if (d > 0) {
    shadowBar(underline);
    if (b > 0) out.Outline(g, gx + d, gy + d, b, shadow);
    out.Glyph(g, gx + d, gy + d, shadow);
    shadowBar(strike);
  }
  if (b > 0) out.Outline(g, gx, gy, b, border);
  out.Glyph(g, gx, gy, text);
  for (const TRect& bar : {underline, strike}) {
    if (bar.Empty()) continue;
    if (b > 0) {
      out.Bar({bar.left, SatAdd(bar.top, -b), bar.right, bar.top}, border);
      out.Bar({bar.left, bar.bottom, bar.right, SatAdd(bar.bottom, b)}, border);
    }
    out.Bar(bar, text);
  }
  // The glyph's box with its outline and shadow, as far as the surfaces reach.
  const TRect box = InkTarget::Box(gx - b, gy - b, int64_t{g.width} + 2 * b + d, int64_t{g.rows} + 2 * b + d);
  return Union(out.Inked(), Intersect(box, out.Area()));
}

}  // namespace vorn
