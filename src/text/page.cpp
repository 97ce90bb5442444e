// Rows and pages of laid-out text: row heights and placement, hit testing, link hover and
// the text of a page. The reveal over time is in reveal.cpp.
#include "text/page.h"

#include <algorithm>

#include "graphics/rect.h"
#include "resources/numeric.h"

namespace vorn {

namespace {

// Pictures aligned to the top, centre or bottom stand outside the character line.
uint8_t PictureAlign(const TWdGlyph& g) {
  // Glyphs that are not pictures, and pictures with any other alignment, count as kAlignNone and
  // sit on the character line.
  const TWdImg* img = GlyphAs<TWdImg>(&g);
  if (!img) return kAlignNone;
  const uint8_t a = img->align;
  return a == kAlignCenter || a == kAlignTop || a == kAlignBottom ? a : uint8_t{kAlignNone};
}

}  // namespace

// Heights are kept as a running maximum per kind and the row height is recomputed on every Add, so
// a row is consistent after each cell.
void TWdRow::Add(TWdCell cell) {
  width = SatAdd(width, cell.width);
  switch (PictureAlign(*cell.glyph)) {
    case kAlignTop: topHeight_ = std::max(topHeight_, cell.height); break;
    case kAlignCenter: centerHeight_ = std::max(centerHeight_, cell.height); break;
    case kAlignBottom: bottomHeight_ = std::max(bottomHeight_, cell.height); break;
    default: charHeight_ = std::max(charHeight_, cell.height); break;
  }
  visible_ = visible_ || cell.glyph->Visible();
  cells.push_back(std::move(cell));
  UpdateHeight();
}

void TWdRow::UpdateHeight() {
  const int64_t c = charHeight_;
  // An aligned picture needs room only where it is taller than the characters; a shorter
  // one never takes room away from the row.
  const int64_t centre = centerHeight_ > 0 ? std::max<int64_t>(0, (centerHeight_ - c + 1) / 2) : 0;
  above_ = static_cast<int32_t>(std::max({int64_t{0}, centre, bottomHeight_ - c}));
  below_ = static_cast<int32_t>(std::max({int64_t{0}, centre, topHeight_ - c}));
  height = Sat32(c + above_ + below_);
}

// Example: left 0, right 100, content 40, centred gives start 30. Content wider than the area
// gives a start left of `left` (negative for a right-aligned row at 0). Characters and unaligned
// pictures sit on the bottom line at height - below_.
void TWdRow::Arrange() {
  const int64_t content = width;
  int64_t start = left;
  if (align == kAlignRight) start = int64_t{right} - content;
  else if (align == kAlignCenter) start = left + (int64_t{right} - left - content) / 2;
  int64_t x = start;
  for (TWdCell& c : cells) {
    c.x = Sat32(x);
    x += c.width;
    const uint8_t pa = PictureAlign(*c.glyph);
    if (c.height == 0) c.y = above_;
    else if (pa == kAlignCenter) c.y = Sat32(above_ + (int64_t{charHeight_} - c.height) / 2);
    else if (pa == kAlignTop) c.y = above_;
    else c.y = Sat32(int64_t{height} - below_ - c.height);
  }
  width = Sat32(start + content);
}

// Empty rows are skipped. Past the last cell, p becomes {rows.size(), 0} and false is returned, so
// p changes even on failure.
bool TWdPage::NextCell(CellPos& p) const {
  if (p.row < 0) return false;
  size_t r = static_cast<size_t>(p.row), c = static_cast<size_t>(p.cell) + 1;
  while (r < rows.size() && c >= rows[r].cells.size()) {
    ++r;
    c = 0;
  }
  p = {static_cast<int32_t>(r), static_cast<int32_t>(r < rows.size() ? c : 0)};
  return r < rows.size();
}

// Steps back across empty rows. At the first cell it returns false and leaves p unchanged.
bool TWdPage::PrevCell(CellPos& p) const {
  int32_t r = p.row, c = p.cell - 1;
  while (r >= 0 && c < 0) {
    if (--r >= 0) c = static_cast<int32_t>(rows[static_cast<size_t>(r)].cells.size()) - 1;
  }
  if (r < 0) return false;
  p = {r, c};
  return true;
}

TRect TWdPage::CellRect(CellPos p) const {
  const TWdRow& r = rows[static_cast<size_t>(p.row)];
  const TWdCell& c = r.cells[static_cast<size_t>(p.cell)];
  const int32_t top = Sat32(int64_t{r.y} + c.y - scroll);
  return {c.x, top, SatAdd(c.x, c.width), SatAdd(top, c.height)};
}

void TWdPage::MarkChanged(CellPos p) {
  // Ruby wider than its characters inks beyond the cell.
  const TRect& ink = At(p).inked;
  const TRect r = Union(CellRect(p), {ink.left, SatAdd(ink.top, -int64_t{scroll}), ink.right,
                                      SatAdd(ink.bottom, -int64_t{scroll})});
  if (!r.Empty()) changed_.push_back(r);
}

void TWdPage::SetOpacity(bool hidden) {
  for (TWdRow& r : rows)
    for (TWdCell& c : r.cells) c.opacity = hidden ? 0 : 255;
}

// The point must lie within the page width and the settings height before scroll is added. Only
// cells at full opacity are hit, so hidden or fading glyphs are not. The second pass finds aligned
// pictures whose ink reaches outside their own row's band.
TWdPage::CellPos TWdPage::HitTest(const TTextSettings& s, int32_t x, int32_t y) const {
  const int64_t px = int64_t{x} - s.originX;
  int64_t py = int64_t{y} - s.originY;
  if (px < 0 || py < 0 || px >= width || py >= s.height) return {};
  py += scroll;
  auto hit = [&](size_t r, size_t c) {
    const TWdCell& cell = rows[r].cells[c];
    const int64_t top = int64_t{rows[r].y} + cell.y;
    return cell.opacity == 255 && px >= cell.x && px < int64_t{cell.x} + cell.width && py >= top &&
           py < top + cell.height;
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    if (py < rows[r].y || py >= int64_t{rows[r].y} + rows[r].height) continue;
    for (size_t c = 0; c < rows[r].cells.size(); ++c)
      if (hit(r, c)) return {static_cast<int32_t>(r), static_cast<int32_t>(c)};
  }
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].cells.size(); ++c)
      if (PictureAlign(*rows[r].cells[c].glyph) != kAlignNone && hit(r, c))
        return {static_cast<int32_t>(r), static_cast<int32_t>(c)};
  return {};
}

