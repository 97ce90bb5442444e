// Laid-out text: pages of rows of cells, each cell one glyph with its position, size and
// opacity; and the reveal of a page over time. A page is a pure object fed the milliseconds
// of each tick (Step): it spends a time budget glyph by glyph on their waits, fades revealed
// glyphs in, holds at events until they are reported, and says when it has completed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/binary_reader.h"
#include "resources/clip_list.h"
#include "text/glyph.h"
#include "text/text_settings.h"

namespace vorn {

struct TWdCell {
  std::shared_ptr<TWdGlyph> glyph;
  int32_t index = -1;   // the glyph's position in its engine's list when laid out (-1: indent)
  int32_t x = 0;        // within the text area
  int32_t y = 0;        // within the row
  int32_t width = 0;
  int32_t height = 0;
  int32_t opacity = 255;
  bool hover = false;     // part of the hovered link
  bool animated = false;  // a picture with more than one frame
  uint32_t frameClock = 0;  // ms an animated picture has been running
  // What the character (with its ruby, outline and shadow) put into the page surfaces, in
  // page coordinates; empty before the page is rendered and for blanks.
  TRect inked;
};

class TWdRow {
 public:
  std::vector<TWdCell> cells;
  int32_t y = 0;  // within the page
  int32_t left = 0, right = 0;
  uint8_t align = kAlignLeft;
  int32_t width = 0;  // while laying out the content width; once arranged where content ends
  int32_t height = 0;

  void Add(TWdCell cell);
  bool HasVisible() const { return visible_; }
  // Extra room above and below the character line for aligned pictures (never negative).
  int32_t Above() const { return above_; }
  int32_t Below() const { return below_; }
  // Places the cells: x by the alignment, y so that characters share a bottom line.
  void Arrange();

 private:
  void UpdateHeight();
  bool visible_ = false;
  // The tallest glyph of each kind: characters and unaligned pictures; pictures aligned to
  // the top, the centre and the bottom.
  int32_t charHeight_ = 0, topHeight_ = 0, centerHeight_ = 0, bottomHeight_ = 0;
  int32_t above_ = 0, below_ = 0;
};

class TWdPage {
 public:
  std::vector<TWdRow> rows;
  int32_t width = 0;   // the text area's width when laid out (the widest row for width 0)
  int32_t height = 0;  // the lowest row or picture bottom
  int32_t scroll = 0;  // vertical offset when paging is off

  struct StepResult {
    std::string revealed;    // characters shown in this step; pictures as "*"
    bool completed = false;  // the page has just completed (reported once)
  };

  // One reveal step of `elapsed` ms. Fires text events through s.onEvent.
  StepResult Step(TTextSettings& s, uint32_t elapsed);
  // Something is left to reveal or to fade.
  bool Busy(const TTextSettings& s) const;
  // Back to the first glyph with nothing fading, no events waiting, nothing hovered.
  void Reset();
  // After unpausing or scrolling: the time budget starts again; with a fade time the next
  // tick is skipped.
  void Resume(const TTextSettings& s);
  bool Completed() const { return completed_; }
  // Every glyph at opacity 0 (a page about to be revealed) or 255.
  void SetOpacity(bool hidden);

  struct CellPos {
    int32_t row = -1, cell = -1;
    bool Valid() const { return row >= 0; }
    bool operator==(const CellPos&) const = default;
  };
  // The fully shown glyph under a point of the target (origin and scroll applied): rows
  // first, then the aligned pictures that reach outside their rows.
  CellPos HitTest(const TTextSettings& s, int32_t x, int32_t y) const;
  // Moves the link hover to the link under the point; (-1, -1) clears it. True when the
  // hovered link changed.
  bool HoverLink(const TTextSettings& s, int32_t x, int32_t y);
  CellPos HoveredLink() const { return hover_; }
  // The characters of the link run starting at `first`.
  std::string LinkText(CellPos first) const;

  TWdCell& At(CellPos p) { return rows[static_cast<size_t>(p.row)].cells[static_cast<size_t>(p.cell)]; }
  const TWdCell& At(CellPos p) const { return rows[static_cast<size_t>(p.row)].cells[static_cast<size_t>(p.cell)]; }
  // The cell's rectangle in text-area coordinates, scroll applied.
  TRect CellRect(CellPos p) const;
  // The characters of the page, line breaks as CR LF.
  std::string Text() const;
  // Rectangles (text-area coordinates) whose glyphs changed since the last call.
  std::vector<TRect> TakeChanged() { return std::move(changed_); }

  // The page's part of the window's save data: scroll, caret, completion, waiting events and
  // every glyph's opacity (a glyph still fading counts as shown).
  void SaveState(BinaryWriter& w) const;
  // Restores what SaveState wrote. The reveal goes on at the first glyph not fully shown;
  // opacities missing at the end of the data keep their values.
  void LoadState(BinaryReader& r, TTextSettings& s);

 private:
  bool NextCell(CellPos& p) const;
  bool PrevCell(CellPos& p) const;
  void MarkChanged(CellPos p);
  void SetCaret(TTextSettings& s);
  void SetLinkHover(CellPos first, bool on);

  CellPos pos_{0, 0};         // the next glyph to reveal
  int64_t budget_ = 0;        // ms; glyphs are revealed while it is 0 or less
  int64_t fadeAccumulator_ = 0;
  std::vector<CellPos> fading_;
  std::vector<CellPos> animated_;
  std::vector<std::string> pendingEvents_;
  int32_t skipTicks_ = 0;
  bool eventFired_ = false;
  bool completed_ = false;
  CellPos hover_;
  int32_t caretX_ = 0, caretY_ = 0;
  std::vector<TRect> changed_;
};

using TWdPages = std::vector<TWdPage>;

}  // namespace vorn
