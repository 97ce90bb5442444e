// Rasterising a page into its surfaces and drawing it from them.
#include "text/page_render.h"

#include <algorithm>

#include "resources/numeric.h"
#include "resources/text_lines.h"

namespace vorn {

namespace {

const TWdChar* CharAt(const TWdRow& row, size_t i) {
  return i < row.cells.size() ? GlyphAs<TWdChar>(row.cells[i].glyph.get()) : nullptr;
}

// The outline and shadow of both characters agree, so underline and strike-out run on.
bool SameFrame(const TGlyphInk& a, const TGlyphInk& b) {
  return a.border == b.border && a.shadow == b.shadow && a.borderColor == b.borderColor &&
         a.shadowColor == b.shadowColor;
}

TRect Moved(const TRect& r, int64_t dx, int64_t dy) {
  return {SatAdd(r.left, dx), SatAdd(r.top, dy), SatAdd(r.right, dx), SatAdd(r.bottom, dy)};
}

}  // namespace

TGlyphInk CharacterInk(const TWdChar& c, bool hovered, const TTextSettings& s) {
  const TDecorate& d = c.Style();
  TGlyphInk ink;
  if (hovered) ink.textColor = s.hoverColor;
  else if (d.color != -1) ink.textColor = d.color;
  else ink.textColor = c.link.empty() ? s.color : s.linkColor;
  ink.borderColor = d.borderColor != -1 ? d.borderColor : s.borderColor;
  ink.shadowColor = d.shadowColor != -1 ? d.shadowColor : s.shadowColor;
  ink.border = std::max(0, d.borderWidth == -1 ? s.borderWidth : d.borderWidth);
  ink.shadow = std::max(0, d.shadowOffset == -1 ? s.shadowOffset : d.shadowOffset);
  return ink;
}

int32_t PictureOpacity(int32_t o, int32_t t) {
  if (t == 255) return o;
  if (t < 256) return static_cast<int32_t>(int64_t{o} * t / 256);
  return static_cast<int32_t>(int64_t{o} * (int64_t{t} - 256) / 256 + 256);
}

TRect TextArea(const TWdPage& page, const TTextSettings& s) {
  const int32_t w = s.width > 0 ? s.width : page.width;
  const int32_t h = s.height > 0 ? s.height : page.height;
  return {s.originX, s.originY, SatAdd(s.originX, std::max(0, w)), SatAdd(s.originY, std::max(0, h))};
}

void TPageCanvas::Release() {
  colour_.SetSize(0, 0, colour_.BitCount());
  coverage_.SetSize(0, 0, 8);
}

void TPageCanvas::Render(TWdPage& page, const TTextSettings& s, TFontPixelManager& fonts, int bits, bool hidden) {
  fonts.SetAntialiasLevel(s.antialias);
  // As wide as the text area (drawing never reaches past it) and, for a page that scrolls,
  // as tall as the page, so what scrolls into view has been rasterised too.
  const TRect area = TextArea(page, s);
  const int32_t width = std::clamp(area.Width(), 1, kMaxExtent);
  const int32_t height = std::clamp(std::max(area.Height(), page.height), 1, kMaxExtent);
  if (colour_.Width() != width || colour_.Height() != height || colour_.BitCount() != bits)
    colour_.SetSize(width, height, bits);
  if (coverage_.Width() != width || coverage_.Height() != height || coverage_.BitCount() != 8)
    coverage_.SetSize(width, height, 8);
  colour_.ResetClip();
  coverage_.ResetClip();
  colour_.Fill(0);
  coverage_.Fill(0);
  if (hidden) page.SetOpacity(true);
  for (TWdRow& row : page.rows)
    for (size_t i = 0; i < row.cells.size(); ++i) {
      TWdCell& cell = row.cells[i];
      cell.inked = CharAt(row, i) ? RenderChar(row, i, s, fonts) : TRect{};
    }
}

TRect TPageCanvas::RenderChar(TWdRow& row, size_t index, const TTextSettings& s, TFontPixelManager& fonts) {
  const TWdCell& cell = row.cells[index];
  const TWdChar& ch = *CharAt(row, index);
  const TDecorate& d = ch.Style();
  const std::string& font = !d.fontName.empty() ? d.fontName : !s.fontName.empty() ? s.fontName : std::string(kDefaultTextFont);
  const int32_t height = d.size != 0 ? d.size : s.fontSize;
  const uint8_t style = static_cast<uint8_t>(d.style | (ch.link.empty() ? 0 : kStyleUnderline));

  TGlyphInk ink = CharacterInk(ch, cell.hover, s);
  const TWdChar* prev = index > 0 ? CharAt(row, index - 1) : nullptr;
  const TWdChar* next = CharAt(row, index + 1);
  ink.prevDiffers = !prev || !SameFrame(ink, CharacterInk(*prev, row.cells[index - 1].hover, s));
  ink.nextDiffers = !next || !SameFrame(ink, CharacterInk(*next, row.cells[index + 1].hover, s));

  TRect box{cell.x, SatAdd(row.y, cell.y), SatAdd(cell.x, cell.width), SatAdd(int64_t{row.y} + cell.y, cell.height)};
  TRect inked;
  if (!d.ruby.empty()) {
    const int32_t rubySize = std::max(1, height / 2);
    // The first character of a group draws the group's ruby, spread evenly over the group.
    if (!prev || prev->Style().ruby != d.ruby) {
      int64_t groupWidth = cell.width;
      for (size_t k = index + 1; const TWdChar* c = CharAt(row, k); ++k) {
        if (c->Style().ruby != d.ruby) break;
        groupWidth += row.cells[k].width;
      }
      const std::vector<uint16_t> codes = CharCodes(d.ruby);
      const int64_t n = static_cast<int64_t>(codes.size());
      TGlyphInk rubyInk = ink;
      rubyInk.border = std::min(ink.border, 1);
      rubyInk.shadow = std::min(ink.shadow, 1);
      rubyInk.prevDiffers = rubyInk.nextDiffers = true;
      const auto rubyStyle = static_cast<uint8_t>(d.style & (kStyleBold | kStyleItalic));
      for (int64_t i = 0; i < n; ++i) {
        const uint16_t code = codes[static_cast<size_t>(i)];
        const int64_t centre = RoundHalfEven(static_cast<long double>((2 * i + 1) * groupWidth) / (2 * n));
        const int64_t x = cell.x + centre - (code > 0xFF ? rubySize / 2 : rubySize / 4);
        const TRect rubyCell{Sat32(x), box.top, Sat32(x + rubySize), SatAdd(box.top, rubySize)};
        const auto glyph = fonts.GetGlyph(code, font, rubyStyle, rubySize);
        inked = Union(inked, DrawGlyph(*glyph, colour_, coverage_, rubyCell, rubyInk));
      }
    }
    // Every character of a group stands below the ruby band.
    box.top = SatAdd(box.top, rubySize);
  }
  const auto glyph = fonts.GetGlyph(ch.code, font, style, height);
  return Union(inked, DrawGlyph(*glyph, colour_, coverage_, box, ink));
}

namespace {

// How a shown character is drawn: its colour through the coverage (plain text), or the
// colour surface through it (outlined or shadowed text), at an opacity. Consecutive
// characters drawn alike go out in one call over the union of their ink, which costs far
// less than a call per character. Characters with ruby run apart from the others, so a run's
// union does not reach up into the ruby band over the whole row.
struct DrawKey {
  bool ruby = false;
  bool framed = false;
  uint32_t pixel = 0;  // the text colour of plain text
  int32_t opacity = 0;
  bool operator==(const DrawKey&) const = default;
};

bool Overlaps(const TRect& a, const TRect& b) { return !Intersect(a, b).Empty(); }

}  // namespace

void TPageCanvas::Draw(const TWdPage& page, const TTextSettings& s, TCustomDIBX& target,
                       const TTextMetrics& pictures) const {
  const TRect area = Intersect(TextArea(page, s), target.ClipOrBounds());
  if (area.Empty()) return;
  const int64_t dx = s.originX, dy = int64_t{s.originY} - page.scroll;
  // Outlined glyphs copy their colours, which must be in the target's depth.
  const bool sameDepth = colour_.BitCount() == target.BitCount();

  auto keyOf = [&](const TWdCell& cell, const TWdChar& ch) {
    const TGlyphInk ink = CharacterInk(ch, cell.hover, s);
    DrawKey k;
    k.ruby = !ch.Style().ruby.empty();
    k.framed = ink.border > 0 || ink.shadow > 0;
    k.pixel = k.framed ? 0 : static_cast<uint32_t>(target.ColorToPixel(ink.textColor & 0xFFFFFF));
    k.opacity = std::min(cell.opacity, 255);
    return k;
  };
  // Ink in page coordinates drawn with one key.
  auto drawInk = [&](const TRect& ink, const DrawKey& k) {
    const TRect dest = Intersect(Moved(ink, dx, dy), area);
    if (dest.Empty()) return;
    const TRect src = Moved(dest, -dx, -dy);
    if (k.framed) {
      if (!sameDepth) return;
      if (k.opacity >= 255) target.DrawMask(dest.left, dest.top, coverage_, false, false, src, colour_);
      else target.DrawMaskTranslucent(dest.left, dest.top, k.opacity, coverage_, false, false, src, colour_);
    } else {
      target.FillMask(dest.left, dest.top, k.opacity, k.pixel, false, false, src, coverage_);
    }
  };
  // The vertical reach of each row's ink, to find quickly the rows a run's union may touch.
  std::vector<std::pair<int32_t, int32_t>> reach(page.rows.size(), {INT32_MAX, INT32_MIN});
  for (size_t r = 0; r < page.rows.size(); ++r)
    for (const TWdCell& cell : page.rows[r].cells)
      if (!cell.inked.Empty())
        reach[r] = {std::min(reach[r].first, cell.inked.top), std::max(reach[r].second, cell.inked.bottom)};
  // A run's union may be drawn in one call when no character outside the run that is drawn
  // differently (or not at all) has ink inside it.
  auto unionIsOwn = [&](const TRect& u, size_t row, size_t first, size_t last, const DrawKey& k) {
    for (size_t r = 0; r < page.rows.size(); ++r) {
      if (reach[r].first >= u.bottom || reach[r].second <= u.top) continue;
      const std::vector<TWdCell>& cells = page.rows[r].cells;
      for (size_t i = 0; i < cells.size(); ++i) {
        if (r == row && i >= first && i < last) continue;
        const TWdCell& other = cells[i];
        if (other.inked.Empty() || !Overlaps(other.inked, u)) continue;
        const TWdChar* ch = GlyphAs<TWdChar>(other.glyph.get());
        if (!ch || other.opacity <= 0 || !(keyOf(other, *ch) == k)) return false;
      }
    }
    return true;
  };

  for (size_t r = 0; r < page.rows.size(); ++r) {
    const TWdRow& row = page.rows[r];
    for (size_t i = 0; i < row.cells.size();) {
      const TWdCell& cell = row.cells[i];
      if (cell.opacity <= 0) {
        ++i;
        continue;
      }
      if (const TWdChar* ch = GlyphAs<TWdChar>(cell.glyph.get())) {
        // The run of shown characters drawn alike from here on.
        const DrawKey k = keyOf(cell, *ch);
        TRect u = cell.inked;
        size_t end = i + 1;
        for (; end < row.cells.size(); ++end) {
          const TWdCell& next = row.cells[end];
          const TWdChar* nc = GlyphAs<TWdChar>(next.glyph.get());
          if (!nc || next.opacity <= 0 || !(keyOf(next, *nc) == k)) break;
          u = Union(u, next.inked);
        }
        if (end - i == 1 || unionIsOwn(u, r, i, end, k)) {
          if (!u.Empty()) drawInk(u, k);
        } else {
          for (size_t j = i; j < end; ++j)
            if (!row.cells[j].inked.Empty()) drawInk(row.cells[j].inked, k);
        }
        i = end;
        continue;
      }
      if (const TWdImg* img = GlyphAs<TWdImg>(cell.glyph.get())) DrawPicture(row, cell, *img, s.alpha, dx, dy, target, area, pictures);
      ++i;
    }
  }
}

void TPageCanvas::DrawPicture(const TWdRow& row, const TWdCell& cell, const TWdImg& img, int32_t textAlpha,
                              int64_t dx, int64_t dy, TCustomDIBX& target, const TRect& area,
                              const TTextMetrics& pictures) const {
  const TPictureFrame frame = pictures.PictureFrame(img.file, cell.frameClock);
  if (!frame.pixels || frame.source.Empty()) return;
  const int32_t o = PictureOpacity(std::min(cell.opacity, 255), textAlpha);
  if (o <= 0 || o == 256) return;
  const TRect placed = Moved({0, 0, frame.source.Width(), frame.source.Height()}, dx + cell.x,
                             dy + int64_t{row.y} + cell.y);
  const TRect dest = Intersect(placed, area);
  if (dest.Empty()) return;
  const TRect src = Moved(dest, int64_t{frame.source.left} - placed.left, int64_t{frame.source.top} - placed.top);
  const TCustomDIBX& pic = *frame.pixels;
  if (frame.mask) {
    if (o < 255) target.DrawMaskTranslucent(dest.left, dest.top, o, *frame.mask, false, false, src, pic);
    else if (o == 255) target.DrawMask(dest.left, dest.top, *frame.mask, false, false, src, pic);
    else target.DrawMaskAdd(dest.left, dest.top, o - 256, *frame.mask, false, false, src, pic);
  } else {
    if (o < 255) target.DrawTranslucent(dest.left, dest.top, o, false, false, true, src, pic);
    else if (o == 255) target.Draw(dest.left, dest.top, false, false, true, src, pic);
    else target.DrawAdd(dest.left, dest.top, o - 256, false, false, true, src, pic);
  }
}

}  // namespace vorn
