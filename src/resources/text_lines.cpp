// Lines and character codes of CP932 text.
#include "resources/text_lines.h"

#include "resources/sjis_case.h"

namespace vorn {

// "a\r\nb\n" gives a, b, while "a\n\nb" gives a, "", b: only a final line is dropped when empty,
// and an empty text gives no lines.
std::vector<std::string> SplitTextLines(std::string_view s) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// 0x82 0x60 gives 0x8260; a lone lead byte at the end gives its own value.
std::vector<uint16_t> CharCodes(std::string_view s) {
  std::vector<uint16_t> codes;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (IsLeadByte(b) && i + 1 < s.size()) {
      codes.push_back(static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(s[i + 1])));
      i += 2;
    } else {
      codes.push_back(b);
      ++i;
    }
  }
  return codes;
}

}  // namespace vorn
