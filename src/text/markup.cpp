// Markup interpretation: text tokens become characters in the current style, tags change the
// style state (TTagValList) or append control glyphs. Tags not in the table, comments and
// SCRIPT/STYLE blocks produce nothing.
#include "text/markup.h"

#include "params/number_format.h"
#include "resources/error.h"
#include "resources/sjis_case.h"
#include "resources/sjis_string.h"
#include "text/markup_tokenizer.h"
#include "text/tag_val_list.h"

namespace vorn {

// Message of the error thrown when an A tag has no HREF attribute.
const char kTextNoHref[] =
    "<A>\x83\x5e\x83\x4f\x82\xc9HREF\x92\x6c\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";

// Only spaces separate items. A name followed by = takes a value, otherwise it has none: <IMG
// SRC="a b.png" ALIGN=TOP NOBR> gives SRC "a b.png", ALIGN "TOP" and NOBR with no value.
TagAttributes::TagAttributes(std::string_view tag) {
  if (!tag.empty() && tag.front() == '<') tag.remove_prefix(1);
  if (!tag.empty() && tag.back() == '>') tag.remove_suffix(1);
  size_t i = TagName(tag).size();
  auto skipBlanks = [&] {
    while (i < tag.size() && tag[i] == ' ') ++i;
  };
  while (true) {
    skipBlanks();
    if (i >= tag.size()) break;
    const size_t nameStart = i;
    while (i < tag.size() && tag[i] != ' ' && tag[i] != '=') {
      // A Shift-JIS lead byte steps over its trail byte, so a trail byte equal to a space, = or
      // quote does not end the name; a lead byte at the very end steps one.
      i += IsLeadByte(static_cast<uint8_t>(tag[i])) && i + 1 < tag.size() ? 2 : 1;
    }
    std::string name(tag.substr(nameStart, i - nameStart));
    const size_t afterName = i;
    skipBlanks();
    if (i >= tag.size() || tag[i] != '=') {
      // Rewinding to the end of the name leaves the blanks for the next pass, which reads the
      // following word as a new attribute.
      i = afterName;
      items_.emplace_back(std::move(name), std::nullopt);
      continue;
    }
    ++i;
    skipBlanks();
    std::string value;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      const char q = tag[i++];
      const size_t start = i;
      while (i < tag.size() && tag[i] != q) i += IsLeadByte(static_cast<uint8_t>(tag[i])) && i + 1 < tag.size() ? 2 : 1;
      value = std::string(tag.substr(start, i - start));
      // An unclosed quote runs the value to the end of the tag.
      if (i < tag.size()) ++i;
    } else {
      const size_t start = i;
      while (i < tag.size() && tag[i] != ' ') i += IsLeadByte(static_cast<uint8_t>(tag[i])) && i + 1 < tag.size() ? 2 : 1;
      value = std::string(tag.substr(start, i - start));
    }
    items_.emplace_back(std::move(name), std::move(value));
  }
}

// Returns the first item whose name matches by SameText: null when absent, and an empty optional
// when present with no value.
const std::optional<std::string>* TagAttributes::Find(std::string_view name) const {
  for (const auto& [n, v] : items_)
    if (SameText(n, name)) return &v;
  return nullptr;
}

std::string TagAttributes::Value(std::string_view name) const {
  const std::optional<std::string>* v = Find(name);
  return v && *v ? **v : std::string();
}

// Needs # and six hex digits; anything after them is ignored. The result is 0x00BBGGRR: #FF8000
// gives rgb 0xFF8000 and returns 0x0080FF.
std::optional<int32_t> ParseMarkupColor(std::string_view value) {
  if (value.size() < 7 || value[0] != '#') return std::nullopt;
  uint32_t rgb = 0;
  for (size_t i = 1; i <= 6; ++i) {
    const char c = value[i];
    uint32_t d;
    if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
    else return std::nullopt;
    rgb = rgb << 4 | d;
  }
  const uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return static_cast<int32_t>(b << 16 | g << 8 | r);
}

namespace {

// Empty when the attribute is absent, bare or not an integer to TryParseInt.
std::optional<int32_t> IntValue(const TagAttributes& a, std::string_view name) {
  const std::optional<std::string>* v = a.Find(name);
  int32_t n = 0;
  if (v && *v && TryParseInt(**v, n)) return n;
  return std::nullopt;
}

// The code of an alignment word among those a tag allows, or `fallback`.
uint8_t AlignValue(const TagAttributes& a, std::initializer_list<uint8_t> allowed, uint8_t fallback) {
  static constexpr std::pair<const char*, uint8_t> kWords[] = {
      {"LEFT", kAlignLeft}, {"RIGHT", kAlignRight}, {"CENTER", kAlignCenter}, {"TOP", kAlignTop}, {"BOTTOM", kAlignBottom}};
  const std::string v = a.Value("ALIGN");
  for (const auto& [word, code] : kWords)
    if (SameText(v, word))
      for (uint8_t ok : allowed)
        if (ok == code) return code;
  return fallback;
}

// Style state lives in vals_; the interned style is cached in style_ and built again only after a
// handled tag.
class Interpreter {
 public:
  Interpreter(int32_t defaultWait, TGlyphList& glyphs, TDecorateList& styles)
      : vals_(defaultWait), glyphs_(glyphs), styles_(styles) {}

