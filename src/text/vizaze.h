// TViZaze: the text engine of one message window (or history view). It holds the glyph list
// of the current text — parsed from markup, loaded from compiled streams, or copied from
// another engine — with its styles and captured variable values, expands variables, lays
// the glyphs out into pages, and carries the window's text settings.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "resources/binary_reader.h"
#include "text/markup.h"
#include "text/page.h"
#include "text/text_metrics.h"
#include "text/text_settings.h"

namespace vorn {

class TParamCollection;

class TViZaze : public TTextSettings {
 public:
  // ---- the glyph list ----

  // Empties the glyphs, the styles and the captured values.
  void Clear();
  // Clear, then the glyphs of a markup text (lines split at CR LF, CR or LF). `defaultWait`
  // is the wait of characters outside WAIT tags: the current @TextDelay. An A tag without
  // HREF raises EVornError "<A>タグにHREF値がありません" and keeps the glyphs before it.
  void Parse(std::string_view text, int32_t defaultWait);
  // Appends the glyphs of a compiled text; all or nothing (see ReadViZaze).
  void LoadStream(std::span<const uint8_t> bytes);
  void LoadStream(BinaryReader& r);
  // The stored glyphs as a compiled text.
  std::vector<uint8_t> SaveStream(int version = 102) const;
  // Appends copies of the stored glyphs first..last (-1 = to the end) of another engine; their
  // styles are interned here.
  void CopyGlyphs(const TViZaze& source, int first, int last);
  // Gives the style of a character or variable the change `edit` makes (one style object per
  // distinct style; see TDecorateList::Change).
  void ChangeStyle(int index, const std::function<void(TDecorate&)>& edit);

  int GlyphCount() const { return static_cast<int>(glyphs_.size()); }
  const TWdGlyph& Glyph(int i) const { return *glyphs_.at(static_cast<size_t>(i)); }
  const TGlyphList& Glyphs() const { return glyphs_; }
  const TDecorateList& Styles() const { return styles_; }

  // Text positions count the stored glyphs only: generated glyphs (variable characters and
  // line breaks) have none, so positions survive expanding and collapsing. TextPosition of a
  // generated glyph is the position of the next stored one.
  int TextPosition(int glyphIndex) const;
  // The glyph at a text position; GlyphCount() past the last.
  int GlyphAtTextPosition(int position) const;

  // ---- variables ----

  // Inserts after every variable glyph in first..last (-1 = to the end), and after every
  // history-only one when `withHistoryChars`, the characters and line breaks of its value: the
  // captured value when there is one, else the expression evaluated against `vars` (nothing
  // when it fails or `vars` is null). Returns the index of the range's last glyph afterwards.
  int ExpandVariables(int first, int last, bool withHistoryChars, TParamCollection* vars);
  // Removes the generated glyphs in first..last; returns the new index of the last glyph.
  int CollapseVariables(int first, int last);
  // Records the value each variable in first..last showed at its last expansion, so that the
  // text can be shown again later as it was.
  void CaptureVariables(int first, int last);
  // The captured values as "name=value" lines (CR LF between them); CR inside a value is
  // written as the character of code 1.
  std::string CapturedText() const;
  void SetCapturedText(std::string_view text);
  // The captured value of an expression (code 1 turned back into CR), or nothing.
  const std::string* CapturedValue(std::string_view expression) const;

  // ---- layout ----

  // Lays out glyphs first..last (-1 = to the end) and appends the pages to `pages`.
  void Layout(TWdPages& pages, int first, int last, const TTextMetrics& metrics);
  // The width the last layout used: the text area's, or the widest row when it is 0.
  int32_t LaidOutWidth() const { return laidOutWidth_; }

  // ---- save data ----

  // The engine's settings in the window's save record; `version` is the save-data version.
  void SaveState(BinaryWriter& w, int version) const;
  void LoadState(BinaryReader& r, int version);

 private:
  template <class IO>
  void TransferState(IO& io, int version);
  int Last(int last) const;

  TGlyphList glyphs_;
  TDecorateList styles_;
  std::vector<std::pair<std::string, std::string>> captured_;
  int32_t laidOutWidth_ = 0;
};

}  // namespace vorn
