// The tokeniser of message markup: cuts a text (lines joined with CR) into text runs, tags,
// and ignored blocks (comments, SCRIPT and STYLE). It applies the markup's own white-space
// rules — blanks collapse, line ends become blanks, PRE keeps lines and tabs — its backslash
// escapes and its double-quote mode. Shift-JIS aware: a trail byte is never taken for a
// backslash, a quote or a bracket.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

enum class MarkupTokenKind : uint8_t {
  Text,     // characters to show
  Tag,      // "<NAME ...>": longer than two characters, from "<" to ">"
  Ignored,  // "<!-- -->", "<SCRIPT ...</SCRIPT>", "<STYLE ...</STYLE>"
};

struct MarkupToken {
  MarkupTokenKind kind = MarkupTokenKind::Text;
  std::string text;
  bool operator==(const MarkupToken&) const = default;
};

std::vector<MarkupToken> TokenizeMarkup(std::string_view text);

// The text a window is given, as the tokeniser wants it: its lines (split at CR LF, CR or LF)
// joined with CR.
std::string JoinMarkupLines(std::string_view text);

// The first word of a tag token ("<FONT SIZE=3>" gives "FONT"), as written.
std::string_view TagName(std::string_view tag);

}  // namespace vorn
