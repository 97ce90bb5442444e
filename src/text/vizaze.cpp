// The text engine's glyph list operations, variable expansion and save record.
#include "text/vizaze.h"

#include <algorithm>

#include "params/build_vorn_parser.h"
#include "params/param_collection.h"
#include "params/vorn_parser.h"
#include "resources/error.h"
#include "resources/field_io.h"
#include "resources/sjis_case.h"
#include "resources/stream.h"
#include "text/layout.h"
#include "text/markup_tokenizer.h"
#include "text/vizaze_stream.h"

namespace vorn {

const char kDefaultTextFont[] = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";

namespace {

// Captured values keep CR as this character, so that a value is one line of the list.
constexpr char kCapturedCR = '\x01';

// The value of a variable: the compiled form of old texts, or the expression text compiled
// now. Any failure shows nothing.
std::string Evaluate(const TWdOpeVar& v, TParamCollection* vars) {
  if (!vars) return {};
  try {
    TVornParser p;
    if (v.compiled) p.Assign(*v.compiled);
    else p = CompileExpression(v.expression);
    p.Execute(*vars);
    return p.Result() ? p.Result()->GetStr() : std::string();
  } catch (const EVornError&) {
    return {};
  }
}

}  // namespace

// Turns a range end into an index: a negative value or one at or past the end means the last
// glyph. With 5 glyphs, Last(-1) and Last(7) give 4 and Last(2) gives 2. With no glyphs it gives
// -1, so a loop from 0 to it runs zero times.
int TViZaze::Last(int last) const {
  const int n = GlyphCount();
  return last < 0 || last >= n ? n - 1 : last;
}

void TViZaze::Clear() {
  glyphs_.clear();
  styles_.Clear();
  captured_.clear();
}

// Clear runs first, so the old glyphs, styles and captured values are gone even when
// InterpretMarkup throws partway.
void TViZaze::Parse(std::string_view text, int32_t defaultWait) {
  Clear();
  InterpretMarkup(JoinMarkupLines(text), defaultWait, glyphs_, styles_);
}

// Appends rather than clears, so a compiled text is added after whatever glyphs are already held.
void TViZaze::LoadStream(std::span<const uint8_t> bytes) {
  MemoryView view(bytes);
  BinaryReader r(view, "message text");
  LoadStream(r);
}

void TViZaze::LoadStream(BinaryReader& r) { ReadViZaze(r, glyphs_, styles_); }

std::vector<uint8_t> TViZaze::SaveStream(int version) const {
  MemoryStream out;
  BinaryWriter w(out);
  WriteViZaze(w, glyphs_, styles_, version);
  return out.Take();
}

// Only stored glyphs are copied, so the copy carries the source's variables but not their expanded
// characters. Each copied style is replaced by what this engine's styles_.Intern returns. A
// negative first counts from 0, and first > last copies nothing.
void TViZaze::CopyGlyphs(const TViZaze& source, int first, int last) {
  last = source.Last(last);
  for (int i = std::max(first, 0); i <= last; ++i) {
    const TWdGlyph& g = source.Glyph(i);
    if (!g.Stored()) continue;
    std::shared_ptr<TWdGlyph> copy = g.Clone();
    if (TWdChar* c = GlyphAs<TWdChar>(copy.get()); c && c->decorate) c->decorate = styles_.Intern(*c->decorate);
    if (TWdOpeVar* v = GlyphAs<TWdOpeVar>(copy.get()); v && v->decorate) v->decorate = styles_.Intern(*v->decorate);
    glyphs_.push_back(std::move(copy));
  }
}

// glyphs_.at throws std::out_of_range for an index outside the list. Glyphs other than characters
// and variables are left unchanged.
void TViZaze::ChangeStyle(int index, const std::function<void(TDecorate&)>& edit) {
  TWdGlyph* g = glyphs_.at(static_cast<size_t>(index)).get();
  if (TWdChar* c = GlyphAs<TWdChar>(g)) styles_.Change(c->decorate, edit);
  else if (TWdOpeVar* v = GlyphAs<TWdOpeVar>(g)) styles_.Change(v->decorate, edit);
}

// Counts the stored glyphs before glyphIndex. For [char, var, varchar, varchar, char],
// TextPosition(4) is 2, and TextPosition(2), a generated glyph, is also 2. A negative index gives
// 0.
int TViZaze::TextPosition(int glyphIndex) const {
  int pos = 0;
  const int end = std::min(glyphIndex, GlyphCount());
  for (int i = 0; i < end; ++i) pos += glyphs_[static_cast<size_t>(i)]->Stored() ? 1 : 0;
  return pos;
}

// Walks only the stored glyphs. A negative position never matches, so it gives GlyphCount().
int TViZaze::GlyphAtTextPosition(int position) const {
  int pos = 0;
  for (int i = 0; i < GlyphCount(); ++i) {
    if (!glyphs_[static_cast<size_t>(i)]->Stored()) continue;
    if (pos == position) return i;
    ++pos;
  }
  return GlyphCount();
}

int TViZaze::ExpandVariables(int first, int last, bool withHistoryChars, TParamCollection* vars) {
  // Collapsing first removes the characters of any earlier expansion, so expanding twice does not
  // duplicate them. It also gives last its shrunken value.
  last = CollapseVariables(first, last);
  for (int i = std::max(first, 0); i <= last; ++i) {
    auto* v = GlyphAs<TWdOpeVar>(glyphs_[static_cast<size_t>(i)].get());
    if (!v || (v->Kind() == wkHistChar && !withHistoryChars)) continue;
    const std::string* captured = v->expression.empty() ? nullptr : CapturedValue(v->expression);
    // The value is kept on the variable, and CaptureVariables later records it.
    v->value = captured ? *captured : Evaluate(*v, vars);
    TGlyphList made;
    for (size_t k = 0; k < v->value.size();) {
      const uint8_t b = static_cast<uint8_t>(v->value[k]);
      // CR becomes a generated line break. Every other byte below 32, LF included, is dropped, so
      // CR LF gives one break.
      if (b == '\r') {
        made.push_back(std::make_shared<TWdVarReturn>());
        ++k;
        continue;
      }
      if (b < 32) {
        ++k;
        continue;
      }
      auto c = std::make_shared<TWdVarChar>();
      // A lead byte and the byte after it form one code, lead * 256 + trail. A lead byte that ends
      // the value stands alone.
      if (IsLeadByte(b) && k + 1 < v->value.size()) {
        c->code = static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(v->value[k + 1]));
        k += 2;
      } else {
        c->code = b;
        ++k;
      }
      // Generated characters take the variable's style, link and wait, so they draw and reveal
      // like text at its place.
      c->decorate = v->decorate;
      c->link = v->link;
      c->wait = v->wait;
      made.push_back(std::move(c));
    }
    // The glyphs go in right after the variable. Then i skips past them so they are not examined,
    // and last grows by the same count. Example: a variable at 3 with last 5 and value "ab"
    // inserts at 4 and 5, i moves on to 6 and last becomes 7.
    glyphs_.insert(glyphs_.begin() + i + 1, made.begin(), made.end());
    i += static_cast<int>(made.size());
    last += static_cast<int>(made.size());
  }
  return last;
}

