// The layout pass. The current page is always the last of the list and the current row the
// last of that page, so nothing points into a growing vector.
#include "text/layout.h"

#include <algorithm>

#include "resources/numeric.h"
#include "text/line_break.h"

namespace vorn {

namespace {

// Negative measurements become 0 and large ones stop at kMaxExtent.
int32_t Extent(int32_t v) { return std::clamp(v, 0, TTextMetrics::kMaxExtent); }

class Layouter {
 public:
  Layouter(const TGlyphList& glyphs, const TTextSettings& s, const TTextMetrics& m, TWdPages& pages)
      : glyphs_(glyphs), s_(s), m_(m), pages_(pages), firstPage_(pages.size()) {}

  // Place can return an earlier index when a row moves to a new page, so i can step back; the loop
  // still ends because a page's first row never moves.
  int32_t Run(size_t first, size_t last) {
    Measure(first, last);
    const size_t end = last + 1;
    size_t i = first;
    while (i < end) i = Place(i, end);
    return Finish();
  }

 private:
  struct Measured {
    int32_t width = 0, height = 0;
    bool animated = false;
  };

  // Glyphs that are neither characters nor pictures, and pictures the metrics cannot describe,
  // keep a 0 x 0 size.
  void Measure(size_t first, size_t last) {
    first_ = first;
    sizes_.resize(last + 1 - first);
    for (size_t i = first; i <= last; ++i) {
      const TWdGlyph& g = *glyphs_[i];
      Measured& out = sizes_[i - first];
      if (const TWdChar* c = GlyphAs<TWdChar>(&g)) {
        const TCellSize cell = MeasureChar(*c, s_, m_);
        out = {Extent(cell.width), Extent(cell.height)};
      } else if (const TWdImg* img = GlyphAs<TWdImg>(&g)) {
        if (auto info = m_.Picture(img->file)) out = {Extent(info->width), Extent(info->height), info->animated};
      }
    }
  }
  const Measured& Size(size_t i) const { return sizes_[i - first_]; }

  TWdPage& Page() { return pages_.back(); }
  TWdRow& Row() { return Page().rows.back(); }

  // One step of the glyph loop; returns the next glyph to place.
  size_t Place(size_t i, size_t end) {
    const TWdGlyph& g = *glyphs_[i];
    if (const TWdOpeAlign* a = GlyphAs<TWdOpeAlign>(&g)) {
      align_ = a->align;
      // An alignment switch reaches the open row only while nothing visible is on it; otherwise it
      // waits for the next row.
      if (rowOpen_ && !Row().HasVisible()) Row().align = align_;
      return i + 1;
    }
    if (g.Kind() == wkIndent) {
      // The row's width so far becomes the indent, so each row that follows begins with a space
      // that wide, until an undent.
      indent_ = rowOpen_ ? Row().width : 0;
      return i + 1;
    }
    if (g.Kind() == wkUndent) {
      indent_ = 0;
      return i + 1;
    }
    if (!rowOpen_) OpenRow(i);
    const size_t runEnd = RunEnd(glyphs_, i, end);
    int64_t runWidth = 0;
    for (size_t k = i; k < runEnd; ++k) runWidth += Size(k).width;
    // A width of 0 means no wrapping. A row with nothing visible takes any run, so an over-wide
    // run is not retried forever; e.g. right 300, row width 250 and a 60-wide run give 310 > 300,
    // so the row closes and the run is tried again.
    if (s_.width != 0 && Row().HasVisible() && int64_t{Row().width} + runWidth > int64_t{Row().right} - Row().left) {
      CloseRow(Row().height);
      return i;  // the same run on a new row
    }
    for (size_t k = i; k < runEnd; ++k) {
      Row().Add(Cell(k));
      // Only a page's second or later row moves, so a row taller than the page stays where it is.
      // Align and indent go back to their values at the row's start because the row's switches are
      // replayed.
      if (s_.paging && Page().rows.size() > 1 && int64_t{Row().y} + Row().height > s_.height) {
        // The row does not fit: it starts the next page, laid out again from its first glyph.
        Page().rows.pop_back();
        pages_.emplace_back();
        y_ = 0;
        align_ = rowStart_.align;
        indent_ = rowStart_.indent;
        rowOpen_ = false;
        return rowStart_.glyph;
      }
    }
    // An empty row still advances by the default cell height, and CLEAR makes the next row open a
    // new page.
    if (const TWdOpeReturn* ret = GlyphAs<TWdOpeReturn>(glyphs_[runEnd - 1].get())) {
      const int32_t h = Row().height;
      CloseRow(h > 0 ? h : EmptyRowHeight());
      if (ret->clear) newPage_ = true;
    }
    return runEnd;
  }

