// The installed fonts as the scripts list them: the families of the outline (TrueType and
// OpenType) faces fontconfig knows, by the names a player of the game's language would see.
#pragma once

#include <string>
#include <vector>

namespace vorn {

struct FontListFilter {
  bool fixedPitch = false;  // only monospaced faces (and the dual-width ones of CJK fonts)
  bool japanese = false;    // only faces that cover Japanese, named by their Japanese name
};

// UTF-8 family names, unsorted, one per face (a family may repeat); names beginning with '@'
// (vertical-writing aliases) are left out. Empty when fontconfig cannot start.
std::vector<std::string> ListFontFamilies(const FontListFilter& filter);

}  // namespace vorn