  // Each single byte, or lead byte and trail byte together, becomes one character: 0x82 0xA0 gives
  // code 0x82A0. A lead byte at the end stands alone.
  void Text(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
      auto g = std::make_shared<TWdChar>();
      const uint8_t b = static_cast<uint8_t>(s[i]);
      if (IsLeadByte(b) && i + 1 < s.size()) {
        g->code = static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(s[i + 1]));
        i += 2;
      } else {
        g->code = b;
        ++i;
      }
      g->decorate = Style();
      g->link = vals_.link;
      g->wait = vals_.wait.Top();
      glyphs_.push_back(std::move(g));
    }
  }

  // Tag names not in the table are dropped without touching the style. Any handled tag marks the
  // style dirty, even one that does not change it.
  void Tag(std::string_view token) {
    const std::string_view name = TagName(token);
    for (const Handler& h : kHandlers) {
      if (!SameText(name, h.name)) continue;
      const TagAttributes attrs(token);
      (this->*h.run)(attrs);
      styleDirty_ = true;
      return;
    }
  }

 private:
  struct Handler {
    const char* name;
    void (Interpreter::*run)(const TagAttributes&);
  };
  // The count must match the table below.
  static const Handler kHandlers[28];

  // Consecutive characters with no handled tag between them share one interned Ref.
  const TDecorateList::Ref& Style() {
    if (styleDirty_ || !style_) {
      style_ = styles_.Intern(vals_.Decorate());
      styleDirty_ = false;
    }
    return style_;
  }

  template <class T>
  T& Append() {
    auto g = std::make_shared<T>();
    T& ref = *g;
    glyphs_.push_back(std::move(g));
    return ref;
  }

  void Anchor(const TagAttributes& a) {
    const std::optional<std::string>* href = a.Find("HREF");
    if (!href) throw EVornError(kTextNoHref);
    // A bare HREF, with no value, sets an empty link rather than throwing.
    vals_.link = *href ? UnescapeText(**href) : std::string();
  }
  void AnchorEnd(const TagAttributes&) { vals_.link.clear(); }
  void Bold(const TagAttributes&) { vals_.style |= kStyleBold; }
  void BoldEnd(const TagAttributes&) { vals_.style &= static_cast<uint8_t>(~kStyleBold); }
  void Italic(const TagAttributes&) { vals_.style |= kStyleItalic; }
  void ItalicEnd(const TagAttributes&) { vals_.style &= static_cast<uint8_t>(~kStyleItalic); }
  void Underline(const TagAttributes&) { vals_.style |= kStyleUnderline; }
  void UnderlineEnd(const TagAttributes&) { vals_.style &= static_cast<uint8_t>(~kStyleUnderline); }
  void Strike(const TagAttributes&) { vals_.style |= kStyleStrikeOut; }
  void StrikeEnd(const TagAttributes&) { vals_.style &= static_cast<uint8_t>(~kStyleStrikeOut); }
  void NoBreak(const TagAttributes&) { vals_.noBreak = true; }
  void NoBreakEnd(const TagAttributes&) { vals_.noBreak = false; }
  void Ruby(const TagAttributes& a) { vals_.ruby = a.Value("VALUE"); }
  void RubyEnd(const TagAttributes&) { vals_.ruby.clear(); }

  // BORDER and SHADOW: when present an integer (1 when bare or not a number, never below
  // 0); when absent the current width.
  static int32_t WidthValue(const TagAttributes& a, std::string_view name, int32_t current) {
    if (!a.Has(name)) return current;
    const int32_t v = IntValue(a, name).value_or(1);
    return v < 0 ? 0 : v;
  }
  static int32_t ColorValue(const TagAttributes& a, std::string_view name, int32_t current) {
    return ParseMarkupColor(a.Value(name)).value_or(current);
  }

  // Every stack gets exactly one push, the current value when the attribute is absent, so the
  // seven pops in FontEnd keep all stacks in step.
  void Font(const TagAttributes& a) {
    vals_.size.Push(IntValue(a, "SIZE").value_or(vals_.size.Top()));
    vals_.color.Push(ColorValue(a, "COLOR", vals_.color.Top()));
    vals_.borderColor.Push(ColorValue(a, "BCOLOR", vals_.borderColor.Top()));
    vals_.shadowColor.Push(ColorValue(a, "SCOLOR", vals_.shadowColor.Top()));
    const std::optional<std::string>* name = a.Find("NAME");
    vals_.fontName.Push(name && *name ? **name : vals_.fontName.Top());
    vals_.borderWidth.Push(WidthValue(a, "BORDER", vals_.borderWidth.Top()));
    vals_.shadowOffset.Push(WidthValue(a, "SHADOW", vals_.shadowOffset.Top()));
  }
  void FontEnd(const TagAttributes&) {
    vals_.size.Pop();
    vals_.color.Pop();
    vals_.borderColor.Pop();
    vals_.shadowColor.Pop();
    vals_.fontName.Pop();
    vals_.borderWidth.Pop();
    vals_.shadowOffset.Pop();
  }

  void Div(const TagAttributes& a) {
    vals_.align.Push(AlignValue(a, {kAlignLeft, kAlignRight, kAlignCenter}, kAlignLeft));
    // The switch glyph carries the new alignment; DivEnd emits the restored one, so layout sees
    // both changes.
    Append<TWdOpeAlign>().align = vals_.align.Top();
  }
  void DivEnd(const TagAttributes&) {
    vals_.align.Pop();
    Append<TWdOpeAlign>().align = vals_.align.Top();
  }
  void Indent(const TagAttributes&) { Append<TWdOpeIndent>(); }
  void Undent(const TagAttributes&) { Append<TWdOpeUndent>(); }
  // CLEAR makes layout start a new page after the row this break closes.
  void Break(const TagAttributes& a) { Append<TWdOpeReturn>().clear = a.Has("CLEAR"); }
  void Clear(const TagAttributes&) { Append<TWdOpeReturn>().clear = true; }
  void Event(const TagAttributes& a) {
    TWdOpeEvent& e = Append<TWdOpeEvent>();
    e.value = UnescapeText(a.Value("VALUE"));
    e.end = a.Has("END");
  }
  // A missing or unreadable VALUE pushes the current wait, so /WAIT still pops a matching entry.
  void Wait(const TagAttributes& a) { vals_.wait.Push(IntValue(a, "VALUE").value_or(vals_.wait.Top())); }
  void WaitEnd(const TagAttributes&) { vals_.wait.Pop(); }

  template <class T>
  void Variable(std::string expression) {
    // An empty NAME or VALUE adds no glyph.
    if (expression.empty()) return;
    T& v = Append<T>();
    v.expression = std::move(expression);
    v.decorate = Style();
    v.link = vals_.link;
    v.wait = vals_.wait.Top();
  }
  void Var(const TagAttributes& a) { Variable<TWdOpeVar>(a.Value("NAME")); }
  void HistChar(const TagAttributes& a) { Variable<TWdOpeHistChar>(a.Value("VALUE")); }

  void Image(const TagAttributes& a) {
    std::string src = a.Value("SRC");
    // An IMG without SRC adds nothing.
    if (src.empty()) return;
    TWdImg& g = Append<TWdImg>();
    g.file = std::move(src);
    g.align = AlignValue(a, {kAlignCenter, kAlignTop, kAlignBottom}, kAlignBottom);
    g.noBreak = vals_.noBreak;
    g.ruby = vals_.ruby;
    g.link = vals_.link;
    g.wait = vals_.wait.Top();
  }

  TTagValList vals_;
  TGlyphList& glyphs_;
  TDecorateList& styles_;
  TDecorateList::Ref style_;
  bool styleDirty_ = true;
};