  TWdCell Cell(size_t k) const {
    TWdCell c;
    c.glyph = glyphs_[k];
    c.index = static_cast<int32_t>(k);
    c.width = Size(k).width;
    c.height = Size(k).height;
    c.animated = Size(k).animated;
    return c;
  }

  void OpenRow(size_t glyph) {
    // The first row of each call opens a page, so pages made before the call never get rows.
    if (pages_.size() == firstPage_ || newPage_) {
      pages_.emplace_back();
      y_ = 0;
      newPage_ = false;
    }
    TWdRow& row = Page().rows.emplace_back();
    row.y = Sat32(y_);
    row.align = align_;
    row.left = 0;
    row.right = s_.width;
    rowOpen_ = true;
    rowStart_ = {glyph, align_, indent_};
    // The indent is a zero-height space cell, so it takes room without raising the row.
    if (indent_ > 0) {
      auto space = std::make_shared<TWdSpace>();
      space->width = indent_;
      TWdCell c;
      c.glyph = std::move(space);
      c.width = indent_;
      c.height = 0;
      row.Add(std::move(c));
    }
  }

  void CloseRow(int32_t height) {
    y_ = std::min<int64_t>(y_ + height + s_.lineSpace, INT32_MAX);
    rowOpen_ = false;
  }

  // A line break on an empty row advances by an empty cell of the default style.
  int32_t EmptyRowHeight() const {
    // For example font size 24, border 2 and shadow 1 give 24 + 4 + 1 = 29.
    return Extent(Sat32(int64_t{s_.fontSize} + 2 * int64_t{s_.borderWidth} + s_.shadowOffset));
  }

  // With width 0 every row's right edge becomes the widest row's width, so all rows align within
  // one width. Cell bottoms count as well as row bottoms, since a cell can reach below its row
  // after Arrange.
  int32_t Finish() {
    int32_t width = s_.width;
    if (width == 0)
      for (size_t p = firstPage_; p < pages_.size(); ++p)
        for (const TWdRow& r : pages_[p].rows) width = std::max(width, r.width);
    for (size_t p = firstPage_; p < pages_.size(); ++p) {
      TWdPage& page = pages_[p];
      page.width = width;
      int64_t bottom = 0;
      for (TWdRow& r : page.rows) {
        if (s_.width == 0) r.right = width;
        r.Arrange();
        bottom = std::max(bottom, int64_t{r.y} + r.height);
        for (const TWdCell& c : r.cells) bottom = std::max(bottom, int64_t{r.y} + c.y + c.height);
      }
      page.height = Sat32(bottom);
    }
    return width;
  }

  struct RowStart {
    size_t glyph = 0;
    uint8_t align = kAlignLeft;
    int32_t indent = 0;
  };

  const TGlyphList& glyphs_;
  const TTextSettings& s_;
  const TTextMetrics& m_;
  TWdPages& pages_;
  const size_t firstPage_;
  size_t first_ = 0;
  std::vector<Measured> sizes_;
  int64_t y_ = 0;
  uint8_t align_ = kAlignLeft;
  int32_t indent_ = 0;
  bool rowOpen_ = false;
  bool newPage_ = false;
  RowStart rowStart_;
};

}  // namespace

// A size of 0 and a border or shadow of -1 take the settings' values.
TCellSize MeasureChar(const TWdChar& c, const TTextSettings& s, const TTextMetrics& metrics) {
  const TDecorate& d = c.Style();
  TResolvedStyle r;
  r.size = d.size != 0 ? d.size : s.fontSize;
  r.style = d.style;
  r.borderWidth = d.borderWidth == -1 ? s.borderWidth : d.borderWidth;
  r.shadowOffset = d.shadowOffset == -1 ? s.shadowOffset : d.shadowOffset;
  r.ruby = !d.ruby.empty();
  r.fontName = d.fontName.empty() ? &s.fontName : &d.fontName;
  return metrics.CharCell(c.code, r);
}

int32_t LayoutGlyphs(const TGlyphList& glyphs, size_t first, size_t last, const TTextSettings& s,
                     const TTextMetrics& metrics, TWdPages& pages) {
  // An empty, reversed or out-of-range span appends nothing and returns the settings' width.
  if (glyphs.empty() || first > last || last >= glyphs.size()) return s.width;
  return Layouter(glyphs, s, metrics, pages).Run(first, last);
}

}  // namespace vorn