int TViZaze::CollapseVariables(int first, int last) {
  last = Last(last);
  first = std::max(first, 0);
  if (first > last) return last;
  const auto begin = glyphs_.begin() + first, end = glyphs_.begin() + last + 1;
  // remove_if keeps the stored glyphs of the range in order at its front. The tail is then erased.
  // For range 0..4 holding two generated glyphs, the result is 2.
  const auto kept = std::remove_if(begin, end, [](const auto& g) { return !g->Stored(); });
  const int removed = static_cast<int>(end - kept);
  glyphs_.erase(kept, end);
  return last - removed;
}

void TViZaze::CaptureVariables(int first, int last) {
  last = Last(last);
  for (int i = std::max(first, 0); i <= last; ++i) {
    const auto* v = GlyphAs<TWdOpeVar>(glyphs_[static_cast<size_t>(i)].get());
    // Variables with no expression text (only a compiled form from older texts) have no name to
    // record, so they are skipped.
    if (!v || v->expression.empty()) continue;
    std::string value;
    // A line feed shows nothing, and inside the line list it would split the entry.
    for (char c : v->value)
      if (c != '\n') value += c == '\r' ? kCapturedCR : c;
    // Names match as SameText compares them. An existing entry gets the new value, so each
    // expression keeps a single entry.
    auto it = std::find_if(captured_.begin(), captured_.end(), [&](const auto& e) { return SameText(e.first, v->expression); });
    if (it != captured_.end()) it->second = std::move(value);
    else captured_.emplace_back(v->expression, std::move(value));
  }
}

