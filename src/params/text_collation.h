// The order scripts see when they compare or sort texts "by the locale" (CompareText,
// SortStr, the font list): letters first compared without regard to case, so "apple" <
// "Banana" < "cherry", then - when case counts - a lower-case letter before its capital at
// the first place the texts differ only by case. Everything else is CP932 character order.
#pragma once

#include <string_view>

namespace vorn {

// -1, 0 or 1.
int LocaleCompare(std::string_view a, std::string_view b, bool ignoreCase);

}  // namespace vorn
