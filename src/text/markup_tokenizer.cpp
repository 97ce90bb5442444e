// Markup tokenising, one character at a time with a little state: the tag depth (tags may
// nest), the double-quote mode, and the PRE/TEXTAREA mode in which line ends and tabs count.
#include "text/markup_tokenizer.h"

#include "resources/sjis_case.h"

namespace vorn {

namespace {

constexpr char kCR = '\r';
constexpr char kTab = '\t';
// The control character the markup takes for a blank.
constexpr char kAltBlank = 20;

// The length check comes first because the subtraction is unsigned and `at` may be at most
// s.size(); it also keeps substr inside s.
bool StartsWithNoCase(std::string_view s, size_t at, std::string_view prefix) {
  return s.size() - at >= prefix.size() && SameText(s.substr(at, prefix.size()), prefix);
}

// Position just past `end` searched from `from` (case-insensitive), or the end of s.
size_t PastNoCase(std::string_view s, size_t from, std::string_view end) {
  // A block with no closer runs to the end of the text, so an unclosed "<!--" turns everything
  // after it into one Ignored token.
  for (size_t i = from; i + end.size() <= s.size(); ++i)
    if (SameText(s.substr(i, end.size()), end)) return i + end.size();
  return s.size();
}

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view s) : s_(s) {}

  // Each Step returns the index of the next unread character, after one byte, a two-byte Shift-JIS
  // character or escape, or a whole ignored block. The final Flush emits an unfinished run or tag
  // as Text. Run moves tokens_ out, so call it once per Tokenizer.
  std::vector<MarkupToken> Run() {
    size_t i = 0;
    while (i < s_.size()) i = Step(i);
    Flush();
    return std::move(tokens_);
  }

 private:
  enum class Mode : uint8_t { None, Pre, TextArea };

  size_t Step(size_t i) {
    const uint8_t c = static_cast<uint8_t>(s_[i]);
    // A lead byte takes its trail byte verbatim, so the trail never reaches the quote, escape or
    // bracket checks below. A lone lead byte at the very end falls through as one character.
    if (IsLeadByte(c) && i + 1 < s_.size()) {
      skipCR_ = false;
      cur_.append(s_.substr(i, 2));
      return i + 2;
    }
    // skipCR_ drops only a CR directly after a PRE or TEXTAREA tag, so the line break that ends
    // the tag's own line adds no "<BR>".
    if (skipCR_) {
      skipCR_ = false;
      if (c == kCR) return i + 1;
    }
    // In quote mode, brackets and backslashes are copied as they are, so `<A HREF="a>b">` stays
    // one tag. Line ends and tabs in quotes are dropped, not turned into blanks.
    if (quote_) {
      if (c == '"') quote_ = false;
      if (c != kCR && c != '\n' && c != kTab) cur_ += static_cast<char>(c);
      return i + 1;
    }
    // Escapes work only outside tags. A backslash before any other character falls through and is
    // kept as written.
    if (depth_ == 0) {
      if (c == '<') return OpenTag(i);
      if (c == '\\' && i + 1 < s_.size()) {
        const char next = s_[i + 1];
        if (next == '"' || next == '%' || next == '<' || next == '>' || next == '\\' || next == '{' || next == '}') {
          cur_ += next;
          // An escaped bracket closes its token, so it is never read as part of a tag.
          if (next == '<' || next == '>') Flush();
          return i + 2;
        }
      }
    } else if (c == '<') {
      ++depth_;
      cur_ += '<';
      return i + 1;
    } else if (c == '>') {
      cur_ += '>';
      if (--depth_ == 0) CloseTag();
      return i + 1;
    }
    // A bare double quote starts quote mode in text too, so a quote meant to show must be written
    // as \".
    if (c == '"') {
      quote_ = true;
      cur_ += '"';
      return i + 1;
    }
    WhiteSpaceOrChar(static_cast<char>(c));
    return i + 1;
  }