std::string TViZaze::CapturedText() const {
  std::string out;
  for (size_t i = 0; i < captured_.size(); ++i) {
    if (i) out += "\r\n";
    out += captured_[i].first + "=" + captured_[i].second;
  }
  return out;
}

// Splits at each CR or LF, so CR LF leaves an empty line between entries. That line, like any line
// without '=' or starting with it, is skipped. The value is what follows the first '='.
void TViZaze::SetCapturedText(std::string_view text) {
  captured_.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    const size_t eq = line.find('=');
    if (eq != std::string_view::npos && eq > 0) {
      std::string value(line.substr(eq + 1));
      std::replace(value.begin(), value.end(), kCapturedCR, '\r');
      captured_.emplace_back(std::string(line.substr(0, eq)), std::move(value));
    }
    start = end + 1;
  }
}

const std::string* TViZaze::CapturedValue(std::string_view expression) const {
  // Linear search; the first matching name wins.
  for (const auto& [name, value] : captured_)
    if (SameText(name, expression)) return &value;
  return nullptr;
}

void TViZaze::Layout(TWdPages& pages, int first, int last, const TTextMetrics& metrics) {
  last = Last(last);
  first = std::max(first, 0);
  // An empty range appends no pages and reports the configured width. Otherwise the width is what
  // LayoutGlyphs returns.
  if (first > last) {
    laidOutWidth_ = width;
    return;
  }
  laidOutWidth_ = LayoutGlyphs(glyphs_, static_cast<size_t>(first), static_cast<size_t>(last), *this, metrics, pages);
}

// The same field order both writes and reads the save record, so reordering or inserting fields
// breaks existing save data. Shadow colour exists from version 110, and border width and shadow
// offset only after 110. Older records leave those fields as they were.
template <class IO>
void TViZaze::TransferState(IO& io, int version) {
  io.Int(originX, "text origin x");
  io.Int(originY, "text origin y");
  io.Int(fontSize, "text font size");
  io.Str(fontName, "text font name");
  io.Int(color, "text colour");
  io.Int(height, "text height");
  io.Int(width, "text width");
  io.Int(antialias, "text antialias");
  io.Int(lineSpace, "text line spacing");
  io.Bool(paging, "text paging");
  io.Int(linkColor, "text link colour");
  io.Int(hoverColor, "text link hover colour");
  io.Int(fadeTime, "text fade time");
  io.Int(borderColor, "text border colour");
  io.Int(alpha, "text alpha");
  io.Bool(paused, "text paused");
  io.Int(caretX, "text caret x");
  io.Int(caretY, "text caret y");
  io.Int(waitRate, "text wait rate");
  io.Bool(eventsEnabled, "text events");
  if (version >= 110) io.Int(shadowColor, "text shadow colour");
  if (version > 110) {
    io.Int(borderWidth, "text border width");
    io.Int(shadowOffset, "text shadow offset");
  }
}

void TViZaze::SaveState(BinaryWriter& w, int version) const {
  FieldWriter io{w};
  const_cast<TViZaze*>(this)->TransferState(io, version);  // writing leaves the fields unchanged
}

// loaded starts as a copy of the current settings, so fields an older version lacks keep their
// present values. Only the TTextSettings base is copied back; glyphs, styles, captured values and
// the laid-out width are untouched.
void TViZaze::LoadState(BinaryReader& r, int version) {
  // Read into a copy first, so that damaged data changes nothing.
  TViZaze loaded;
  static_cast<TTextSettings&>(loaded) = static_cast<const TTextSettings&>(*this);
  FieldReader io{r};
  loaded.TransferState(io, version);
  static_cast<TTextSettings&>(*this) = static_cast<const TTextSettings&>(loaded);
}

}  // namespace vorn
