// Locale-style comparison of CP932 texts: case-blind first, then lower case before upper.
#include "params/text_collation.h"

#include "resources/sjis_case.h"

namespace vorn {

int LocaleCompare(std::string_view a, std::string_view b, bool ignoreCase) {
  const int primary = CompareText(a, b);
  if (primary != 0 || ignoreCase) return primary;
  // Same letters: the first place where only the case differs decides (the two texts have
  // the same length and the same character boundaries here).
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (IsLeadByte(x)) {
      ++i;
      continue;
    }
    if (x != y) return x > y ? -1 : 1;  // 'a' (0x61) sorts before 'A' (0x41)
  }
  return 0;
}

}  // namespace vorn
