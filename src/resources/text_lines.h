// Splitting CP932 text into lines and character codes, as the text components show it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The lines of a text (CR LF, CR or LF end a line); a text ending in a line break has no empty
// line after it.
std::vector<std::string> SplitTextLines(std::string_view s);
// The character codes of a text: a byte, or lead byte x 256 + trail byte (a lead byte at the
// end stands alone).
std::vector<uint16_t> CharCodes(std::string_view s);

}  // namespace vorn
