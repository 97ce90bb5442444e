// The glyph list of the text engine: shared character styles (TDecorate, interned in a
// TDecorateList) and the glyph kinds a message is made of — characters, pictures, line
// breaks, alignment and indent switches, events and variable references, plus the glyphs
// the engine generates itself (variable characters and line breaks, indent spaces).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorn {

class TVornParser;

// Alignment codes of glyphs, rows and the compiled stream.
enum : uint8_t {
  kAlignNone = 0,
  kAlignLeft = 1,
  kAlignRight = 2,
  kAlignCenter = 3,
  kAlignTop = 4,
  kAlignBottom = 5,
};

// Style flag bits of a character.
enum : uint8_t { kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4, kStyleStrikeOut = 8 };

// Glyph kinds. Codes below 0x80 are the ones the compiled stream stores; the others are made
// by the engine (from variable values and indents) and never stored.
enum TWdKind : uint8_t {
  wkChar = 1,
  wkAlign = 2,
  wkReturn = 3,
  wkIndent = 4,
  wkUndent = 5,
  wkEvent = 6,
  wkVar = 7,
  wkImg = 9,
  wkHistChar = 10,
  wkVarChar = 0x81,
  wkVarReturn = 0x82,
  wkSpace = 0x83,
};

// One character style. -1 colours and widths, size 0 and an empty font name stand for the
// window's defaults.
struct TDecorate {
  int32_t color = -1;
  int32_t borderColor = -1;
  int32_t shadowColor = -1;
  int32_t size = 0;
  uint8_t style = 0;    // kStyle* bits
  uint8_t noBreak = 0;  // 1 inside NOBR
  int32_t borderWidth = -1;
  int32_t shadowOffset = -1;
  std::string fontName;
  std::string ruby;

  // All fields equal; strings compare case-sensitively.
  bool operator==(const TDecorate&) const = default;
};

// The styles of one text engine. Every distinct style exists once; glyphs share it. A
// style's users are the glyphs holding it (the list's own reference is not counted), so the
// count is always exact and never read from a file.
class TDecorateList {
 public:
  using Ref = std::shared_ptr<TDecorate>;

  // The listed style equal to d, appended when there is none.
  Ref Intern(const TDecorate& d);
  // Gives one user of `ref` the style that `edit` makes of it: an existing equal style when
  // there is one, else the same object changed in place when this user is its only one,
  // else a new style.
  void Change(Ref& ref, const std::function<void(TDecorate&)>& edit);

  int Count() const { return static_cast<int>(items_.size()); }
  const Ref& At(int i) const { return items_.at(static_cast<size_t>(i)); }
  int IndexOf(const TDecorate* d) const;
  void Clear() {
    items_.clear();
    index_.clear();
  }
  static long Users(const Ref& r) { return r ? r.use_count() - 1 : 0; }

 private:
  const Ref* Find(const TDecorate& d) const;
  const Ref& Append(TDecorate d);

  std::vector<Ref> items_;
  // Styles by the hash of their fields, so that a text with many styles interns each in
  // constant time.
  std::unordered_multimap<size_t, size_t> index_;
};

class TWdGlyph {
 public:
  virtual ~TWdGlyph() = default;
  virtual uint8_t Kind() const = 0;
  // A copy sharing the style object; a list that takes it interns the style again.
  virtual std::unique_ptr<TWdGlyph> Clone() const = 0;

  bool Stored() const { return Kind() < 0x80; }
  bool IsChar() const { return Kind() == wkChar || Kind() == wkVarChar; }
  bool IsReturn() const { return Kind() == wkReturn || Kind() == wkVarReturn; }
  bool IsVar() const { return Kind() == wkVar || Kind() == wkHistChar; }
  // Characters and pictures: what the reader sees and what costs reveal time.
  bool Visible() const { return IsChar() || Kind() == wkImg; }
};

template <class T, class Base>
class TWdGlyphOf : public Base {
 public:
  std::unique_ptr<TWdGlyph> Clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};

// Common part of the visible glyphs.
class TWdReal : public TWdGlyph {
 public:
  static bool Is(const TWdGlyph& g) { return g.Visible(); }
  std::string link;  // link target; empty = no link
  int32_t wait = 0;  // reveal cost in ms at a wait rate of 256
};

class TWdChar : public TWdGlyphOf<TWdChar, TWdReal> {
 public:
  static bool Is(const TWdGlyph& g) { return g.IsChar(); }
  uint8_t Kind() const override { return wkChar; }
  uint16_t code = 0;  // one byte, or Shift-JIS lead * 256 + trail
  TDecorateList::Ref decorate;
  // The character's bytes.
  std::string Text() const;
  const TDecorate& Style() const;
};