namespace {
// Only TWdReal glyphs with a non-empty link count as link cells.
const std::string* LinkOf(const TWdCell& c) {
  const TWdReal* g = GlyphAs<TWdReal>(c.glyph.get());
  return g && !g->link.empty() ? &g->link : nullptr;
}
}  // namespace

// `first` must be a link cell. The walk goes on across rows while the link is the same, so
// adjacent runs with equal targets are treated as one run. Each cell is marked for redraw.
void TWdPage::SetLinkHover(CellPos first, bool on) {
  if (!first.Valid()) return;
  const std::string target = *LinkOf(At(first));
  for (CellPos p = first;;) {
    const std::string* link = LinkOf(At(p));
    if (!link || *link != target) break;
    At(p).hover = on;
    MarkChanged(p);
    if (!NextCell(p)) break;
  }
}

bool TWdPage::HoverLink(const TTextSettings& s, int32_t x, int32_t y) {
  CellPos first;
  if (x != -1 || y != -1) {
    const CellPos hit = HitTest(s, x, y);
    if (hit.Valid() && LinkOf(At(hit))) {
      first = hit;
      const std::string target = *LinkOf(At(hit));
      // The hover is identified by the first cell of its run, so moving within the same link
      // compares equal below and returns false.
      for (CellPos p = hit; PrevCell(p);) {
        const std::string* link = LinkOf(At(p));
        if (!link || *link != target) break;
        first = p;
      }
    }
  }
  if (first == hover_) return false;
  // The old run is cleared before the new one is set, so cells in both end up hovered. Both runs
  // are marked changed.
  SetLinkHover(hover_, false);
  hover_ = first;
  SetLinkHover(hover_, true);
  return true;
}

std::string TWdPage::LinkText(CellPos first) const {
  std::string out;
  if (!first.Valid() || !LinkOf(At(first))) return out;
  const std::string target = *LinkOf(At(first));
  for (CellPos p = first;;) {
    const std::string* link = LinkOf(At(p));
    if (!link || *link != target) break;
    // Pictures in a link run add no text.
    if (const TWdChar* ch = GlyphAs<TWdChar>(At(p).glyph.get())) out += ch->Text();
    if (!NextCell(p)) break;
  }
  return out;
}

// Only characters and line breaks contribute; pictures and indents are skipped.
std::string TWdPage::Text() const {
  std::string out;
  for (const TWdRow& r : rows)
    for (const TWdCell& c : r.cells) {
      if (const TWdChar* ch = GlyphAs<TWdChar>(c.glyph.get())) out += ch->Text();
      else if (c.glyph->IsReturn()) out += "\r\n";
    }
  return out;
}

}  // namespace vorn
