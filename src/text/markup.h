// The tag interpreter of message markup: turns the tokens of a text into glyphs carrying
// their style. Also the pieces of tag reading that tests and tools use on their own:
// attribute lookup, colour values and the backslash unescape of HREF and EVENT values.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/glyph.h"

namespace vorn {

using TGlyphList = std::vector<std::shared_ptr<TWdGlyph>>;

// "<A>タグにHREF値がありません": an A tag without HREF.
extern const char kTextNoHref[];

// The attributes of one tag token, in written order. A value in double or single quotes runs
// to the next same quote (or the end); otherwise to the next blank. Blanks around "=" are
// allowed. A bare name has no value.
class TagAttributes {
 public:
  explicit TagAttributes(std::string_view tag);
  // The first attribute of that name (case-insensitive), or null.
  const std::optional<std::string>* Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  // The value, or "" for a missing or bare attribute.
  std::string Value(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> items_;
};

// "#RRGGBB" as a colour integer with red in the low byte. Anything else — no "#", fewer than
// six hexadecimal digits — gives nothing, and the caller keeps its current colour.
std::optional<int32_t> ParseMarkupColor(std::string_view value);

// Appends the glyphs of a markup text (lines already joined with CR) to `glyphs`, its styles
// interned in `styles`. `defaultWait` is the wait of characters outside WAIT tags. An A tag
// without HREF raises EVornError kTextNoHref; the glyphs before it stay appended.
void InterpretMarkup(std::string_view text, int32_t defaultWait, TGlyphList& glyphs, TDecorateList& styles);

}  // namespace vorn