// A character of a variable's value.
class TWdVarChar final : public TWdChar {
 public:
  uint8_t Kind() const override { return wkVarChar; }
  std::unique_ptr<TWdGlyph> Clone() const override { return std::make_unique<TWdVarChar>(*this); }
};

class TWdImg final : public TWdGlyphOf<TWdImg, TWdReal> {
 public:
  static bool Is(const TWdGlyph& g) { return g.Kind() == wkImg; }
  uint8_t Kind() const override { return wkImg; }
  std::string file;
  uint8_t align = kAlignBottom;
  // From the markup only; the compiled stream keeps neither.
  bool noBreak = false;
  std::string ruby;
};

class TWdOpeAlign final : public TWdGlyphOf<TWdOpeAlign, TWdGlyph> {
 public:
  static bool Is(const TWdGlyph& g) { return g.Kind() == wkAlign; }
  uint8_t Kind() const override { return wkAlign; }
  uint8_t align = kAlignLeft;
};

class TWdOpeReturn : public TWdGlyphOf<TWdOpeReturn, TWdGlyph> {
 public:
  static bool Is(const TWdGlyph& g) { return g.IsReturn(); }
  uint8_t Kind() const override { return wkReturn; }
  bool clear = false;  // the next row starts a new page
};

// A line break in a variable's value.
class TWdVarReturn final : public TWdOpeReturn {
 public:
  uint8_t Kind() const override { return wkVarReturn; }
  std::unique_ptr<TWdGlyph> Clone() const override { return std::make_unique<TWdVarReturn>(*this); }
};

class TWdOpeIndent final : public TWdGlyphOf<TWdOpeIndent, TWdGlyph> {
 public:
  uint8_t Kind() const override { return wkIndent; }
};

class TWdOpeUndent final : public TWdGlyphOf<TWdOpeUndent, TWdGlyph> {
 public:
  uint8_t Kind() const override { return wkUndent; }
};

class TWdOpeEvent final : public TWdGlyphOf<TWdOpeEvent, TWdGlyph> {
 public:
  static bool Is(const TWdGlyph& g) { return g.Kind() == wkEvent; }
  uint8_t Kind() const override { return wkEvent; }
  std::string value;
  bool end = false;  // stops the reveal for the tick it fires in
};

// A value shown in the text: an expression evaluated when the text is laid out.
class TWdOpeVar : public TWdGlyphOf<TWdOpeVar, TWdGlyph> {
 public:
  static bool Is(const TWdGlyph& g) { return g.IsVar(); }
  uint8_t Kind() const override { return wkVar; }
  std::string expression;  // the expression text; the captured-value key
  // Texts compiled before the expression text was stored carry the compiled form instead.
  std::shared_ptr<const TVornParser> compiled;
  TDecorateList::Ref decorate;
  std::string link;
  int32_t wait = 0;
  std::string value;  // the value of the last expansion
  const TDecorate& Style() const;
};

// A value shown only when the text is shown from the message history.
class TWdOpeHistChar final : public TWdOpeVar {
 public:
  uint8_t Kind() const override { return wkHistChar; }
  std::unique_ptr<TWdGlyph> Clone() const override { return std::make_unique<TWdOpeHistChar>(*this); }
};

// The hanging indent at the start of a row.
class TWdSpace final : public TWdGlyphOf<TWdSpace, TWdGlyph> {
 public:
  static bool Is(const TWdGlyph& g) { return g.Kind() == wkSpace; }
  uint8_t Kind() const override { return wkSpace; }
  int32_t width = 0;
};

// A fresh glyph of a stored kind, or null for a code the stream does not know.
std::unique_ptr<TWdGlyph> CreateStoredGlyph(uint8_t kind);

// Downcast by kind; null when g is not of T's kind family (T::Is decides).
template <class T>
T* GlyphAs(TWdGlyph* g) {
  return g && T::Is(*g) ? static_cast<T*>(g) : nullptr;
}
template <class T>
const T* GlyphAs(const TWdGlyph* g) {
  return g && T::Is(*g) ? static_cast<const T*>(g) : nullptr;
}

// The style a glyph lays out and breaks with: characters and variables their decoration,
// other glyphs none.
const TDecorate* GlyphStyle(const TWdGlyph& g);

}  // namespace vorn