  // Comments, SCRIPT and STYLE become single Ignored tokens, from the opener through the closer.
  // The openers are matched case-insensitively as prefixes.
  size_t OpenTag(size_t i) {
    struct Block {
      std::string_view open, close;
    };
    static constexpr Block kBlocks[] = {{"<!--", "-->"}, {"<SCRIPT", "</SCRIPT>"}, {"<STYLE", "</STYLE>"}};
    for (const Block& b : kBlocks) {
      if (!StartsWithNoCase(s_, i, b.open)) continue;
      Flush();
      const size_t end = PastNoCase(s_, i + b.open.size(), b.close);
      tokens_.push_back({MarkupTokenKind::Ignored, std::string(s_.substr(i, end - i))});
      return end;
    }
    Flush();
    cur_ += '<';  // Flush left cur_ empty
    depth_ = 1;
    return i + 1;
  }

  // Attributes do not affect the mode, since TagName stops at the first blank. Any tag other than
  // these four leaves the mode unchanged. The Flush that follows yields a Tag because depth_ is
  // already zero.
  void CloseTag() {
    const std::string_view name = TagName(cur_);
    if (SameText(name, "PRE")) {
      mode_ = Mode::Pre;
      skipCR_ = true;
    } else if (SameText(name, "TEXTAREA")) {
      mode_ = Mode::TextArea;
      skipCR_ = true;
    } else if (SameText(name, "/PRE") || SameText(name, "/TEXTAREA")) {
      mode_ = Mode::None;
    }
    Flush();
  }

  // Plain blanks collapse even in PRE: "a  b" gives "a b". In PRE, each tab adds eight blanks and
  // each kAltBlank adds one, even after another blank.
  void WhiteSpaceOrChar(char c) {
    const bool inMode = mode_ != Mode::None;
    const bool endsInBlank = !cur_.empty() && cur_.back() == ' ';
    switch (c) {
      case kCR:
        // In PRE or TEXTAREA, a CR ends the run. Only PRE adds a line break token. Elsewhere a CR
        // becomes one blank, and none at all at the start of a run.
        if (inMode && depth_ == 0) {
          Flush();
          if (mode_ == Mode::Pre) tokens_.push_back({MarkupTokenKind::Tag, "<BR>"});
        } else if (!cur_.empty() && !endsInBlank) {
          cur_ += ' ';
        }
        return;
      case kTab:
        if (inMode) cur_.append(8, ' ');
        return;
      case kAltBlank:
        if (inMode || !endsInBlank) cur_ += ' ';
        return;
      case ' ':
        if (!endsInBlank) cur_ += ' ';
        return;
      default: cur_ += c;
    }
  }

  void Flush() {
    if (cur_.empty()) return;
    MarkupTokenKind kind = MarkupTokenKind::Text;
    // "<>", and a tag still open when the text ends (depth above zero), stay Text. Resetting
    // depth_ keeps an unfinished tag from leaking into the next token.
    if (cur_.size() > 2 && cur_.front() == '<' && cur_.back() == '>' && depth_ == 0) kind = MarkupTokenKind::Tag;
    tokens_.push_back({kind, std::move(cur_)});
    cur_.clear();
    depth_ = 0;
  }

  // s_ is a view, so the text must outlive the Tokenizer. TokenizeMarkup runs it at once.
  std::string_view s_;
  std::vector<MarkupToken> tokens_;
  std::string cur_;
  int depth_ = 0;
  bool quote_ = false;
  bool skipCR_ = false;
  Mode mode_ = Mode::None;
};

}  // namespace

std::vector<MarkupToken> TokenizeMarkup(std::string_view text) { return Tokenizer(text).Run(); }

// Example: "a\r\nb\nc\r" loses its final CR, then its CR LF and LF each become one CR, giving
// "a\rb\rc". Only one trailing break is removed, so "a\n\n" gives "a\r".
std::string JoinMarkupLines(std::string_view text) {
  // A line break at the very end closes the last line; it does not open an empty one.
  if (text.ends_with("\r\n")) text.remove_suffix(2);
  else if (text.ends_with('\r') || text.ends_with('\n')) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out += c == '\n' ? '\r' : c;
  }
  return out;
}

// "</PRE>" gives "/PRE", the form CloseTag compares against. The name ends only at a space.
std::string_view TagName(std::string_view tag) {
  if (!tag.empty() && tag.front() == '<') tag.remove_prefix(1);
  if (!tag.empty() && tag.back() == '>') tag.remove_suffix(1);
  size_t n = 0;
  while (n < tag.size() && tag[n] != ' ') ++n;
  return tag.substr(0, n);
}

}  // namespace vorn