// Tag stops at the first entry whose name matches by SameText; each name appears once.
const Interpreter::Handler Interpreter::kHandlers[] = {
    {"A", &Interpreter::Anchor},       {"/A", &Interpreter::AnchorEnd},
    {"B", &Interpreter::Bold},         {"/B", &Interpreter::BoldEnd},
    {"I", &Interpreter::Italic},       {"/I", &Interpreter::ItalicEnd},
    {"U", &Interpreter::Underline},    {"/U", &Interpreter::UnderlineEnd},
    {"S", &Interpreter::Strike},       {"/S", &Interpreter::StrikeEnd},
    {"FONT", &Interpreter::Font},      {"/FONT", &Interpreter::FontEnd},
    {"NOBR", &Interpreter::NoBreak},   {"/NOBR", &Interpreter::NoBreakEnd},
    {"RUBY", &Interpreter::Ruby},      {"/RUBY", &Interpreter::RubyEnd},
    {"DIV", &Interpreter::Div},        {"/DIV", &Interpreter::DivEnd},
    {"INDENT", &Interpreter::Indent},  {"UNDENT", &Interpreter::Undent},
    {"BR", &Interpreter::Break},       {"CLEAR", &Interpreter::Clear},
    {"EVENT", &Interpreter::Event},    {"WAIT", &Interpreter::Wait},
    {"/WAIT", &Interpreter::WaitEnd},  {"VAR", &Interpreter::Var},
    {"IMG", &Interpreter::Image},      {"HISTCHAR", &Interpreter::HistChar},
};

}  // namespace

// Glyphs are appended to the list, which is not cleared first; tokens other than text and tags add
// nothing.
void InterpretMarkup(std::string_view text, int32_t defaultWait, TGlyphList& glyphs, TDecorateList& styles) {
  Interpreter in(defaultWait, glyphs, styles);
  for (const MarkupToken& t : TokenizeMarkup(text)) {
    if (t.kind == MarkupTokenKind::Text) in.Text(t.text);
    else if (t.kind == MarkupTokenKind::Tag) in.Tag(t.text);
  }
}

}  // namespace vorn
